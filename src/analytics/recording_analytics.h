#pragma once
#include "platform/analytics.h"

#include <string>
#include <vector>

namespace sf {

/// Keeps every call in order, so tests can assert what the game reported, with what, and when it sent.
class RecordingEventAnalytics final : public EventAnalytics {
public:
    struct Call {
        enum class Kind { Report, SendNow } kind;
        std::string name;  // Report only
        AnalyticsParams params;
        bool operator==(const Call&) const = default;
    };

    void ReportEvent(std::string_view name, const AnalyticsParams& params) override {
        calls.push_back({Call::Kind::Report, std::string(name), params});
    }
    void SendNow() override { calls.push_back({Call::Kind::SendNow, {}, {}}); }

    std::vector<Call> calls;
};

class RecordingProgressionAnalytics final : public ProgressionAnalytics {
public:
    struct Call {
        enum class Kind { Initialize, Progression, Design } kind;
        ProgressionStatus status = ProgressionStatus::Start;  // Progression only
        std::string text;  // the progression text, or the design event's id
        AnalyticsParams fields;
        bool operator==(const Call&) const = default;
    };

    void Initialize() override { calls.push_back({Call::Kind::Initialize, {}, {}, {}}); }
    void ProgressionEvent(ProgressionStatus status, std::string_view progression,
                          const AnalyticsParams& customFields) override {
        calls.push_back({Call::Kind::Progression, status, std::string(progression), customFields});
    }
    void DesignEvent(std::string_view eventId, const AnalyticsParams& customFields) override {
        calls.push_back({Call::Kind::Design, {}, std::string(eventId), customFields});
    }

    std::vector<Call> calls;
};

}  // namespace sf
