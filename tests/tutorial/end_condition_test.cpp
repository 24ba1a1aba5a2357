// The two end conditions: when they complete, what they leave behind, and where the resource arrow goes.
#include "tutorial_scene.h"

#include <gtest/gtest.h>

namespace sf::test {
namespace {

class EndConditionTest : public TutorialSceneTest {
protected:
    /// Counts completions of a condition.
    struct Completions {
        int count = 0;
        void Completed() { ++count; }
    };
    // Registers the address of the fixture's own member, so a test that wants a new count resets
    // that object in place.
    void Listen(TutorialEndCondition& condition) {
        condition.OnComplete.AddListener<&Completions::Completed>(&completions);
    }
    void Exhaust(Resource& node) {
        while (node.IsCanCollect()) node.SetCollected();
    }
    GameObject& Arrow() {
        GameObject& arrow = CreateObject("Arrow");
        arrow.SetActive(false);
        return arrow;
    }

    Completions completions;
};

TEST_F(EndConditionTest, AMoveCompletesInTheFirstPhysicsTickWithMovementAndShowsNoArrow) {
    SpawnPlayer({0.0f, 0.0f, 0.0f});
    GameObject& arrow = Arrow();
    Listen(*moved);
    RunFor(0.2f);
    // The baseline is taken before Track, so the later check holds whatever else listens to the
    // vault: the condition must take back exactly what it added.
    const size_t vaultListeners = vault->OnPlayerMove.ListenerCount();
    moved->Track(arrow.transform());
    RunFor(0.2f);
    EXPECT_EQ(completions.count, 0) << "standing still";

    Stick({1.0f, 0.0f});
    Frame();
    EXPECT_EQ(completions.count, 1);
    EXPECT_FALSE(arrow.ActiveSelf());
    EXPECT_EQ(vault->OnPlayerMove.ListenerCount(), vaultListeners) << "stopped itself";
    // The stick is still held, so the movement goes on while the count has to stay at 1.
    RunFor(0.2f);
    EXPECT_EQ(completions.count, 1) << "once per tracking";

    moved->Track(arrow.transform());
    Frame();
    EXPECT_EQ(completions.count, 2) << "tracked again after it completed";
}

TEST_F(EndConditionTest, ResourceCompletesAtTheCountHeldAtOnceAlsoInsideTrack) {
    struct Case {
        const char* what;
        int heldBefore;
        int completionsAfterTrack;
        int completionsAfterOneMore;
    };
    // The condition needs 2 wood. With 1 held, Track completes nothing and the next wood does.
    // With 2 or 3 held it completes inside Track, and the extra wood must not complete it again.
    for (const Case& c : {Case{"none held", 0, 0, 0}, Case{"one short", 1, 0, 1}, Case{"enough", 2, 1, 1},
                          Case{"more than enough", 3, 1, 1}}) {
        SCOPED_TRACE(c.what);
        vault->ResetPlayerSave();  // the last case's player saved what it carried
        PlayerRig player = SpawnPlayer({0.0f, 0.0f, 0.0f});
        SpawnNode({10.0f, 0.0f, 0.0f}, PlayerWeaponType::Axe, *woodDrop, 3);
        GameObject& arrow = Arrow();
        Frame();
        for (int i = 0; i < c.heldBefore; ++i) player.controller.AddToStore(wood);
        player.controller.AddToStore(stone);  // another kind never counts
        const size_t storeListeners = player.controller.OnChangeStore.ListenerCount();
        completions = {};
        Listen(*twoWood);

        twoWood->Track(arrow.transform());
        EXPECT_EQ(completions.count, c.completionsAfterTrack);
        player.controller.AddToStore(wood);
        EXPECT_EQ(completions.count, c.completionsAfterOneMore);
        RunFor(0.1f);
        // Only the first case is still tracking here, with 0 + 1 of 2 wood, so its arrow is on and
        // it has to be stopped by hand. The other three have completed and must have cleaned up by
        // themselves.
        if (completions.count == 1) {
            EXPECT_FALSE(arrow.ActiveSelf()) << "the routine was stopped with the tracking";
            EXPECT_EQ(twoWood->LastClosestResource(), nullptr);
            EXPECT_EQ(player.controller.OnChangeStore.ListenerCount(), storeListeners);
        } else {
            EXPECT_TRUE(arrow.ActiveSelf());
            twoWood->ForceStop();
        }
        // The cases share one twoWood and each calls Listen, so without this the next completion
        // would be counted more than once.
        twoWood->OnComplete.RemoveListener<&Completions::Completed>(&completions);
        // Clears the scene so the next case finds only its own player, node and arrow. The Frame
        // below lets the destruction take effect.
        Destroy(player.controller);
        for (Resource* node : FindObjectsOfType<Resource>()) Destroy(*node);
        Destroy(arrow);
        Frame();
    }
}

TEST_F(EndConditionTest, TheArrowBobsOverTheNearestHarvestableNodeOfTheKind) {
    SpawnPlayer({0.0f, 0.0f, 0.0f});
    // The distances from the player are 5 for the stone, 8 for near and 12 for far, so the right
    // choice needs both the kind and the distance.
    SpawnNode({-5.0f, 0.0f, 0.0f}, PlayerWeaponType::Pickaxe, *stoneDrop, 3);  // closest, wrong kind
    NodeRig far = SpawnNode({0.0f, 0.0f, 12.0f}, PlayerWeaponType::Axe, *woodDrop, 3);
    NodeRig near = SpawnNode({0.0f, 0.0f, -8.0f}, PlayerWeaponType::Axe, *woodDrop, 3);
    GameObject& arrow = Arrow();
    Frame();
    twoWood->Track(arrow.transform());
    EXPECT_TRUE(arrow.ActiveSelf());
    // Track switches the arrow on at once, but where it stands is checked only after a frame.
    Frame();
    EXPECT_EQ(twoWood->LastClosestResource(), &near.node);
    const Vec3 placed = arrow.transform().Position();
    EXPECT_NEAR(placed.x, 0.0f, 1e-4f);
    EXPECT_NEAR(placed.z, -8.0f, 1e-4f);
    const Bob bob = SampleBob(arrow);
    EXPECT_NEAR(bob.low, 4.0f, 0.05f);
    EXPECT_NEAR(bob.high, 6.0f, 0.05f);
    EXPECT_NEAR(bob.end, 4.0f, 0.1f) << "one cycle a second";

    Exhaust(near.node);
    Frame();
    EXPECT_EQ(twoWood->LastClosestResource(), &far.node) << "the near one has nothing left";
    EXPECT_NEAR(arrow.transform().Position().z, 12.0f, 1e-4f);
    const Bob farBob = SampleBob(arrow);
    EXPECT_NEAR(farBob.low, 4.0f, 0.05f) << "the old bob was killed";
    EXPECT_NEAR(farBob.high, 6.0f, 0.05f);
    twoWood->ForceStop();
    EXPECT_FALSE(arrow.ActiveSelf());
}

TEST_F(EndConditionTest, WithNothingToHarvestTheArrowIsOffAndComesBackOnlyOverAnotherNode) {
    SpawnPlayer({0.0f, 0.0f, 0.0f});
    NodeRig only = SpawnNode({8.0f, 0.0f, 0.0f}, PlayerWeaponType::Axe, *woodDrop, 2, 0.5f);
    GameObject& arrow = Arrow();
    Frame();
    twoWood->Track(arrow.transform());
    Frame();
    ASSERT_TRUE(arrow.ActiveSelf());

    Exhaust(only.node);
    Frame();
    EXPECT_FALSE(arrow.ActiveSelf());
    // Waits until the node can be harvested again; the further 0.1 s gives the condition frames in
    // which it could wrongly bring the arrow back.
    ASSERT_TRUE(RunUntil([&] { return only.node.IsCanCollect(); }, 2.0f));
    RunFor(0.1f);
    EXPECT_FALSE(arrow.ActiveSelf()) << "grown back, but the arrow was last placed over it";

    // At 6 units this node is closer than the old one at 8, so distance cannot be the reason it is
    // passed over.
    NodeRig later = SpawnNode({6.0f, 0.0f, 0.0f}, PlayerWeaponType::Axe, *woodDrop, 2);
    RunFor(0.1f);
    EXPECT_FALSE(arrow.ActiveSelf()) << "nodes switched on after Track are not watched";
    (void)later;
    twoWood->ForceStop();
}

TEST_F(EndConditionTest, NodesAtTheSameDistanceGoToTheOneFoundFirst) {
    SpawnPlayer({0.0f, 0.0f, 0.0f});
    // Both nodes are 6 units from the player, on opposite sides, so distance cannot decide between
    // them.
    NodeRig first = SpawnNode({6.0f, 0.0f, 0.0f}, PlayerWeaponType::Axe, *woodDrop, 2);
    SpawnNode({-6.0f, 0.0f, 0.0f}, PlayerWeaponType::Axe, *woodDrop, 2);
    GameObject& arrow = Arrow();
    Frame();
    twoWood->Track(arrow.transform());
    Frame();
    EXPECT_EQ(twoWood->LastClosestResource(), &first.node);
    twoWood->ForceStop();
}

}  // namespace
}  // namespace sf::test
