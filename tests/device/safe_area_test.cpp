// The safe area a desktop window takes from STACKFORT_SAFE_AREA, and where the stick goes in it.
#include "device/safe_area.h"
#include "device/floating_joystick.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sf {
namespace {

// The order is top, right, bottom, left, so "90,0,50,0" means 90 at the top and 50 at the bottom.
// Values are numbered from 1 in the messages. An empty text is reported as a bad first value and
// not as too few values, and a trailing comma after four values already counts as a fifth.
TEST(SafeAreaTest, InsetsAreReadAsFourPixelCountsAndAnythingElseIsNamed) {
    struct Case {
        const char* text;
        std::optional<SafeAreaInsets> expected;
        const char* problem;
    } cases[] = {
        {"90,0,50,0", SafeAreaInsets{90.0f, 0.0f, 50.0f, 0.0f}, ""},
        {"12.5,3,4,5", SafeAreaInsets{12.5f, 3.0f, 4.0f, 5.0f}, ""},
        {"", std::nullopt, "value 1 is not a non-negative number of pixels"},
        {"90,0,50", std::nullopt, "needs four values, TOP,RIGHT,BOTTOM,LEFT, not 3"},
        {"90,0,50,0,1", std::nullopt, "has more than four values"},
        {"90,-1,50,0", std::nullopt, "value 2 is not a non-negative number of pixels"},
        {"90;0;50;0", std::nullopt, "values must be separated by commas"},
        {"90,0,,0", std::nullopt, "value 3 is not a non-negative number of pixels"},
        {"90,0,50,0,", std::nullopt, "has more than four values"},
        {"nan,0,0,0", std::nullopt, "value 1 is not a non-negative number of pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        const std::optional<SafeAreaInsets> insets = ParseSafeAreaInsets(c.text, problem);
        EXPECT_EQ(problem, c.problem);
        // Stops on a mismatch, so past the next line both optionals hold a value and can be
        // dereferenced.
        ASSERT_EQ(insets.has_value(), c.expected.has_value());
        if (!insets) continue;
        EXPECT_EQ(insets->top, c.expected->top);
        EXPECT_EQ(insets->right, c.expected->right);
        EXPECT_EQ(insets->bottom, c.expected->bottom);
        EXPECT_EQ(insets->left, c.expected->left);
    }
}

TEST(SafeAreaTest, InsetsComeOffTheDrawableUnlessTheyWouldLeaveTooLittle) {
    std::string problem;
    // On 540x1170, 20 at the left and 10 at the right leave x from 20 to 530; 90 at the top and 50
    // at the bottom leave y from 90 to 1120, counted downwards.
    const ScreenArea notched = SafeScreenArea({540, 1170}, {90.0f, 10.0f, 50.0f, 20.0f}, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(notched.size, Vec2(540.0f, 1170.0f));
    EXPECT_EQ(notched.safe.min, Vec2(20.0f, 90.0f));
    EXPECT_EQ(notched.safe.max, Vec2(530.0f, 1120.0f));
    EXPECT_FLOAT_EQ(notched.Scale(), 510.0f / 1080.0f) << "the narrower fit decides";

    // 400 and 200 leave 360 of 960 pixels, below the half of 480. The insets are then dropped
    // altogether, not reduced, and the whole screen is the safe area.
    const ScreenArea tooDeep = SafeScreenArea({540, 960}, {400.0f, 0.0f, 200.0f, 0.0f}, problem);
    EXPECT_EQ(problem, "leave less than half of the 540x960 screen");
    EXPECT_EQ(tooDeep.safe.min, Vec2(0.0f));
    EXPECT_EQ(tooDeep.safe.max, Vec2(540.0f, 960.0f));
}

// The expected radius is the fraction times 1080 times the smaller of safe width / 1080 and safe
// height / 1920: with a height of 800, 0.2 * 1080 * 800 / 1920 = 90. The origin is centred across
// and lies 80% down the safe area: 90 + 1030 * 0.8 = 914.
TEST(SafeAreaTest, TheStickScalesWithTheScreenAndAFixedOneStaysInTheSafeArea) {
    struct Case {
        const char* what;
        ScreenArea screen;
        float fraction;
        float radius;
        Vec2 origin;
    } cases[] = {
        {"9:16", ScreenArea::Whole({540.0f, 960.0f}), 0.14f, 75.6f, {270.0f, 768.0f}},
        {"3:4, fitted by height", ScreenArea::Whole({720.0f, 960.0f}), 0.14f, 75.6f, {360.0f, 768.0f}},
        {"9:19.5 with a gesture bar",
         {{540.0f, 1170.0f}, {{0.0f, 90.0f}, {540.0f, 1120.0f}}},
         0.2f,
         108.0f,
         {270.0f, 90.0f + 1030.0f * 0.8f}},
        {"a short safe area, fitted by height",
         {{540.0f, 960.0f}, {{0.0f, 0.0f}, {540.0f, 800.0f}}},
         0.2f,
         90.0f,
         {270.0f, 640.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StickPlacement stick = PlaceStick(c.screen, c.fraction);
        EXPECT_NEAR(stick.radiusPx, c.radius, 1e-3f);
        EXPECT_NEAR(stick.fixedOrigin.x, c.origin.x, 1e-3f);
        EXPECT_NEAR(stick.fixedOrigin.y, c.origin.y, 1e-3f);
        // In the gesture bar case the ring reaches down to 914 + 108 = 1022, above the safe edge
        // at 1120.
        EXPECT_LE(stick.fixedOrigin.y + stick.radiusPx, c.screen.safe.max.y)
            << "the ring ends in the safe area";
    }
}

}  // namespace
}  // namespace sf
