// The joystick script parser (`--script FILE`). An input is a script's text. A script is either refused with
// a message naming the file and line, or it holds the stick inside the unit square at every time.
#include "app/joystick_script.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool OnTheStick(sf::Vec2 stick) { return std::abs(stick.x) <= 1.0f && std::abs(stick.y) <= 1.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<sf::JoystickScript> script = sf::JoystickScript::Parse(text, "walk", error);
    if (!script) {
        if (!error.starts_with("walk:")) std::abort();
        return 0;
    }
    for (const double seconds : {-1.0, 0.0, 0.5, 1.0, 2.5, 10.0, 1e6, HUGE_VAL})
        if (!OnTheStick(script->StickAt(seconds))) std::abort();
    return 0;
}
