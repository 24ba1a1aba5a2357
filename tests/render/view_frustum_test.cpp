#include "render/view_frustum.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace sf {
namespace {

// A camera at the origin looking along +z, 90 degrees high, on a square screen: the view's sides are the
// planes x = +-z and y = +-z, between 1 and 100 ahead.
const CameraView kView{
    .position = Vec3{0.0f}, .verticalFovDegrees = 90.0f, .nearPlane = 1.0f, .farPlane = 100.0f};

TEST(ViewFrustum, ASphereIsLeftOutOnlyWhenWhollyBeyondOnePlane) {
    const ViewFrustum frustum(kView, 1.0f);
    struct Case {
        Vec3 centre;
        float radius;
        bool shown;
    };
    const float reach = 0.70710678f;  // how far a point 1 off a 45-degree side lies from it
    const Case cases[] = {
        {{0.0f, 0.0f, 10.0f}, 0.1f, true},
        {{0.0f, 0.0f, -5.0f}, 1.0f, false},   // behind the camera
        {{0.0f, 0.0f, -5.0f}, 6.5f, true},    // behind, but reaching past the near plane
        {{0.0f, 0.0f, 0.5f}, 0.4f, false},    // before the near plane
        {{0.0f, 0.0f, 101.0f}, 0.9f, false},  // beyond the far plane
        {{0.0f, 0.0f, 101.0f}, 1.1f, true},
        {{11.0f, 0.0f, 10.0f}, 0.9f * reach, false},   // right of the view
        {{11.0f, 0.0f, 10.0f}, 1.1f * reach, true},    // grazing the right side
        {{-11.0f, 0.0f, 10.0f}, 0.9f * reach, false},  // left
        {{0.0f, 11.0f, 10.0f}, 0.9f * reach, false},   // above
        {{0.0f, -11.0f, 10.0f}, 1.1f * reach, true},   // grazing the bottom
    };
    for (const Case& c : cases)
        EXPECT_EQ(frustum.MayShow(c.centre, c.radius), c.shown)
            << c.centre.x << " " << c.centre.y << " " << c.centre.z << " r " << c.radius;
}

TEST(ViewFrustum, AWideScreenSeesFartherToTheSidesAndAMeshReachesAsFarAsItsScaledCorners) {
    EXPECT_FALSE(ViewFrustum(kView, 1.0f).MayShow({15.0f, 0.0f, 10.0f}, 0.5f));
    EXPECT_TRUE(ViewFrustum(kView, 2.0f).MayShow({15.0f, 0.0f, 10.0f}, 0.5f));

    const ViewFrustum frustum(kView, 1.0f);
    // A unit box 13 right of the middle at 10 ahead lies outside; stretched 6 wide it reaches in.
    const Mat4 box = glm::translate(Mat4{1.0f}, Vec3{13.0f, 0.0f, 10.0f});
    EXPECT_FALSE(frustum.MayShowMesh(box));
    EXPECT_TRUE(frustum.MayShowMesh(glm::scale(box, Vec3{6.0f, 1.0f, 1.0f})));
    // Turned, a long thin box still reaches as far as its length.
    const Mat4 turned = glm::rotate(box, glm::radians(90.0f), kUp);
    EXPECT_TRUE(frustum.MayShowMesh(glm::scale(turned, Vec3{1.0f, 1.0f, 6.0f})));
    // From the pose, as the frame build asks before it makes the matrix: the same answers.
    EXPECT_FALSE(frustum.MayShowMesh(Vec3{13.0f, 0.0f, 10.0f}, Vec3{1.0f}));
    EXPECT_TRUE(frustum.MayShowMesh(Vec3{13.0f, 0.0f, 10.0f}, Vec3{6.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(frustum.MayShowMesh(Vec3{13.0f, 0.0f, 10.0f}, Vec3{1.0f, 1.0f, -6.0f})) << "a mirrored box";
}

}  // namespace
}  // namespace sf
