/*
 * Holds the JSON conversion and appending shared by both file-backed services, each of which keeps
 * its own stream open between calls.
 */
#include "analytics/analytics_lines.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sf {

nlohmann::ordered_json ToJson(const AnalyticsParams& params) {
    // Starting from an object, not null, makes empty parameters print as {}.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : params)
        std::visit([&object, &k = key](const auto& v) { object[k] = v; }, value);
    return object;
}

std::string ToJsonLine(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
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

bool AppendLine(std::ofstream& out, const std::string& line) {
    // A failed write leaves error bits set, and without this reset later appends would fail
    // without trying.
    out.clear();
    out << line << '\n';
    // Buffered bytes may fail only here, so the stream is tested after the flush.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace sf
