/*
 * Checks the path from raw touches and keys to movement axes of at most unit length.
 * ApplyDeadZone, KeyAxes and CombineAxes are tested as plain functions, then FloatingJoystick
 * turns a press and its drags into axes, and PointerRouter decides whether a press belongs to a
 * button or to its joystick. Screen coordinates have y pointing down while the axes have y
 * pointing up, so expected vertical signs are flipped. The stick and the router carry state from
 * call to call, so the steps within a test depend on their order.
 */
#include "device/floating_joystick.h"
#include "device/pointer_router.h"
#include "device/stick_axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sf {
namespace {

// Allows 1e-4 per component, since rescaling and normalising leave rounding errors.
void ExpectAxes(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

// The zone applies to the length of the vector, and what lies beyond it is stretched back to 0..1.
// With a zone of 0.2, a deflection of 0.6 gives (0.6 - 0.2) / (1 - 0.2) = 0.5, so movement starts
// from 0 at the edge without a jump. One NaN component zeroes both axes.
TEST(StickAxesTest, DeadZoneZeroesSmallDeflectionsAndRescalesTheRest) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Vec2 raw;
        Vec2 expected;
    } cases[] = {
        {"rest", {0.0f, 0.0f}, {0.0f, 0.0f}},
        {"inside the zone", {0.05f, -0.05f}, {0.0f, 0.0f}},
        {"on the zone's edge", {0.2f, 0.0f}, {0.0f, 0.0f}},
        {"halfway beyond the zone", {0.0f, 0.6f}, {0.0f, 0.5f}},
        {"full deflection", {-1.0f, 0.0f}, {-1.0f, 0.0f}},
        {"past full deflection is clamped", {3.0f, 4.0f}, {0.6f, 0.8f}},
        {"NaN reads as rest", {nan, 0.5f}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) ExpectAxes(ApplyDeadZone(c.raw, 0.2f), c.expected, c.what);
}

// The key arguments run left, right, up, down. A diagonal is scaled to about 0.707 on each axis,
// so moving diagonally is no faster than moving straight.
TEST(StickAxesTest, KeysAndSourcesCombineIntoAtMostUnitLength) {
    ExpectAxes(KeyAxes(true, true, false, false), {0.0f, 0.0f}, "opposite keys cancel");
    ExpectAxes(KeyAxes(false, true, true, false), {std::sqrt(0.5f), std::sqrt(0.5f)},
               "diagonal is unit length");
    ExpectAxes(KeyAxes(true, false, false, true), {-std::sqrt(0.5f), -std::sqrt(0.5f)}, "left and down");
    ExpectAxes(CombineAxes({1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}), {1.0f, 0.0f}, "two full pushes stay 1");
    // The sum has length 0.5, below 1, so it is not stretched to full length.
    ExpectAxes(CombineAxes({0.3f, 0.0f}, {0.0f, 0.4f}, {0.0f, 0.0f}), {0.3f, 0.4f},
               "small sums pass through");
}

TEST(FloatingJoystickTest, AppearsWhereThePressLandsAndMeasuresTheDragFromThere) {
    // The radius is in pixels and the dead zone is a fraction of it, so drags of up to 10 pixels
    // read as rest.
    FloatingJoystick stick({.radiusPx = 100.0f, .deadZone = 0.1f});
    ExpectAxes(stick.Axes(), {0.0f, 0.0f}, "idle");
    stick.Drag({500.0f, 500.0f});
    EXPECT_FALSE(stick.Active()) << "a drag without a press does nothing";

    stick.Press({300.0f, 700.0f});
    EXPECT_TRUE(stick.View().active);
    EXPECT_EQ(stick.View().origin, Vec2(300.0f, 700.0f));
    ExpectAxes(stick.Axes(), {0.0f, 0.0f}, "just pressed");

    stick.Drag({305.0f, 700.0f});
    ExpectAxes(stick.Axes(), {0.0f, 0.0f}, "inside the dead zone");
    stick.Drag({400.0f, 700.0f});
    ExpectAxes(stick.Axes(), {1.0f, 0.0f}, "right by the radius");
    stick.Drag({300.0f, 600.0f});
    ExpectAxes(stick.Axes(), {0.0f, 1.0f}, "up the screen (y down) is +vertical");
    // 55 of 100 pixels is a deflection of 0.55, and (0.55 - 0.1) / (1 - 0.1) = 0.5.
    stick.Drag({300.0f, 645.0f});
    ExpectAxes(stick.Axes(), {0.0f, 0.5f}, "55% up: halfway from the dead zone to the rim");

    // The drag is 500 pixels long, five times the radius. The knob is pulled back to 100 pixels
    // from the origin, and the downward 400 becomes -0.8.
    stick.Drag({300.0f + 300.0f, 700.0f + 400.0f});
    EXPECT_NEAR(glm::length(stick.View().knob - stick.View().origin), 100.0f, 1e-3f)
        << "knob stays on the rim";
    ExpectAxes(stick.Axes(), {0.6f, -0.8f}, "beyond the rim keeps the direction at full length");

    stick.Release();
    EXPECT_FALSE(stick.View().active);
    ExpectAxes(stick.Axes(), {0.0f, 0.0f}, "released");

    stick.Press({50.0f, 60.0f});
    EXPECT_EQ(stick.View().origin, Vec2(50.0f, 60.0f)) << "a new press moves the origin";
    stick.Drag({50.0f, 160.0f});
    ExpectAxes(stick.Axes(), {0.0f, -1.0f}, "measured from the new origin");
}

class PointerRouterTest : public testing::Test {
protected:
    // Regions are given in drawing order, and regions 7 and 9 overlap between (150, 50) and (200,
    // 100).
    PointerRouterTest() : router({.radiusPx = 100.0f, .deadZone = 0.1f}) {
        const HitRegion regions[] = {
            {{{0.0f, 0.0f}, {200.0f, 100.0f}}, 7},
            {{{150.0f, 50.0f}, {250.0f, 150.0f}}, 9},  // drawn later, over region 7's corner
            {{{400.0f, 0.0f}, {500.0f, 100.0f}}, 0},   // id 0 is no button
        };
        router.SetHitRegions(regions);
    }
    PointerRouter router;
};

TEST_F(PointerRouterTest, APressOnAButtonClicksItOnlyWhenReleasedInsideAndNeverMovesTheJoystick) {
    router.Press(1, {50.0f, 50.0f});
    EXPECT_FALSE(router.Joystick().Active());
    // The release point may differ from the press point, as long as it hits the same button.
    router.Release(1, {60.0f, 40.0f});
    EXPECT_EQ(router.TakeClick(), 7u);
    EXPECT_EQ(router.TakeClick(), 0u) << "taking the click clears it";

    router.Press(1, {50.0f, 50.0f});
    router.Release(1, {600.0f, 600.0f});
    EXPECT_EQ(router.TakeClick(), 0u) << "released outside";

    router.Press(1, {50.0f, 50.0f});
    // This point lies inside region 7 as well, but region 9 covers it there. The release therefore
    // hits 9 while the press hit 7, and neither is clicked.
    router.Release(1, {180.0f, 80.0f});
    EXPECT_EQ(router.TakeClick(), 0u) << "released on another button";

    router.Press(2, {180.0f, 80.0f});
    router.Release(2, {180.0f, 80.0f});
    EXPECT_EQ(router.TakeClick(), 9u) << "the region drawn last takes the overlap";
}

TEST_F(PointerRouterTest, PressesOffButtonsGrabTheJoystickOnePointerAtATime) {
    router.Press(1, {450.0f, 50.0f});  // region with id 0
    EXPECT_TRUE(router.Joystick().Active());
    router.Press(2, {300.0f, 300.0f});
    router.Move(2, {300.0f, 200.0f});
    EXPECT_EQ(router.Joystick().View().origin, Vec2(450.0f, 50.0f)) << "a second finger does not steal it";
    // 100 pixels to the right of the press equals the radius, hence a full deflection. The move of
    // pointer 2 before it left the stick alone.
    router.Move(1, {550.0f, 50.0f});
    ExpectAxes(router.Joystick().Axes(), {1.0f, 0.0f}, "the holding pointer drives it");
    router.Release(2, {300.0f, 200.0f});
    EXPECT_TRUE(router.Joystick().Active());
    router.Release(1, {550.0f, 50.0f});
    EXPECT_FALSE(router.Joystick().Active());

    // Pointer 3 holds the joystick and pointer 4 a button, so CancelAll has one of each to drop.
    // The later release of pointer 4 finds no press to complete.
    router.Press(3, {300.0f, 300.0f});
    router.Press(4, {50.0f, 50.0f});
    router.CancelAll();
    router.Release(4, {50.0f, 50.0f});
    EXPECT_FALSE(router.Joystick().Active());
    EXPECT_EQ(router.TakeClick(), 0u) << "cancelled presses click nothing";
}

TEST_F(PointerRouterTest, AFixedStickStaysAtItsOriginAndTakesOnlyPressesNearIt) {
    router.Joystick().SetFixedOrigin(Vec2{300.0f, 800.0f});
    router.Press(1, {300.0f, 500.0f});  // three radii away
    EXPECT_FALSE(router.Joystick().Active());
    router.Release(1, {300.0f, 500.0f});

    // The press itself already deflects the stick, because the distance is measured from the fixed
    // origin: 100 pixels up is a full push.
    router.Press(2, {300.0f, 700.0f});  // one radius straight up
    EXPECT_TRUE(router.Joystick().Active());
    EXPECT_EQ(router.Joystick().View().origin, Vec2(300.0f, 800.0f));
    ExpectAxes(router.Joystick().Axes(), {0.0f, 1.0f}, "the knob jumps to the press");
    // 150 pixels from the origin is cut to the radius, so the axis stays at 1.
    router.Move(2, {450.0f, 800.0f});
    ExpectAxes(router.Joystick().Axes(), {1.0f, 0.0f}, "dragged right past the radius");
    router.Release(2, {450.0f, 800.0f});

    router.Press(3, {50.0f, 50.0f});
    EXPECT_FALSE(router.Joystick().Active()) << "a button still takes its press";
    router.Release(3, {50.0f, 50.0f});
    EXPECT_EQ(router.TakeClick(), 7u);

    // Clearing the fixed origin brings back the behaviour where the origin follows the press.
    router.Joystick().SetFixedOrigin(std::nullopt);
    router.Press(4, {300.0f, 300.0f});
    EXPECT_EQ(router.Joystick().View().origin, Vec2(300.0f, 300.0f)) << "floating again";
}

}  // namespace
}  // namespace sf
