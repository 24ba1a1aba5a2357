#include "analytics/analytics_lines.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace sf {
namespace {
// Printable ASCII other than the quote and the backslash is written as it is; anything else (escapes,
// bytes past ASCII, which may not be UTF-8) is left to the library, so its rules are the only ones.
bool Plain(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
}
}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    if (!Plain(text)) {
        out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

void AppendJsonObject(std::string& out, const AnalyticsParams& params) {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : params) {
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, key);
        out += ':';
        if (const int* number = std::get_if<int>(&value)) {
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, *number).ptr;
            out.append(digits, end);
        } else {
            AppendJsonString(out, std::get<std::string>(value));
        }
    }
    out += '}';
}

std::ofstream OpenForAppend(const std::filesystem::path& folder, const char* fileName) {
    const std::filesystem::path file = folder / fileName;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw std::runtime_error("cannot create the data folder " + folder.string() + ": " + ec.message());
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out)
        throw std::runtime_error("cannot open analytics file " + file.string() + ": " + std::strerror(errno));
    return out;
}

bool AppendLine(std::ofstream& out, std::string_view line) {
    out.clear();
    out << line << '\n';
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace sf
