/*
 * Shared base for tests that drive a PhysicsWorld directly: bodies are added in one call, stepped
 * at a fixed 0.02 s and looked up by sphere.
 */
#pragma once
#include "physics/physics_world.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace sf::test {

inline constexpr float kStep = 0.02f;

inline Quat YawDegrees(float degrees) { return glm::angleAxis(glm::radians(degrees), kUp); }

/// A fresh PhysicsWorld per test with shorthands for bodies.
class PhysicsWorldTest : public ::testing::Test {
protected:
    PhysicsWorld world;

    BodyHandle Add(Shape shape, Vec3 position, Motion motion = Motion::Static, bool isTrigger = false,
                   int layer = 0, Quat rotation = kIdentity) {
        // Fields not set here keep BodyDesc's defaults; a test that needs another one, such as the
        // group, fills its own BodyDesc.
        BodyDesc desc;
        desc.shape = shape;
        desc.pose = {position, rotation};
        desc.motion = motion;
        desc.isTrigger = isTrigger;
        desc.layer = layer;
        return world.Create(desc);
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step(kStep);
    }

    /// Every body the query finds, with a roomy buffer.
    std::vector<BodyHandle> Overlap(Vec3 centre, float radius, LayerMask mask = LayerMask::All()) {
        std::array<BodyHandle, 64> buffer{};
        const int n = world.OverlapSphere(centre, radius, mask, buffer);
        // The count serves as the end of the range, so it must not exceed the buffer's 64.
        return {buffer.begin(), buffer.begin() + n};
    }
};

}  // namespace sf::test
