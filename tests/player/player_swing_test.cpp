// The player's own swings at resource nodes: when they start, what they strike, which tool is in hand.
#include "../game_fixture/game_scene.h"

#include "platform/clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sf::test {
namespace {

using ::testing::Each;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Puts a player beside resource nodes, runs frames, and watches the animator, the node's pieces,
// the vibration count and the loose drops. Nodes at +z from a player count as in front and those
// at -z as behind, so node placement decides whether a swing is expected.
class PlayerSwingTest : public GameSceneTest {
protected:
    /// For each animator, the clock times at which it began an "Attack" swing, over `seconds` of frames.
    std::vector<std::vector<double>> SwingStarts(const std::vector<const Animator*>& animators,
                                                 float seconds) {
        // One list per animator, in the order passed in, so starts[i] belongs to animators[i].
        std::vector<std::vector<double>> starts(animators.size());
        std::vector<bool> was(animators.size(), false);
        // The cast drops any fraction, so a span that is not a whole number of steps runs slightly
        // short.
        const int frames = static_cast<int>(seconds / kStep);
        for (int f = 0; f < frames; ++f) {
            Frame();
            for (std::size_t i = 0; i < animators.size(); ++i) {
                // Records the change from idle to swinging, so a swing lasting many frames is
                // entered once. The animator must be seen idle for at least one frame before the
                // next start can register. The clock is read after Frame(), which gives the time
                // of the frame that began the swing.
                if (animators[i]->IsSwinging() && !was[i]) starts[i].push_back(Clock::Now());
                was[i] = animators[i]->IsSwinging();
            }
        }
        return starts;
    }
    static bool Active(const GameObject& tool) { return tool.ActiveSelf(); }
    // Counts the pieces still shown; a strike hides one, so the drop from the starting number is
    // the number of strikes.
    static int PiecesLeft(const NodeRig& rig) {
        int n = 0;
        for (const GameObject* piece : rig.pieces) n += piece->ActiveSelf() ? 1 : 0;
        return n;
    }
};

// A swing runs from its start to 2 x delayBeforeAttack; the next may start once collectDelay has passed and
// no swing runs, in the first frame after both. Each of the swing's two waits ends in the first frame at or
// past its due time, so a swing may start up to three frames late, never early.
TEST_F(PlayerSwingTest, SwingsAtANodeInFrontStartEveryTwoWindUpsOrEveryCollectDelayWhicheverIsLonger) {
    // The expected period is the larger of 2 x 0.4 = 0.8 and collectDelay: 0.5 loses to 0.8, while
    // 1.2 wins over it.
    struct Case {
        float collectDelay;
        double period;
    };
    const std::vector<Case> cases = {{0.5f, 0.8}, {1.2f, 1.2}};
    std::vector<const Animator*> animators;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Players stand 20 units apart so that neither has the other's node in reach.
        const Vec3 at{20.0f * static_cast<float>(i), 0, 0};
        PlayerRig rig = SpawnPlayer(at, [&](PlayerMoveController& p) {
            SetField(p, "delayBeforeAttack", 0.4f);
            SetField(p, "collectDelay", cases[i].collectDelay);
        });
        rig.animator.attackDuration = 0.1f;
        animators.push_back(&rig.animator);
        // Fifty pieces outlast the run: 6 s at one swing per 0.8 s is under eight strikes, so the
        // node never runs out and ends the series early.
        SpawnNode(at + Vec3(0, 0, 1.5f), PlayerWeaponType::Axe, *woodDrop, 50);
    }

    const std::vector<std::vector<double>> starts = SwingStarts(animators, 6.0f);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(cases[c].collectDelay);
        const std::vector<double>& times = starts[c];
        // In the slower case starts fall near 1.2, 2.4, 3.6 and 4.8 s, so four fit into the 6 s
        // even with some frames of lateness.
        ASSERT_GE(times.size(), 4u);
        EXPECT_GT(times[0], static_cast<double>(cases[c].collectDelay))
            << "the first swing waits for the clock to pass collectDelay";
        for (std::size_t i = 1; i < times.size(); ++i) {
            const double gap = times[i] - times[i - 1];
            EXPECT_GE(gap, cases[c].period - 1e-4) << "swing " << i;
            EXPECT_LE(gap, cases[c].period + 3 * kFrame + 1e-4) << "swing " << i;
        }
    }
}

