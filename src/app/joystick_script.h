#pragma once
// A joystick script: timed stick positions for reproducible runs.
//
//     # seconds  x     y        (game seconds; x right, y forward; each axis in [-1, 1])
//     0.0        0     1
//     2.5        1     0
//     4          0     0
//
// From each line's time on, the stick is held where it says, until the next line's time.
#include "platform/math.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

class JoystickScript {
public:
    struct Step {
        double time;
        Vec2 stick;
    };

    /// Parses a script's text; `name` is used in error messages ("file:line: ...").
    static std::optional<JoystickScript> Parse(std::string_view text, std::string_view name,
                                               std::string& error);
    static std::optional<JoystickScript> Load(const std::filesystem::path& file, std::string& error);

    /// Where the stick is at game time `seconds` (at rest before the first step).
    Vec2 StickAt(double seconds) const;

private:
    std::vector<Step> steps_;
};

}  // namespace sf
