/*
 * Builds a JSON object for each call and writes it through Append straight away, with no buffer in
 * between.
 */
#include "analytics/file_progression_analytics.h"

#include "analytics/analytics_lines.h"

namespace sf {

FileProgressionAnalytics::FileProgressionAnalytics(const std::filesystem::path& dataFolder)
    : file_(dataFolder / kFileName), out_(OpenForAppend(dataFolder, kFileName)) {}

// The nested braces form a key and value pair, which makes the JSON an object, not an array.
void FileProgressionAnalytics::Initialize() { Append(ToJsonLine({{"kind", "initialize"}})); }

void FileProgressionAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view progression,
                                                const AnalyticsParams& customFields) {
    // Members print in the order they are assigned, so moving these lines changes the output.
    nlohmann::ordered_json event;
    event["kind"] = "progression";
    event["status"] = ToString(status);
    event["progression"] = progression;
    event["fields"] = ToJson(customFields);
    Append(ToJsonLine(event));
}

void FileProgressionAnalytics::DesignEvent(std::string_view eventId, const AnalyticsParams& customFields) {
    nlohmann::ordered_json event;
    event["kind"] = "design";
    event["id"] = eventId;
    event["fields"] = ToJson(customFields);
    Append(ToJsonLine(event));
}

void FileProgressionAnalytics::Append(const std::string& line) {
    // A later success leaves the old error text in place.
    if (!AppendLine(out_, line)) lastError_ = "appending to analytics file " + file_.string() + " failed";
}

}  // namespace sf
