#pragma once
// How the file-backed analytics services turn events into lines of their files. The lines are written into
// a buffer the service keeps, so an event reaches the heap only while the buffer grows to the longest line;
// they read exactly as the JSON library would write them (compact, members in order, bytes that are not
// UTF-8 as U+FFFD).
#include "platform/analytics.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace sf {

/// Appends `text` as a JSON string.
void AppendJsonString(std::string& out, std::string_view text);
/// Appends the parameters as one JSON object, members in the parameters' order.
void AppendJsonObject(std::string& out, const AnalyticsParams& params);
/// `folder`/`fileName` opened for appending, the folder created when missing. Throws std::runtime_error
/// naming the file when that fails.
std::ofstream OpenForAppend(const std::filesystem::path& folder, const char* fileName);
/// Writes the line and its newline and pushes it to the file (no disk sync); false when that failed.
bool AppendLine(std::ofstream& out, std::string_view line);

}  // namespace sf
