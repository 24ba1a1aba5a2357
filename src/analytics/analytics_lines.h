#pragma once
// How the file-backed analytics services turn events into lines of their files.
#include "platform/analytics.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace sf {

/// The parameters as one JSON object, members in the parameters' order.
nlohmann::ordered_json ToJson(const AnalyticsParams& params);
/// One compact line of JSON. Bytes that are not UTF-8 are written as U+FFFD rather than failing the event.
std::string ToJsonLine(const nlohmann::ordered_json& value);
/// `folder`/`fileName` opened for appending, the folder created when missing. Throws std::runtime_error
/// naming the file when that fails.
std::ofstream OpenForAppend(const std::filesystem::path& folder, const char* fileName);
/// Writes the line and its newline and pushes it to the file (no disk sync); false when that failed.
bool AppendLine(std::ofstream& out, const std::string& line);

}  // namespace sf
