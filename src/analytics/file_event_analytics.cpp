/*
 * Turns each reported event into a finished JSON line in buffer_, which SendNow later cuts at its
 * newlines and writes out; buffered_ must equal the number of newlines held.
 */
#include "analytics/file_event_analytics.h"

#include "analytics/analytics_lines.h"

namespace sf {

FileEventAnalytics::FileEventAnalytics(const std::filesystem::path& dataFolder)
    : file_(dataFolder / kFileName), out_(OpenForAppend(dataFolder, kFileName)) {}

FileEventAnalytics::~FileEventAnalytics() { SendNow(); }

void FileEventAnalytics::ReportEvent(std::string_view name, const AnalyticsParams& params) {
    buffer_ += R"({"event":)";
    AppendJsonString(buffer_, name);
    buffer_ += R"(,"parameters":)";
    AppendJsonObject(buffer_, params);
    buffer_ += "}\n";
    ++buffered_;
}

void FileEventAnalytics::SendNow() {
    const std::string_view pending = buffer_;
    std::size_t sent = 0;
    // Stops at the first failure: with three waiting and the second failing, one is erased and two
    // stay, in order.
    while (buffered_ > 0) {
        const std::size_t end = pending.find('\n', sent);
        if (!AppendLine(out_, pending.substr(sent, end - sent))) break;
        sent = end + 1;
        --buffered_;
    }
    if (buffered_ > 0) lastError_ = "appending to analytics file " + file_.string() + " failed";
    buffer_.erase(0, sent);
}

}  // namespace sf