TEST_F(PlayerSwingTest, EachSwingStrikesOnceAfterItsWindUpAndYieldsOneDropThatThePlayerCollects) {
    PlayerRig rig =
        SpawnPlayer({0, 0, 0}, [](PlayerMoveController& p) { SetField(p, "delayBeforeAttack", 0.4f); });
    rig.animator.attackDuration = 0.1f;
    NodeRig node = SpawnNode({0, 0, 1.5f}, PlayerWeaponType::Axe, *woodDrop, 10);

    ASSERT_TRUE(RunUntil([&] { return rig.animator.IsSwinging(); }, 2.0f));
    const double start = Clock::Now();
    // The test is for exactly 9 of 10, so a strike that removed two pieces at once would skip that
    // count and time out here.
    ASSERT_TRUE(RunUntil([&] { return PiecesLeft(node) == 9; }, 1.0f));
    EXPECT_NEAR(Clock::Now() - start, 0.4, kFrame + 1e-4) << "the strike comes after the wind-up";
    EXPECT_EQ(Vibrations(10), 1);
    ASSERT_THAT(LooseDrops(), SizeIs(1));
    // Measured in the frame of the strike, before the drop has had time to fly to the player.
    EXPECT_NEAR(glm::length(LooseDrops()[0]->transform().Position() - Vec3(0, 0, 1.5f)), 0.0f, 1e-4f);

    ASSERT_TRUE(RunUntil([&] { return rig.controller.Store().Count(wood) == 1; }, 2.0f))
        << "claimed within the pickup radius, flown in, counted once";
    // A further frame shows that the collected drop is not counted a second time.
    Frame();
    EXPECT_EQ(rig.controller.Store().Count(wood), 1);
}

TEST_F(PlayerSwingTest, ANodeBehindOrExhaustedShowsItsToolButIsNeverStruck) {
    PlayerRig behind = SpawnPlayer({0, 0, 0});
    NodeRig back = SpawnNode({0, 0, -1.5f}, PlayerWeaponType::Axe, *woodDrop, 3);
    PlayerRig facing = SpawnPlayer({20, 0, 0});
    // Zero pieces makes the node exhausted from the start, although it stands in front and in
    // reach.
    NodeRig spent = SpawnNode({20, 0, 1.5f}, PlayerWeaponType::Pickaxe, *stoneDrop, 0);

    // Longer than the 2 s within which the other tests expect a player with the default delays to
    // start swinging, so the lack of a swing is not just a matter of waiting.
    RunFor(3.0f);
    EXPECT_TRUE(Active(behind.axe));
    EXPECT_FALSE(Active(behind.sword) || Active(behind.pickaxe));
    EXPECT_TRUE(Active(facing.pickaxe));
    EXPECT_FALSE(Active(facing.sword) || Active(facing.axe));
    EXPECT_EQ(PiecesLeft(back), 3);
    EXPECT_TRUE(back.leaves.ActiveSelf());
    EXPECT_FALSE(spent.node.IsCanCollect());
    EXPECT_FALSE(behind.animator.IsSwinging() || facing.animator.IsSwinging());
    EXPECT_EQ(Vibrations(10), 0);
    EXPECT_THAT(LooseDrops(), IsEmpty());
}

