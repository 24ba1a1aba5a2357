#pragma once
// The input of the content fuzzers: one content file, a name line and the file's text,
//     scenes/level_1.json
//     {"scene": "Level 1", ...}
// which takes the place of the bundled file of that name (or joins the bundled files, for a new name).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace sf::fuzz {

struct ContentInput {
    std::string name;  // relative to the content folder
    std::string text;
};

/// The input, or nothing when its first line is not a name the loader reads (project.json, or a .json file
/// right inside assets/, templates/ or scenes/).
std::optional<ContentInput> ReadContentInput(const std::uint8_t* data, std::size_t size);

/// The scene a scene file defines, or "" for any other file or a text that names none.
std::string SceneOf(const ContentInput& input);

}  // namespace sf::fuzz
