// Decorative objects spin at a constant rate and bob between their start height and deltaMove above it.
#include "../game_fixture/game_scene.h"

#include "ui/flow_object.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sf::test {
namespace {

class FlowObjectTest : public GameSceneTest {
protected:
    // The parent stands at height 5, so the marker's local height is 1 while its world height is
    // 6. A bob computed from the wrong one of the two would miss the local heights checked below.
    FlowObject& Spawn(float deltaMove) {
        GameObject& parent = CreateObject("Shelf");
        parent.transform().SetPosition({0.0f, 5.0f, 0.0f});
        GameObject& object = CreateObject("Marker", &parent.transform());
        object.transform().SetLocalPosition({1.0f, 1.0f, 0.0f});
        FlowObject& flow = object.AddComponent<FlowObject>();
        SetField(flow, "timeToRotate", 2.0f);
        SetField(flow, "timeToMove", 0.5f);
        SetField(flow, "deltaMove", deltaMove);
        return flow;
    }
};

TEST_F(FlowObjectTest, BobsBetweenItsStartHeightAndDeltaMoveAboveItWhileTurningAtAConstantRate) {
    Transform& marker = Spawn(0.5f).transform();
    // Both start values lie outside the expected range of 1 to 1.5, so the first frame replaces
    // them.
    float lowest = 10.0f;
    float highest = -10.0f;
    for (int frame = 1; frame <= 100; ++frame) {
        Frame();
        const float y = marker.LocalPosition().y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        // 25 frames of 0.02 s make 0.5 s: one full timeToMove, and a quarter of the 2 s turn,
        // hence 90 degrees.
        if (frame == 25) {
            EXPECT_NEAR(y, 1.5f, 1e-4f) << "top after timeToMove";
            EXPECT_NEAR(YawDegrees(marker.LocalRotation()), 90.0f, 0.05f);
        }
        if (frame == 50) {
            EXPECT_NEAR(y, 1.0f, 1e-4f) << "back down after two halves";
        }
        if (frame == 75) {
            // After 1.5 s the marker has turned 270 degrees, which reads as -90.
            EXPECT_NEAR(YawDegrees(marker.LocalRotation()), -90.0f, 0.05f) << "a constant rate";
        }
    }
    EXPECT_GE(lowest, 1.0f - 1e-4f);
    EXPECT_LE(highest, 1.5f + 1e-4f);
    EXPECT_EQ(marker.LocalPosition().x, 1.0f);
}

TEST_F(FlowObjectTest, WithoutDeltaMoveItOnlySpins) {
    // timeToMove stays at 0.5 here, so only the zero distance keeps the height at 1.
    Transform& marker = Spawn(0.0f).transform();
    RunFor(1.5f);
    EXPECT_NEAR(marker.LocalPosition().y, 1.0f, 1e-6f);
    EXPECT_NEAR(YawDegrees(marker.LocalRotation()), -90.0f, 0.05f);
}

}  // namespace
}  // namespace sf::test
