/*
 * Splits a fuzzer input at its first newline into a file name and text, and finds a scene's name
 * by pattern search, without parsing the JSON.
 */
#include "content_input.h"

#include <regex>

namespace sf::fuzz {

std::optional<ContentInput> ReadContentInput(const std::uint8_t* data, std::size_t size) {
    // The whole name must match, so "scenes/../x.json" is refused: no dots or further slashes fit
    // before ".json".
    static const std::regex contentName(R"((project\.json|(assets|templates|scenes)/[A-Za-z0-9_-]+\.json))");
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    if (newline == std::string::npos) return std::nullopt;
    ContentInput content{input.substr(0, newline), input.substr(newline + 1)};
    if (!std::regex_match(content.name, contentName)) return std::nullopt;
    return content;
}

std::string SceneOf(const ContentInput& input) {
    if (!input.name.starts_with("scenes/")) return {};
    static const std::regex scene(R"re("scene"\s*:\s*"([^"\\]*)")re");
    std::smatch match;
    return std::regex_search(input.text, match, scene) ? match[1].str() : std::string();
}

}  // namespace sf::fuzz
