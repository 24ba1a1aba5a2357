/*
 * Reporting turns an event into text at once, and the line then waits in memory until a send
 * writes it.
 */
#include "analytics/file_event_analytics.h"

#include "analytics/analytics_lines.h"

namespace sf {

FileEventAnalytics::FileEventAnalytics(const std::filesystem::path& dataFolder)
    : file_(dataFolder / kFileName), out_(OpenForAppend(dataFolder, kFileName)) {}

FileEventAnalytics::~FileEventAnalytics() { SendNow(); }

void FileEventAnalytics::ReportEvent(std::string_view name, const AnalyticsParams& params) {
    nlohmann::ordered_json event;
    event["event"] = name;
    event["parameters"] = ToJson(params);
    buffer_.push_back(ToJsonLine(event));
}

void FileEventAnalytics::SendNow() {
    // The first failure ends the loop, which keeps the order: if the third of five lines fails,
    // sent is 2, two are erased and three wait.
    std::size_t sent = 0;
    while (sent < buffer_.size() && AppendLine(out_, buffer_[sent])) ++sent;
    if (sent < buffer_.size()) lastError_ = "appending to analytics file " + file_.string() + " failed";
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(sent));
}

}  // namespace sf