TEST_F(PlayerSwingTest, TwoNodesInFrontAreBothStruckByOneSwing) {
    PlayerRig rig = SpawnPlayer({0, 0, 0});
    rig.animator.attackDuration = 0.1f;
    // The two nodes mirror each other across the player's forward line, both about 1.52 units
    // away, so neither is favoured by distance or angle.
    NodeRig left = SpawnNode({-0.6f, 0, 1.4f}, PlayerWeaponType::Axe, *woodDrop, 5);
    NodeRig right = SpawnNode({0.6f, 0, 1.4f}, PlayerWeaponType::Axe, *woodDrop, 5);

    ASSERT_TRUE(RunUntil([&] { return rig.animator.IsSwinging(); }, 2.0f));
    // Stops at the first frame in which either node loses a piece. Finding both at 4 in that same
    // frame shows that one strike reached both.
    ASSERT_TRUE(RunUntil([&] { return PiecesLeft(left) < 5 || PiecesLeft(right) < 5; }, 1.0f));
    EXPECT_EQ(PiecesLeft(left), 4);
    EXPECT_EQ(PiecesLeft(right), 4);
    EXPECT_THAT(LooseDrops(), SizeIs(2));
    EXPECT_EQ(Vibrations(10), 2) << "one pulse per node struck";
}

TEST_F(PlayerSwingTest, TheToolStaysWhileASwingRunsAndAllToolsGoWhenNothingIsInReach) {
    PlayerRig rig = SpawnPlayer({0, 0, 0});
    rig.animator.attackDuration = 0.1f;
    NodeRig node = SpawnNode({0, 0, 1.5f}, PlayerWeaponType::Pickaxe, *stoneDrop, 5);
    ASSERT_TRUE(RunUntil([&] { return rig.animator.IsSwinging(); }, 2.0f));
    EXPECT_TRUE(Active(rig.pickaxe));

    Destroy(node.node.gameObject());  // gone in the wind-up: the swing still runs its course
    Frame();
    EXPECT_TRUE(Active(rig.pickaxe)) << "a running swing keeps the tool in hand";
    // These two waits bracket the end of the swing, which still runs after about 0.4 s and is over
    // by about 0.6 s. The wind-up is left at its default here, so changing that default shifts
    // both checks.
    RunFor(0.4f);
    EXPECT_TRUE(Active(rig.pickaxe)) << "until it has recovered";
    RunFor(0.2f);
    EXPECT_FALSE(Active(rig.pickaxe) || Active(rig.axe) || Active(rig.sword));
    EXPECT_EQ(Vibrations(10), 0) << "a node destroyed in the wind-up is not struck";
}

TEST_F(PlayerSwingTest, LooseDropsInThePickupRadiusAreClaimedOnePerFrameAndNotByTheDead) {
    PlayerRig rig = SpawnPlayer({0, 0, 0});  // pickup radius 1.5
    Frame();
    vault->SpawnLoot(std::vector<DropCount>{{wood, 4}}, {1.0f, 0, 0});
    vault->SpawnLoot(std::vector<DropCount>{{stone, 1}}, {4.0f, 0, 0});
    // A claimed drop stays in the scene while it flies in, but its collider is off, so enabled
    // colliders count the drops not yet claimed.
    auto claimable = [&] {
        int n = 0;
        for (const Drop* drop : LooseDrops())
            n += drop->gameObject().GetComponent<Collider>()->Enabled() ? 1 : 0;
        return n;
    };
    // Five drops lie loose, four wood and one stone. The counts after the frames are 4, 3, 2 and
    // 1, and the last one is the stone at 4.0 units, outside the radius of 1.5.
    for (int left = 4; left >= 1; --left) {
        Frame();
        EXPECT_EQ(claimable(), left) << "one claimed this frame";
    }
    RunFor(1.0f);
    EXPECT_EQ(rig.controller.Store().Count(wood), 4);
    EXPECT_FALSE(rig.controller.Store().Contains(stone)) << "beyond the pickup radius";

    rig.controller.AddDamage(100.0f);
    vault->SpawnLoot(std::vector<DropCount>{{crystal, 1}}, {0.5f, 0, 0});
    RunFor(1.0f);
    EXPECT_FALSE(rig.controller.Store().Contains(crystal)) << "the dead pick nothing up";
    // The crystal left lying at 0.5 units is picked up after the respawn, so being dead delays the
    // pickup and does not lose the drop.
    RunFor(2.5f);  // respawned
    EXPECT_EQ(rig.controller.Store().Count(crystal), 1);
}

}  // namespace
}  // namespace sf::test
