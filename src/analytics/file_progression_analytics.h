#pragma once
#include "platform/analytics.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace sf {

/// The progression-analytics service of this build: each call appends one JSON line at once to
/// `analytics_progression.jsonl` in the data folder, kind first, then its own members, then the fields:
///     {"kind":"initialize"}
///     {"kind":"progression","status":"Start","progression":"level3","fields":{"level_number":3}}
///     {"kind":"design","id":"lose_base","fields":{"level":3}}
/// Write failures drop the event and are kept in LastError; the game is never told.
class FileProgressionAnalytics final : public ProgressionAnalytics {
public:
    static constexpr const char* kFileName = "analytics_progression.jsonl";

    /// Throws std::runtime_error naming the file when it cannot be opened for appending.
    explicit FileProgressionAnalytics(const std::filesystem::path& dataFolder);

    void Initialize() override;
    void ProgressionEvent(ProgressionStatus status, std::string_view progression,
                          const AnalyticsParams& customFields) override;
    void DesignEvent(std::string_view eventId, const AnalyticsParams& customFields) override;

    const std::string& LastError() const { return lastError_; }

private:
    /// Appends line_.
    void Append();

    std::filesystem::path file_;
    std::ofstream out_;
    std::string line_;  // each call's line, written into the memory of the last
    std::string lastError_;
};

}  // namespace sf
