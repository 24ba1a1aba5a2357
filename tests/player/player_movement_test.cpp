// Running with the joystick: speed, facing, the run animation and the vault's move event.
#include "../game_fixture/game_scene.h"

#include <gtest/gtest.h>

namespace sf::test {
namespace {

// Pushes the stick, runs frames of known length and compares distance, facing, the run flag and
// the number of move events with the physics ticks that passed. The counter listens to the vault
// for the whole test and is removed at the end, because it is a local object the event must not
// call once it is gone.
struct MoveCounter {
    int heard = 0;
    void Moved() { ++heard; }
};

class PlayerMovementTest : public GameSceneTest {};

TEST_F(PlayerMovementTest, AnyPushRunsAtFullSpeedFacingTheStickAndIsReportedEveryPhysicsTick) {
    PlayerRig rig = SpawnPlayer({0, 0, 0});  // 5 units per second
    Frame();
    MoveCounter moves;
    vault->OnPlayerMove.AddListener<&MoveCounter::Moved>(&moves);

    const std::vector<Vec2> sticks = {{0.1f, 0.0f}, {0.0f, -1.0f}, {0.3f, 0.3f}, {-0.05f, 0.02f}};
    for (const Vec2 stick : sticks) {
        SCOPED_TRACE(testing::Message() << "stick " << stick.x << ", " << stick.y);
        const Vec3 from = rig.controller.transform().Position();
        const int heard = moves.heard;
        Stick(stick);
        for (int i = 0; i < 10; ++i) Frame(kStep);  // one physics tick each
        // Normalizing drops the strength of the push, so 0.1 and 1.0 must cover the same distance.
        // The stick's y becomes the world's z.
        const Vec3 direction = glm::normalize(Vec3(stick.x, 0.0f, stick.y));
        const Vec3 moved = rig.controller.transform().Position() - from;
        EXPECT_NEAR(glm::length(moved - direction * 1.0f), 0.0f, 0.01f) << "10 ticks of 0.02 s at 5 units/s";
        EXPECT_NEAR(glm::dot(rig.controller.transform().Forward(), direction), 1.0f, 1e-4f);
        EXPECT_TRUE(rig.animator.GetBool("IsRun"));
        EXPECT_EQ(moves.heard - heard, 10);
    }

    const Vec3 before = rig.controller.transform().Position();
    Frame(3 * kStep);
    // Four sticks of 10 ticks make 40, plus these 3.
    EXPECT_EQ(moves.heard, 43) << "a frame of three physics ticks reports three moves";
    // 3 ticks x 0.02 s x 5 units per second = 0.3.
    EXPECT_NEAR(glm::length(rig.controller.transform().Position() - before), 0.3f, 0.01f)
        << "and moves three times";

    Stick({0, 0});
    const Vec3 stoppedAt = rig.controller.transform().Position();
    // Run before the checks so that the released stick takes effect.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(rig.animator.GetBool("IsRun"));
    EXPECT_EQ(moves.heard, 43) << "a released stick reports nothing";
    EXPECT_NEAR(glm::length(rig.controller.transform().Position() - stoppedAt), 0.0f, 1e-4f);
    vault->OnPlayerMove.RemoveListener<&MoveCounter::Moved>(&moves);
}

}  // namespace
}  // namespace sf::test
