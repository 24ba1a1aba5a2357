// One drop copy's life: lying, hovering, rising when claimed, flying, delivered once.
#include "../game_fixture/game_scene.h"

#include "platform/clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace sf::test {
namespace {

using ::testing::IsEmpty;

// Angle between the copy's up axis and the world's, so turning about the vertical does not count
// as tilt. The clamp matters because rounding can push the dot product just past 1, where acos
// gives NaN.
float TiltDegrees(const Transform& t) {
    return glm::degrees(std::acos(std::clamp(glm::dot(t.Up(), kUp), -1.0f, 1.0f)));
}

class DropTest : public GameSceneTest {
protected:
    /// A wood copy (delayBetweenFly 0.6, timeToUp 0.25, startFlyY 0.6, deltaFlyY 0.2) at `at`.
    Drop& Copy(Vec3 at, Quat rotation = kIdentity) { return Instantiate(*woodDrop, at, rotation); }
};

TEST_F(DropTest, AnUnclaimedCopyLevelsOutRisesOnceThenBobsAndTurnsForever) {
    // Starts tilted as well as turned, so the levelling checked below has something to undo.
    Drop& drop = Copy({2, 0, 3}, EulerDegrees({30, 45, 20}));
    Transform& t = drop.transform();
    Frame();  // its start: the hover is due 0.6 s from now

    ASSERT_TRUE(RunUntil([&] { return t.Position().y > 0.0f; }, 1.0f));
    // The 0.62 is the first frame's 0.02 plus the 0.6 delay. The tolerance accepts roughly 0.62 to
    // 0.66, which leaves room for the frame in which the height first leaves zero.
    EXPECT_NEAR(Clock::Now(), 0.62 + static_cast<double>(kStep), static_cast<double>(kStep) + 1e-4)
        << "the hover begins once the clock is past start + delayBetweenFly";
    float highest = 0.0f;
    // Thirteen frames of 0.02 are 0.26 s, just past the rise, so the height read next is the end
    // of the rise before the slow bob has moved it noticeably.
    for (int i = 0; i < 13; ++i) {  // the 0.25 s rise, OutBack
        highest = std::max(highest, t.Position().y);
        Frame();
    }
    EXPECT_GT(highest, 0.62f) << "OutBack overshoots the rise";
    EXPECT_NEAR(t.Position().y, 0.6f, 0.01f);
    EXPECT_LT(TiltDegrees(t), 0.5f) << "levelled out over the rise";
    EXPECT_EQ(Vec2(t.Position().x, t.Position().z), Vec2(2, 3));
    const float yaw = YawDegrees(t.Rotation());

    RunFor(2.0f);
    EXPECT_NEAR(t.Position().y, 0.8f, 0.01f) << "up by deltaFlyY over 2 s";
    RunFor(2.0f);
    EXPECT_NEAR(t.Position().y, 0.6f, 0.01f) << "and down again over 2 s";
    // The remainder folds the difference into -180 to 180, so a turn that ends at 359 degrees
    // counts as 1 degree off, not 359.
    EXPECT_NEAR(std::remainder(YawDegrees(t.Rotation()) - yaw, 360.0f), 0.0f, 2.0f) << "one turn in 4 s";
    RunFor(2.0f);
    EXPECT_NEAR(t.Position().y, 0.8f, 0.01f) << "endlessly";
    // Two more seconds at one turn in 4 s is about half a turn, far from the 30 degree bar; a copy
    // that stopped after its first turn would stay near 0.
    EXPECT_GT(std::abs(std::remainder(YawDegrees(t.Rotation()) - yaw, 360.0f)), 30.0f) << "still turning";
    EXPECT_TRUE(drop.gameObject().GetComponent<Collider>()->Enabled())
        << "a hovering copy can still be picked up";
}

TEST_F(DropTest, AClaimedCopyRisesInPlaceThenFliesStraightInAndIsCountedExactlyOnce) {
    PointRig<TakeDrop> depot = SpawnPoint("depot", {6, 0, 0}, {{wood, 3}});
    Drop& drop = Copy({0, 0, 0});
    Collider& collider = *drop.gameObject().GetComponent<Collider>();
    Frame();

    drop.SetTarget(depot.point, true);
    EXPECT_FALSE(collider.Enabled()) << "a claimed copy cannot be found again";
    EXPECT_TRUE(drop.gameObject().GetComponent<Rigidbody>()->isKinematic);
    // Twelve frames are 0.24 s, still inside the rise, so any sideways movement here means the
    // flight began too early. The frame after the loop completes the rise.
    for (int i = 0; i < 12; ++i) {  // the 0.25 s rise by deltaYOnBuildTarget
        Frame();
        ASSERT_EQ(Vec2(drop.transform().Position().x, drop.transform().Position().z), Vec2(0, 0))
            << "frame " << i;
    }
    Frame();
    EXPECT_NEAR(drop.transform().Position().y, 1.2f, 0.01f);

    // The reference turns false once the copy is destroyed. The loop tests it again straight after
    // each frame, before drop is touched, because by then drop may refer to a dead object.
    const Ref<Drop> alive = &drop;
    float distance = glm::length(depot.point.transform().Position() - drop.transform().Position());
    // Should end at 22. The path is 6 across and 1.2 down, about 6.12 long; less the
    // removeDistance of 0.35 that is 5.77, or 20.6 steps of 0.28, rounded up to 21 moves plus the
    // delivery frame. The cap of 100 ends the loop if the copy never arrives.
    int flightFrames = 0;
    while (alive && flightFrames < 100) {
        Frame();
        ++flightFrames;
        if (!alive) break;
        const float now = glm::length(depot.point.transform().Position() - drop.transform().Position());
        EXPECT_NEAR(distance - now, 14.0f * kStep, 1e-3f) << "moveSpeed x frame delta each frame";
        distance = now;
    }
    EXPECT_FALSE(alive) << "destroyed in the frame it arrived";
    // Moves until within removeDistance, then the frame of the delivery.
    EXPECT_EQ(flightFrames,
              static_cast<int>(std::ceil((std::sqrt(36.0f + 1.44f) - 0.35f) / (14.0f * kStep))) + 1);
    EXPECT_EQ(depot.point.NeedDropCount(wood), 2);
    // Keeps running after the delivery so that a late second count would show.
    RunFor(1.0f);
    EXPECT_EQ(depot.point.NeedDropCount(wood), 2);
}

// At 10 frames a second a copy moves 1.4 units a frame, four times removeDistance: stepping past the
// receiver it would swing to and fro around it for ever.
TEST_F(DropTest, ACopyArrivesOnceWhateverTheFrameRate) {
    // At 1/60 s a step is about 0.23, shorter than removeDistance; at 0.05 s it is 0.7, the full
    // width of the zone around the receiver.
    for (const float dt : {1.0f / 60.0f, 0.05f, 0.1f}) {
        SCOPED_TRACE(dt);
        PointRig<TakeDrop> depot = SpawnPoint("depot " + std::to_string(dt), {6, 0, 0}, {{wood, 3}});
        Drop& drop = Copy({0, 0, 0});
        Frame(dt);
        drop.SetTarget(depot.point, true);
        const Ref<Drop> alive = &drop;
        EXPECT_TRUE(RunUntil([&] { return !alive; }, 3.0f, dt)) << "delivered";
        EXPECT_EQ(depot.point.NeedDropCount(wood), 2);
        // Destruction takes effect at the end of a frame, so the extra frame clears this depot
        // before the next pass puts another in the same place.
        Destroy(depot.point.gameObject());
        Frame(dt);
    }
}

TEST_F(DropTest, ACopyWhoseReceiverIsDestroyedIsNeverDeliveredAndCannotBeClaimedAgain) {
    PointRig<TakeDrop> depot = SpawnPoint("depot", {10, 0, 0}, {{wood, 3}});
    Drop& flying = Copy({0, 0, 0});
    Drop& rising = Copy({0, 0, 4});
    Frame();
    flying.SetTarget(depot.point, true);
    // After the 0.25 s rise about 0.15 s of flight remain, some 2 units of the 10, so this copy is
    // caught in mid-air while the other has only begun to rise.
    RunFor(0.4f);  // risen, and on its way
    rising.SetTarget(depot.point, true);
    Frame();
    ASSERT_GT(flying.transform().Position().x, 0.5f);

    Destroy(depot.point.gameObject());
    Frame();
    const Vec3 stoppedAt = flying.transform().Position();
    const Vec3 risingAt = rising.transform().Position();
    // Stands within 5 units of both copies, so an empty store at the end cannot be put down to
    // distance.
    PlayerRig rig =
        SpawnPlayer({0, 0, 2}, [](PlayerMoveController& p) { SetField(p, "collectDropRadius", 5.0f); });

    RunFor(3.0f);
    const Ref<Drop> flyingRef = &flying, risingRef = &rising;
    ASSERT_TRUE(flyingRef && risingRef) << "never delivered";
    EXPECT_EQ(Vec2(flying.transform().Position().x, flying.transform().Position().z),
              Vec2(stoppedAt.x, stoppedAt.z))
        << "a flying copy stops where it is";
    EXPECT_EQ(Vec2(rising.transform().Position().x, rising.transform().Position().z),
              Vec2(risingAt.x, risingAt.z));
    // The claim's rise ends at 1.2, so passing 1.7 takes the further lift of a hover, whose
    // startFlyY is 0.6.
    EXPECT_GT(rising.transform().Position().y, 1.2f + 0.5f) << "a copy that never hovered hovers after all";
    EXPECT_FALSE(flying.gameObject().GetComponent<Collider>()->Enabled());
    EXPECT_FALSE(rising.gameObject().GetComponent<Collider>()->Enabled());
    EXPECT_TRUE(rig.controller.Store().Empty()) << "with its collider off nobody can claim it";
}

TEST_F(DropTest, ASecondClaimDuringTheRiseReplacesTheFirstReceiver) {
    PointRig<TakeDrop> first = SpawnPoint("first", {6, 0, 0}, {{wood, 3}});
    PointRig<TakeDrop> second = SpawnPoint("second", {-6, 0, 0}, {{wood, 3}});
    Drop& drop = Copy({0, 0, 0});
    Frame();
    drop.SetTarget(first.point, true);
    // Still within the 0.25 s rise, so the copy has not set off towards the first depot. The two
    // lie on opposite sides, and their counts tell which one received it.
    RunFor(0.1f);
    drop.SetTarget(second.point, true);
    ASSERT_TRUE(RunUntil([&] { return LooseDrops().empty(); }, 2.0f));
    EXPECT_EQ(first.point.NeedDropCount(wood), 3);
    EXPECT_EQ(second.point.NeedDropCount(wood), 2);
    EXPECT_THAT(LooseDrops(), IsEmpty());
}

}  // namespace
}  // namespace sf::test
