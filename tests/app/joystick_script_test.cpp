#include "app/joystick_script.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

TEST(JoystickScriptTest, EachLineHoldsTheStickFromItsTimeOn) {
    std::string error;
    const auto script =
        JoystickScript::Parse("# warm up\n0.5 0 1\n\n2 1 0  # turn right\n3 0 0\n", "s", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->StickAt(0.0), Vec2(0, 0));
    EXPECT_EQ(script->StickAt(0.5), Vec2(0, 1));
    EXPECT_EQ(script->StickAt(1.99), Vec2(0, 1));
    EXPECT_EQ(script->StickAt(2.5), Vec2(1, 0));
    EXPECT_EQ(script->StickAt(100.0), Vec2(0, 0));
}

TEST(JoystickScriptTest, BadLinesAreNamedByFileAndLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"0 0\n", "walk:1: expected 'SECONDS X Y', got '0 0'"},
        {"0 0 1 9\n", "walk:1: expected 'SECONDS X Y', got '0 0 1 9'"},
        {"fast 0 1\n", "walk:1: expected 'SECONDS X Y', got 'fast 0 1'"},
        {"1 0 1\n0.5 0 0\n", "walk:2: times must not go backwards"},
        {"0 1.5 0\n", "walk:1: each axis must lie in [-1, 1]"},
        {"-1 0 0\n", "walk:1: time must be a number of seconds >= 0"},
        {"0 nan 0\n", "walk:1: expected 'SECONDS X Y', got '0 nan 0'"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(JoystickScript::Parse(c.text, "walk", error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace sf
