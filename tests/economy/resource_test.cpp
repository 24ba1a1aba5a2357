// A resource node harvested by the player until it is exhausted, and grown back.
#include "../game_fixture/game_scene.h"

#include "platform/clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace sf::test {
namespace {

using ::testing::ElementsAre;

class ResourceTest : public GameSceneTest {
protected:
    // Lists which pieces are active in rig order, so a single comparison shows how many are gone
    // and from which end.
    static std::vector<bool> Pieces(const NodeRig& rig) {
        std::vector<bool> on;
        for (const GameObject* piece : rig.pieces) on.push_back(piece->ActiveSelf());
        return on;
    }
    // Asks the physics world and not the node, so it shows whether a search can still hit the
    // collider. The array limits the answer to four, enough for the single node in these tests.
    static int FoundNearby(Vec3 at) {
        std::array<Collider*, 4> found{};
        return Physics::OverlapSphere(at, 2.0f, found, LayerMask::FromNames({"Resource"}));
    }
};

TEST_F(ResourceTest, ThreeHitsTakeThePiecesFromTheLastDownYieldThreeDropsAndTheNodeGrowsBack) {
    PlayerRig rig = SpawnPlayer({0, 0, 0});  // a swing every ~0.5 s
    // Three hits exhaust this node, and it grows back after 2 seconds.
    NodeRig tree = SpawnNode({0, 0, 1.5f}, PlayerWeaponType::Axe, *woodDrop, 3, 2.0f);
    const Vec3 startScale = tree.node.transform().Children()[0]->LocalScale();
    Frame();
    EXPECT_THAT(Pieces(tree), ElementsAre(true, true, true));

    ASSERT_TRUE(RunUntil([&] { return !tree.pieces[2]->ActiveSelf(); }, 2.0f));
    EXPECT_THAT(Pieces(tree), ElementsAre(true, true, false));
    EXPECT_FALSE(tree.leaves.ActiveSelf()) << "the first hit already takes the leaves";
    ASSERT_TRUE(RunUntil([&] { return !tree.pieces[1]->ActiveSelf(); }, 2.0f));
    EXPECT_THAT(Pieces(tree), ElementsAre(true, false, false));
    EXPECT_TRUE(tree.collider.Enabled());
    ASSERT_TRUE(RunUntil([&] { return !tree.pieces[0]->ActiveSelf(); }, 2.0f));
    // Taken in the frame where the last piece goes, as the start of the regrowth time checked
    // below.
    const double exhaustedAt = Clock::Now();
    EXPECT_FALSE(tree.collider.Enabled());
    EXPECT_FALSE(tree.node.IsCanCollect());
    EXPECT_EQ(FoundNearby({0, 0, 0}), 0) << "an exhausted node is not found by the swing scan";

    // Shorter than the 2 second regrowth, yet long enough for about three swings, so a hit on the
    // exhausted node would raise the counts checked next.
    RunFor(1.5f);
    EXPECT_EQ(Vibrations(10), 3) << "no hit while exhausted";
    EXPECT_EQ(rig.controller.Store().Count(wood), 3) << "three hits, three drops, all collected";
    EXPECT_FALSE(tree.node.IsCanCollect());
    EXPECT_EQ(tree.node.transform().Children()[0]->LocalScale(), startScale)
        << "every shake ends at the start scale";

    ASSERT_TRUE(RunUntil([&] { return tree.node.IsCanCollect(); }, 1.0f));
    // The regrowth shows in the first frame at or after 2 seconds, so up to one frame late. The
    // range is written as its middle, 2 + kFrame / 2, with half a frame to either side and a
    // little for rounding.
    EXPECT_NEAR(Clock::Now() - exhaustedAt, 2.0 + kFrame / 2, kFrame / 2 + 1e-4)
        << "respawnTime after the third hit";
    EXPECT_THAT(Pieces(tree), ElementsAre(true, true, true));
    EXPECT_TRUE(tree.leaves.ActiveSelf());
    EXPECT_TRUE(tree.collider.Enabled());
    Frame();  // the collider is back in the world with the next physics step
    EXPECT_EQ(FoundNearby({0, 0, 0}), 1);
    ASSERT_TRUE(RunUntil([&] { return Vibrations(10) == 4; }, 2.0f)) << "and harvested again";
    RunFor(0.4f);
    EXPECT_EQ(tree.node.transform().Children()[0]->LocalScale(), startScale);
}

TEST_F(ResourceTest, HitsShakeByBounceSizeTheRegrowthByOneAndEveryShakeEndsAtTheStartScale) {
    NodeRig rock = SpawnNode({0, 0, 0}, PlayerWeaponType::Pickaxe, *stoneDrop, 2, 1.0f);
    SetField(rock.node, "bounceSize", 0.05f);
    Transform& bounce = *rock.node.transform().Children()[0];
    // An uneven scale, so a shake that ended at 1, 1, 1 instead of the node's own scale would be
    // noticed.
    bounce.SetLocalScale({1.0f, 2.0f, 1.0f});
    Frame();
    const Vec3 start = bounce.LocalScale();
    // Runs the frames and returns the greatest distance from the start scale seen on the way. Some
    // calls ignore the result and use it just to let time pass.
    auto widest = [&](float seconds) {
        float most = 0.0f;
        for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
            Frame();
            most = std::max(most, glm::length(bounce.LocalScale() - start));
        }
        return most;
    };

    rock.node.SetCollected();
    EXPECT_LE(widest(0.1f), 0.05f + 1e-4f);
    rock.node.SetCollected();  // a second hit while the first still shakes: two shakes at once
    EXPECT_FALSE(rock.node.IsCanCollect());
    widest(0.4f);
    // A second shake that took the scale at its own beginning as the one to restore would leave
    // the node distorted here.
    EXPECT_EQ(bounce.LocalScale(), start) << "each shake restores the start scale when it ends";

    ASSERT_TRUE(RunUntil([&] { return rock.node.IsCanCollect(); }, 1.0f));
    // Hits stay within 0.05 here, so a distance above 0.5 can't come from a shake sized by
    // bounceSize.
    EXPECT_GT(widest(0.3f), 0.5f) << "the regrowth shakes with strength 1, whatever bounceSize is";
    widest(0.1f);
    EXPECT_EQ(bounce.LocalScale(), start);
    EXPECT_FALSE(rock.node.IsPreComplete()) << "a node never counts as a finished tutorial job";
}

TEST_F(ResourceTest, AHarvestHitOnANodeWithNothingLeftIsABugThatStopsDebugBuilds) {
    NodeRig rock = SpawnNode({0, 0, 0}, PlayerWeaponType::Pickaxe, *stoneDrop, 1, 5.0f);
    Frame();
    rock.node.SetCollected();
    // Makes sure the single hit used the node up, so it is the second hit that triggers the
    // assertion.
    ASSERT_FALSE(rock.node.IsCanCollect());
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are compiled out in release builds";
#else
    // gtest runs the statement in a child process, so the abort ends that process and not the test
    // run, and matches the text against its error output.
    EXPECT_DEATH(rock.node.SetCollected(), "a harvest hit on a node with nothing left to give");
#endif
}

}  // namespace
}  // namespace sf::test
