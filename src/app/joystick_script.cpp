/*
 * Turns script text into a list of timed stick positions and answers where the stick is at a given
 * time. Load reads a file and hands its text to Parse, which rejects the whole script at the first
 * bad line. StickAt depends on the ascending times that Parse enforces.
 */
#include "app/joystick_script.h"

#include "platform/input_file.h"

#include <cmath>
#include <sstream>

namespace sf {

std::optional<JoystickScript> JoystickScript::Parse(std::string_view text, std::string_view name,
                                                    std::string& error) {
    JoystickScript script;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        double time = 0.0;
        float x = 0.0f;
        float y = 0.0f;
        std::string extra;
        if (!(words >> time)) {
            // Text that is not a number falls through, and the failed stream then triggers the
            // format error below.
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;  // blank or comment only
        }
        const auto where = std::string(name) + ":" + std::to_string(number) + ": ";
        if (!words || !(words >> x >> y) || (words >> extra)) {
            error = where + "expected 'SECONDS X Y', got '" + line + "'";
            return std::nullopt;
        }
        if (!std::isfinite(time) || time < 0.0) {
            error = where + "time must be a number of seconds >= 0";
            return std::nullopt;
        }
        // Equal times pass, and StickAt then uses the later line.
        if (!script.steps_.empty() && time < script.steps_.back().time) {
            error = where + "times must not go backwards";
            return std::nullopt;
        }
        // The negated comparison also rejects NaN.
        if (!(std::abs(x) <= 1.0f) || !(std::abs(y) <= 1.0f)) {
            error = where + "each axis must lie in [-1, 1]";
            return std::nullopt;
        }
        script.steps_.push_back({time, {x, y}});
    }
    return script;
}

std::optional<JoystickScript> JoystickScript::Load(const std::filesystem::path& file, std::string& error) {
    std::string why;
    const std::optional<std::string> text = ReadInputFile(file, why);
    if (!text) {
        error = file.string() + ": " + why;
        return std::nullopt;
    }
    return Parse(*text, file.string(), error);
}

Vec2 JoystickScript::StickAt(double seconds) const {
    Vec2 stick{0.0f};
    for (const Step& step : steps_) {
        // With steps at 0, 2.5 and 4, time 3 yields the 2.5 step, and exactly 4 already yields the
        // last.
        if (step.time > seconds) break;
        stick = step.stick;
    }
    return stick;
}

}  // namespace sf
