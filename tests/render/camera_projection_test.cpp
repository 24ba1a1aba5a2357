/*
 * Checks how WorldToScreen turns a world point, a camera pose and a viewport size into pixels. A
 * table of cases compares computed positions with ones worked out by trigonometry, and a second
 * test covers the inputs that must give an empty result.
 */
#include "platform/render.h"

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

#include <cmath>

namespace sf {
namespace {

// A portrait screen with its centre at (270, 480) and an aspect of 0.5625.
constexpr Vec2 kViewport{540.0f, 960.0f};

// The expected position is in pixels from the top left corner, with y growing downwards; the text
// labels a failure.
struct ProjectionCase {
    const char* what;
    CameraView camera;
    Vec3 world;
    Vec2 expected;
};

TEST(CameraProjectionTest, WorldPointsLandWhereTheCameraSeesThem) {
    // Half of the 60 degree field. At depth 10 the top edge lies 10 x tan30, about 5.77 units up,
    // and the right edge 5.77 x 0.5625, about 3.25 units across. A point at twice the top height
    // lands at 480 - 2 x 480 = -480.
    const float tan30 = std::tan(glm::radians(30.0f));
    const float aspect = kViewport.x / kViewport.y;
    const CameraView ahead{};  // at the origin, looking along +z, 60 degree vertical field of view
    const ProjectionCase cases[] = {
        {"straight ahead: centre", ahead, {0.0f, 0.0f, 10.0f}, {270.0f, 480.0f}},
        {"top edge of the view", ahead, {0.0f, 10.0f * tan30, 10.0f}, {270.0f, 0.0f}},
        {"bottom edge", ahead, {0.0f, -10.0f * tan30, 10.0f}, {270.0f, 960.0f}},
        {"right edge (+x is right)", ahead, {10.0f * tan30 * aspect, 0.0f, 10.0f}, {540.0f, 480.0f}},
        {"left edge", ahead, {-10.0f * tan30 * aspect, 0.0f, 10.0f}, {0.0f, 480.0f}},
        {"camera moved", {.position = {5.0f, 2.0f, -3.0f}}, {5.0f, 2.0f, 7.0f}, {270.0f, 480.0f}},
        {"turned to look along +x",
         {.rotation = EulerDegrees({0.0f, 90.0f, 0.0f})},
         {10.0f, 0.0f, 0.0f},
         {270.0f, 480.0f}},
        {"looking straight down; +z is up the screen",
         {.position = {0.0f, 10.0f, 0.0f}, .rotation = EulerDegrees({90.0f, 0.0f, 0.0f})},
         {0.0f, 0.0f, 10.0f * tan30},
         {270.0f, 0.0f}},
        {"off screen points are still placed", ahead, {0.0f, 20.0f * tan30, 10.0f}, {270.0f, -480.0f}},
    };
    for (const ProjectionCase& c : cases) {
        const auto screen = WorldToScreen(c.camera, kViewport, c.world);
        // Stops the test on an empty result, since the next lines dereference it.
        ASSERT_TRUE(screen.has_value()) << c.what;
        EXPECT_NEAR(screen->x, c.expected.x, 0.05f) << c.what;
        EXPECT_NEAR(screen->y, c.expected.y, 0.05f) << c.what;
    }
}

TEST(CameraProjectionTest, PointsTheCameraCannotSeeHaveNoScreenPosition) {
    const CameraView camera{.nearPlane = 0.5f, .farPlane = 100.0f};
    EXPECT_FALSE(WorldToScreen(camera, kViewport, {0.0f, 0.0f, -10.0f})) << "behind";
    EXPECT_FALSE(WorldToScreen(camera, kViewport, {0.0f, 0.0f, 0.25f})) << "nearer than the near plane";
    EXPECT_FALSE(WorldToScreen(camera, kViewport, {0.0f, 0.0f, 150.0f})) << "beyond the far plane";
    EXPECT_FALSE(WorldToScreen(camera, {0.0f, 0.0f}, {0.0f, 0.0f, 10.0f})) << "no viewport";
    // The counterpart just inside the far plane of 100, which shows that the limits do not reject
    // everything.
    EXPECT_TRUE(WorldToScreen(camera, kViewport, {0.0f, 0.0f, 99.0f}));
}

}  // namespace
}  // namespace sf
