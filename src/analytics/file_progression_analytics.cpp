/*
 * Builds each event as a JSON line in line_ and hands it to Append, which writes and flushes it
 * before the call returns.
 */
#include "analytics/file_progression_analytics.h"

#include "analytics/analytics_lines.h"

namespace sf {

FileProgressionAnalytics::FileProgressionAnalytics(const std::filesystem::path& dataFolder)
    : file_(dataFolder / kFileName), out_(OpenForAppend(dataFolder, kFileName)) {}

void FileProgressionAnalytics::Initialize() {
    // Assigning, not appending, drops the previous call's text but keeps its memory.
    line_ = R"({"kind":"initialize"})";
    Append();
}

void FileProgressionAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view progression,
                                                const AnalyticsParams& customFields) {
    line_ = R"({"kind":"progression","status":)";
    AppendJsonString(line_, ToString(status));
    line_ += R"(,"progression":)";
    AppendJsonString(line_, progression);
    line_ += R"(,"fields":)";
    AppendJsonObject(line_, customFields);
    line_ += '}';
    Append();
}

void FileProgressionAnalytics::DesignEvent(std::string_view eventId, const AnalyticsParams& customFields) {
    line_ = R"({"kind":"design","id":)";
    AppendJsonString(line_, eventId);
    line_ += R"(,"fields":)";
    AppendJsonObject(line_, customFields);
    line_ += '}';
    Append();
}

// A failed line is not retried, as the next call overwrites line_. AppendLine clears the stream's
// error state first, so later events still get their attempt; lastError_ keeps the latest failure
// even after they succeed.
void FileProgressionAnalytics::Append() {
    if (!AppendLine(out_, line_)) lastError_ = "appending to analytics file " + file_.string() + " failed";
}

}  // namespace sf
