#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sf {

/// One parameter or custom-field value as the analytics services receive it.
using AnalyticsValue = std::variant<int, std::string>;

/// Parameters of one event: string keys with int or string values, kept in the order they were first set.
/// Setting a key again replaces its value in place.
class AnalyticsParams {
public:
    using Entry = std::pair<std::string, AnalyticsValue>;

    AnalyticsParams() = default;
    AnalyticsParams(std::initializer_list<Entry> entries) {
        entries_.reserve(entries.size());
        for (const Entry& e : entries) Set(e.first, e.second);
    }

    AnalyticsParams& Set(std::string_view key, AnalyticsValue value) {
        for (Entry& e : entries_) {
            if (e.first == key) {
                e.second = std::move(value);
                return *this;
            }
        }
        entries_.emplace_back(std::string(key), std::move(value));
        return *this;
    }

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool operator==(const AnalyticsParams&) const = default;

private:
    std::vector<Entry> entries_;
};

/// A service of named events. Reported events wait in the service's buffer until it sends them.
/// Main thread only; calls never fail and never block on the network or the disk.
class EventAnalytics {
public:
    virtual ~EventAnalytics() = default;
    virtual void ReportEvent(std::string_view name, const AnalyticsParams& params) = 0;
    /// Delivers every buffered event now, in the order reported.
    virtual void SendNow() = 0;
};

enum class ProgressionStatus { Start, Complete, Fail };

/// A service of progression events (a level started or finished) and design events (anything else, by id).
/// Custom fields go out as given; they are never merged with service-wide fields.
/// Main thread only; calls never fail and never block on the network or the disk.
class ProgressionAnalytics {
public:
    virtual ~ProgressionAnalytics() = default;
    /// Called once at start-up, before the first event.
    virtual void Initialize() = 0;
    virtual void ProgressionEvent(ProgressionStatus status, std::string_view progression,
                                  const AnalyticsParams& customFields) = 0;
    virtual void DesignEvent(std::string_view eventId, const AnalyticsParams& customFields) = 0;
};

/// The services' stand-ins when the app has none: every event is dropped.
class DroppingEventAnalytics final : public EventAnalytics {
public:
    void ReportEvent(std::string_view, const AnalyticsParams&) override {}
    void SendNow() override {}
};

class DroppingProgressionAnalytics final : public ProgressionAnalytics {
public:
    void Initialize() override {}
    void ProgressionEvent(ProgressionStatus, std::string_view, const AnalyticsParams&) override {}
    void DesignEvent(std::string_view, const AnalyticsParams&) override {}
};

/// The status as the services spell it: "Start", "Complete", "Fail".
constexpr const char* ToString(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    return "Unknown";
}

}  // namespace sf
