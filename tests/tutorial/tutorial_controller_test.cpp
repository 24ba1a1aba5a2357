// The step machine: texts, arrows, targets and conditions, the detour to the recovery point, the win, and
// the registrations it takes back when its scene goes.
#include "tutorial_scene.h"

#include "economy/resource.h"

#include <gtest/gtest.h>

namespace sf::test {
namespace {

// Runs the step machine in small spawned scenes and reads back what a player would see: the text
// line, the hovering arrow and the navigation arrow, plus the step index and the listener counts.
// A test spawns its targets, passes a list of steps to SpawnTutorial, then drives it with frames,
// the stick, store changes or calls on the vault. The conditions `moved` and `twoWood` and the
// vault are shared between tutorials, so a registration left on them would reach a later one; that
// is why listener counts are checked beside the visible state. Many checks follow an act with no
// frame between, which pins the reaction to the same call.
class TutorialControllerTest : public TutorialSceneTest {
protected:
    // Either pointer may be null. With both null the step is text only and passes at once; with
    // both set, whichever completes first ends it.
    static TutorialStep Step(std::string text, TutorialEndCondition* condition, TutorialCallback* callback) {
        TutorialStep step;
        step.Text = std::move(text);
        step.EndCondition = condition;
        step.Callback = callback;
        return step;
    }
    // Puts the drops straight into the point one by one, without the player carrying them: a need
    // of {stone, 2}, {wood, 1} becomes three AddToStore calls.
    static void Fill(TakeDrop& point) {
        for (const DropCount& need : point.NeedDrops())
            for (int i = 0; i < need.Count; ++i) point.AddToStore(need.Drop);
    }
    // The hovering arrow comes first, the navigation arrow second, so "on off" means that only the
    // hovering one is active. One string lets a failed check show both.
    static std::string Arrows(const TutorialRig& rig) {
        return std::string(rig.arrow.ActiveSelf() ? "on" : "off") + " " +
               (rig.navigation.ActiveSelf() ? "on" : "off");
    }
    /// The arrow's offset from `callback`'s tutorial place; within a frame of placing, the bob has moved it
    /// up by at most 0.08.
    static Vec3 ArrowOffset(const TutorialRig& rig, const TutorialCallback& callback) {
        // A callback without a tutorial place of its own is measured from its own transform.
        const Transform* place = callback.TutorialPlace();
        return rig.arrow.transform().Position() - (place ? *place : callback.transform()).Position();
    }
};

// Of the four steps only "Move" and "Deliver" wait for anything. The index goes from 0 to 1 on the
// first frame, then from 1 straight to 3 on a single move, because step 2 is already complete.
TEST_F(TutorialControllerTest, StepsRunInOrderSkippingTextOnlyAndPreCompletedOnes) {
    PlayerRig player = SpawnPlayer({0.0f, 0.0f, 0.0f});
    PointRig<TakeDrop> done = SpawnPoint("done", {-10.0f, 0.0f, 0.0f}, {{wood, 1}});
    PointRig<TakeDrop> deliver = SpawnPoint("deliver", {10.0f, 0.0f, 0.0f}, {{wood, 1}});
    Frame();
    // Filled before the tutorial exists, so the controller gets no completion event for this point
    // and has to ask IsPreComplete.
    Fill(done.point);
    ASSERT_TRUE(done.point.IsPreComplete());
    TutorialRig rig =
        SpawnTutorial({Step("Welcome!", nullptr, nullptr), Step("Move", moved, nullptr),
                       Step("Already done", nullptr, &done.point), Step("Deliver", nullptr, &deliver.point)});
    // No frame has run since the spawn, so the controller has not yet switched the arrows off for
    // the move step.
    EXPECT_EQ(Arrows(rig), "on on") << "as authored";
    Frame();
    EXPECT_EQ(rig.controller.CurrentStepIndex(), 1) << "the text-only step passed at once";
    EXPECT_EQ(rig.text.text, "Move");
    EXPECT_EQ(Arrows(rig), "off off") << "a move step shows no arrow";

    Stick({1.0f, 0.0f});
    Frame();
    Stick({0.0f, 0.0f});
    EXPECT_EQ(rig.controller.CurrentStepIndex(), 3) << "the completed point passed within the same call";
    EXPECT_EQ(rig.text.text, "Deliver");
    EXPECT_TRUE(rig.arrow.ActiveSelf());
    // A step that was skipped must leave no listener on its target.
    EXPECT_EQ(done.point.OnCompleteAction.ListenerCount(), 0u);
    Frame();
    EXPECT_TRUE(rig.navigation.ActiveSelf());

    // No frame follows before the checks: the last drop completes the point, and its listener
    // clears the text and both arrows inside that call.
    Fill(deliver.point);
    EXPECT_EQ(rig.controller.CurrentStepIndex(), 3) << "stays on the last step";
    EXPECT_EQ(rig.text.text, "");
    EXPECT_EQ(Arrows(rig), "off off");
    EXPECT_EQ(deliver.point.OnCompleteAction.ListenerCount(), 0u);
    // Further frames must not switch the arrows on again after the last step has ended.
    RunFor(0.2f);
    EXPECT_EQ(Arrows(rig), "off off");
    (void)player;
}

TEST_F(TutorialControllerTest, TheArrowBobsSixUnitsOverTheTargetAndTheNavigationArrowTurnsFlatTowardIt) {
    SpawnPlayer({0.0f, 0.0f, 0.0f});
    // The target is 10 units from the player (a 6-8-10 triangle), so the flat direction expected
    // below is 6/10 = 0.6 on x and 8/10 = 0.8 on z.
    NodeRig target = SpawnTarget({6.0f, 0.0f, 8.0f});
    TutorialRig rig = SpawnTutorial({Step("Chop the tree", nullptr, &target.node)});
    Frame();
    const Vec3 offset = ArrowOffset(rig, target.node);
    EXPECT_NEAR(offset.x, 0.0f, 1e-4f);
    EXPECT_NEAR(offset.y, 6.0f, 0.1f);
    EXPECT_NEAR(offset.z, 0.0f, 1e-4f);
    // Heights are measured from the tutorial place, not from the node's own transform. It is
    // dereferenced unchecked, so the target needs a place here, unlike in ArrowOffset.
    const float place = target.node.TutorialPlace()->Position().y;
    const Bob bob = SampleBob(rig.arrow);
    EXPECT_NEAR(bob.low - place, 6.0f, 0.05f);
    EXPECT_NEAR(bob.high - place, 8.0f, 0.05f);
    EXPECT_NEAR(bob.end - place, 6.0f, 0.1f) << "one cycle a second";

    const Vec3 forward = rig.navigation.transform().Forward();
    EXPECT_NEAR(forward.y, 0.0f, 1e-4f) << "turns about the vertical axis only";
    EXPECT_NEAR(forward.x, 0.6f, 1e-3f);
    EXPECT_NEAR(forward.z, 0.8f, 1e-3f);
}

TEST_F(TutorialControllerTest, ATargetDestroyedBeforeItsStepCountsAsNone) {
    SpawnPlayer({0.0f, 0.0f, 0.0f});
    NodeRig gone = SpawnTarget({8.0f, 0.0f, 0.0f});
    NodeRig next = SpawnTarget({-8.0f, 0.0f, 0.0f});
    TutorialRig rig = SpawnTutorial({Step("Move", moved, nullptr), Step("Chop it", nullptr, &gone.node),
                                     Step("Chop this one", nullptr, &next.node)});
    Frame();
    // The node still exists when the move ends step 0, so the controller has to notice that it is
    // marked for destruction. It then passes over step 1 and goes from 0 to 2 in one go.
    Destroy(gone.node);
    Stick({1.0f, 0.0f});
    Frame();  // the move completes in this frame, before the node's destruction takes effect
    EXPECT_EQ(rig.controller.CurrentStepIndex(), 2);
    EXPECT_EQ(rig.text.text, "Chop this one");
    EXPECT_NEAR(ArrowOffset(rig, next.node).y, 6.0f, 0.1f);
}

TEST_F(TutorialControllerTest, AStepWithConditionAndTargetEndsByEitherAndLeavesNothingBehind) {
    PlayerRig player = SpawnPlayer({0.0f, 0.0f, 0.0f});
    // Gives the wood condition a node to lead the arrow to. It lies at x = 0, away from both step
    // targets, so an arrow moved by the wrong step shows up in the x offset.
    SpawnNode({0.0f, 0.0f, 9.0f}, PlayerWeaponType::Axe, *woodDrop, 3);
    PointRig<TakeDrop> point = SpawnPoint("point", {10.0f, 0.0f, 0.0f}, {{stone, 1}});
    NodeRig last = SpawnTarget({-8.0f, 0.0f, 0.0f});
    Frame();
    // A baseline, not zero, because other listeners may already be on the store; the checks below
    // count relative to it.
    const size_t storeListeners = player.controller.OnChangeStore.ListenerCount();

    // Ended by the target: the condition stops too, so it no longer moves the arrow during later steps.
    TutorialRig rig =
        SpawnTutorial({Step("Wood or stone", twoWood, &point.point), Step("Last", nullptr, &last.node)});
    Frame();
    EXPECT_EQ(player.controller.OnChangeStore.ListenerCount(), storeListeners + 1);
    Fill(point.point);
    EXPECT_EQ(rig.text.text, "Last");
    EXPECT_EQ(player.controller.OnChangeStore.ListenerCount(), storeListeners);
    EXPECT_EQ(twoWood->OnComplete.ListenerCount(), 0u);
    RunFor(0.2f);
    // The last target is at x = -8. A condition still running would pull the arrow to the wood
    // node at x = 0, which would read as an offset of 8.
    EXPECT_NEAR(ArrowOffset(rig, last.node).x, 0.0f, 1e-4f) << "the arrow stays over the new target";
    // The first controller goes before the second tutorial is spawned, since both use the same
    // `twoWood` condition.
    Destroy(rig.controller);
    Frame();

    // Ended by the condition inside Track: the target of the finished step is not registered afterwards.
    player.controller.AddToStore(wood);
    // Both pieces are held before the tutorial starts, so the condition is met as soon as tracking
    // begins, while the controller is still starting step 0.
    player.controller.AddToStore(wood);
    PointRig<TakeDrop> other = SpawnPoint("other", {10.0f, 0.0f, 5.0f}, {{stone, 1}});
    TutorialRig again =
        SpawnTutorial({Step("Wood or stone", twoWood, &other.point), Step("Last", nullptr, &last.node)});
    Frame();
    EXPECT_EQ(again.controller.CurrentStepIndex(), 1);
    EXPECT_EQ(again.text.text, "Last");
    EXPECT_EQ(other.point.OnCompleteAction.ListenerCount(), 0u);
    EXPECT_NEAR(ArrowOffset(again, last.node).x, 0.0f, 1e-4f)
        << "not moved back over the finished step's target";
    Fill(other.point);
    EXPECT_EQ(again.controller.CurrentStepIndex(), 1) << "a finished step's target completes nothing";
    // The text is the telling check. Completing the last step leaves the index at 1 anyway but
    // clears the line, so a stray completion would show only here.
    EXPECT_EQ(again.text.text, "Last");
}

TEST_F(TutorialControllerTest, ALostHeadquartersPointsAtTheRecoveryPointThenTheStepComesBack) {
    PlayerRig player = SpawnPlayer({0.0f, 0.0f, 0.0f});
    // The rebuild needs stone and this scene has only a wood node, so while the headquarters is
    // lost the arrow has no source to lead to and goes straight to the recovery point.
    PointRig<TakeDrop> recovery = SpawnPoint("recovery", {-10.0f, 0.0f, 0.0f}, {{stone, 1}}, [](TakeDrop& p) {
        SetField(p, "isLockedOnLosePlayerBase", false);
    });
    // Unlocked like the recovery point, because the timeline also fills this one while the
    // headquarters is lost.
    PointRig<TakeDrop> first = SpawnPoint("first", {10.0f, 0.0f, 0.0f}, {{wood, 1}}, [](TakeDrop& p) {
        SetField(p, "isLockedOnLosePlayerBase", false);
    });
    NodeRig second = SpawnTarget({0.0f, 0.0f, 10.0f});
    SpawnNode({0.0f, 0.0f, -9.0f}, PlayerWeaponType::Axe, *woodDrop, 3);
    TutorialRig rig =
        SpawnTutorial({Step("Gather wood", twoWood, nullptr), Step("Deliver", nullptr, &first.point),
                       Step("Chop", nullptr, &second.node)},
                      &recovery.point);
    Frame();
    Frame();
    ASSERT_EQ(rig.text.text, "Gather wood");
    const Vec3 overNode = rig.arrow.transform().Position();
    EXPECT_NEAR(overNode.z, -9.0f, 1e-4f);

    // One row of the timeline: an act, then the text, index and arrow place expected right after
    // it. Rows build on the state left by the earlier ones, so their order matters.
    struct Happening {
        const char* what;
        std::function<void()> act;
        const char* text;
        int index;
        const char* arrowOver;  // "recovery", "first", "second", "node" or "off"
    };
    // Names what the arrow is over by x and z only, since its height bobs. "elsewhere" is expected
    // by no row and marks a misplaced arrow in a failure.
    auto over = [&]() -> std::string {
        if (!rig.arrow.ActiveSelf()) return "off";
        const Vec3 at = rig.arrow.transform().Position();
        auto near = [&](const Transform& t) {
            return std::abs(at.x - t.Position().x) < 1e-3f && std::abs(at.z - t.Position().z) < 1e-3f;
        };
        if (near(recovery.point.transform())) return "recovery";
        if (near(first.point.transform())) return "first";
        if (near(second.node.transform())) return "second";
        if (std::abs(at.z + 9.0f) < 1e-3f) return "node";
        return "elsewhere";
    };
    const std::vector<Happening> timeline = {
        {"lost", [&] { vault->LosePlayerBase(); }, "", 0, "recovery"},
        {"wood held while lost",
         [&] {
             // The condition is stopped while the headquarters is lost, so this wood ends nothing
             // yet. When the headquarters stands again, step 0 restarts, finds the wood held and
             // passes at once, which is why that row expects index 1.
             player.controller.AddToStore(wood);
             player.controller.AddToStore(wood);
         },
         "", 0, "recovery"},
        {"frames while lost", [&] { RunFor(0.2f); }, "", 0, "recovery"},
        {"recovery point filled", [&] { Fill(recovery.point); }, "", 0, "off"},
        {"headquarters stands", [&] { vault->RecoveryPlayerBase(); }, "Deliver", 1, "first"},
        {"lost again", [&] { vault->LosePlayerBase(); }, "", 1, "recovery"},
        // The step is down while the headquarters is lost; it finds its target done when it starts again.
        {"the step's target done while lost", [&] { Fill(first.point); }, "", 1, "recovery"},
        {"stands again without the point", [&] { vault->RecoveryPlayerBase(); }, "Chop", 2, "second"},
    };
    for (const Happening& e : timeline) {
        // No frame runs between the act and the checks, so the controller has to answer the
        // vault's state change within the call.
        e.act();
        EXPECT_EQ(rig.text.text, e.text) << e.what;
        EXPECT_EQ(rig.controller.CurrentStepIndex(), e.index) << e.what;
        EXPECT_EQ(over(), e.arrowOver) << e.what;
    }
    EXPECT_EQ(recovery.point.OnCompleteAction.ListenerCount(), 0u);
    EXPECT_EQ(first.point.OnCompleteAction.ListenerCount(), 0u);
    EXPECT_EQ(second.node.OnCompleteAction.ListenerCount(), 1u) << "registered once after two restarts";
}

// While the headquarters is lost the arrow leads to the nearest node of a kind the rebuild still needs beyond
// what the player carries (a crystal node nearer still is not needed), on as nodes run out and items are
// gathered, and to the recovery point once the player carries it all and while it is on its way there.
TEST_F(TutorialControllerTest, WhileLostTheArrowLeadsToWhatTheRebuildStillNeedsThenToTheRecoveryPoint) {
    PlayerRig player = SpawnPlayer({0.0f, 0.0f, 0.0f});
    PointRig<TakeDrop> recovery =
        SpawnPoint("recovery", {-10.0f, 0.0f, 0.0f}, {{stone, 2}, {wood, 1}},
                   [](TakeDrop& p) { SetField(p, "isLockedOnLosePlayerBase", false); });
    NodeRig target = SpawnTarget({0.0f, 0.0f, 20.0f});
    // Distances from the player: crystal 3.5, near stone 4, wood 6, far stone 7. The rebuild needs
    // 2 stone and 1 wood, so the crystal is passed over, and the wood comes before the far stone
    // once the near stone has run out.
    NodeRig crystalNode = SpawnNode({0.0f, 0.0f, 3.5f}, PlayerWeaponType::Pickaxe, *crystalDrop, 3);
    NodeRig nearStone = SpawnNode({0.0f, 0.0f, 4.0f}, PlayerWeaponType::Pickaxe, *stoneDrop, 1);
    NodeRig woodNode = SpawnNode({6.0f, 0.0f, 0.0f}, PlayerWeaponType::Axe, *woodDrop, 3);
    NodeRig farStone = SpawnNode({0.0f, 0.0f, -7.0f}, PlayerWeaponType::Pickaxe, *stoneDrop, 3);
    TutorialRig rig = SpawnTutorial({Step("Chop", nullptr, &target.node)}, &recovery.point);
    Frame();
    Frame();
    ASSERT_EQ(rig.text.text, "Chop");

    auto over = [&]() -> std::string {
        if (!rig.arrow.ActiveSelf()) return "off";
        const Vec3 at = rig.arrow.transform().Position();
        const std::pair<const char*, const Component*> places[] = {
            {"recovery", &recovery.point},   {"target", &target.node}, {"crystal", &crystalNode.node},
            {"near stone", &nearStone.node}, {"wood", &woodNode.node}, {"far stone", &farStone.node}};
        // The places differ in x or z by at least 0.5, far more than the tolerance, so at most one
        // of them can match.
        for (const auto& [name, place] : places) {
            const Vec3 p = place->transform().Position();
            if (std::abs(at.x - p.x) < 1e-3f && std::abs(at.z - p.z) < 1e-3f) return name;
        }
        return "elsewhere";
    };
    const struct {
        const char* what;
        std::function<void()> act;
        const char* arrowOver;
    } timeline[] = {
        {"lost", [&] { vault->LosePlayerBase(); }, "near stone"},
        {"the near stone runs out", [&] { nearStone.node.SetCollected(); }, "wood"},
        {"the wood is carried", [&] { player.controller.AddToStore(wood); }, "far stone"},
        {"one stone carried", [&] { player.controller.AddToStore(stone); }, "far stone"},
        {"all of it carried", [&] { player.controller.AddToStore(stone); }, "recovery"},
        {"handed over, on its way",
         [&] {
             DropStore sent;
             sent.Add(stone, 2);
             sent.Add(wood, 1);
             player.controller.RemoveFromStore(stone, 2);
             player.controller.RemoveFromStore(wood, 1);
             // The player now carries nothing and the point has received nothing. Only these
             // expected drops cover the need; without them the arrow would turn back to the wood
             // node.
             recovery.point.ExpectDrops(sent);
         },
         "recovery"},
        {"arrived: rebuilt",
         [&] {
             Fill(recovery.point);
             // Filling the point does not restore the headquarters in this scene; this call does,
             // and the step returns with it.
             vault->RecoveryPlayerBase();
         },
         "target"},
    };
    for (const auto& e : timeline) {
        e.act();
        // Unlike the timeline of the previous test, a frame runs before the arrow is read.
        Frame();
        EXPECT_EQ(over(), e.arrowOver) << e.what;
        // Comparing two booleans checks both directions: the text must be empty in the rows where
        // the arrow is not over the target, and filled in the last one.
        EXPECT_TRUE(rig.text.text.empty() == (std::string(e.arrowOver) != "target")) << e.what;
    }
}

TEST_F(TutorialControllerTest, ALevelStartedWithTheHeadquartersLostStartsItsFirstStepWhenItStands) {
    SpawnPlayer({0.0f, 0.0f, 0.0f});
    PointRig<TakeDrop> recovery = SpawnPoint("recovery", {-10.0f, 0.0f, 0.0f}, {{stone, 1}});
    NodeRig target = SpawnTarget({8.0f, 0.0f, 0.0f});
    Frame();
    // Lost before the controller exists, so no state change reaches it; it has to read the vault's
    // state when it starts.
    vault->LosePlayerBase();
    TutorialRig rig = SpawnTutorial({Step("Chop", nullptr, &target.node)}, &recovery.point);
    Frame();
    EXPECT_EQ(rig.text.text, "");
    EXPECT_NEAR(ArrowOffset(rig, recovery.point).y, 6.0f, 0.1f);
    // The step has not begun, so its target holds no registration yet.
    EXPECT_EQ(target.node.OnCompleteAction.ListenerCount(), 0u);
    vault->RecoveryPlayerBase();
    EXPECT_EQ(rig.text.text, "Chop");
    EXPECT_NEAR(ArrowOffset(rig, target.node).y, 6.0f, 0.1f);
}

TEST_F(TutorialControllerTest, AnEmptyTutorialStartsNothing) {
    SpawnPlayer({0.0f, 0.0f, 0.0f});
    TutorialRig rig = SpawnTutorial({});
    Frame();
    EXPECT_EQ(rig.text.text, "authored");
    EXPECT_EQ(Arrows(rig), "off off");
    // With no steps in the list, this event must not make the controller begin or restart one.
    vault->RecoveryPlayerBase();
    Frame();
    EXPECT_EQ(rig.text.text, "authored");
    EXPECT_EQ(Arrows(rig), "off off");
}

TEST_F(TutorialControllerTest, AWinSwitchesTheGuidanceOffForGood) {
    PlayerRig player = SpawnPlayer({0.0f, 0.0f, 0.0f});
    // Gives the gathering step a node to point at, so that both arrows are on before the win and
    // switching them off can be seen.
    SpawnNode({0.0f, 0.0f, 9.0f}, PlayerWeaponType::Axe, *woodDrop, 3);
    const size_t storeListeners = player.controller.OnChangeStore.ListenerCount();
    TutorialRig rig = SpawnTutorial({Step("Gather wood", twoWood, nullptr), Step("Next", moved, nullptr)});
    RunFor(0.1f);
    ASSERT_EQ(Arrows(rig), "on on");

    vault->PlayerWin(10, 0);
    EXPECT_EQ(rig.text.text, "");
    EXPECT_EQ(Arrows(rig), "off off");
    EXPECT_EQ(player.controller.OnChangeStore.ListenerCount(), storeListeners) << "the condition was stopped";
    // Two wood would end step 0 if its condition still listened, and the recovery call below must
    // not restart the step. An index still at 0 with no text shows that the win outlasts both.
    player.controller.AddToStore(wood);
    player.controller.AddToStore(wood);
    vault->RecoveryPlayerBase();
    RunFor(0.2f);
    EXPECT_EQ(rig.controller.CurrentStepIndex(), 0);
    EXPECT_EQ(rig.text.text, "");
    EXPECT_EQ(Arrows(rig), "off off");
}

TEST_F(TutorialControllerTest, ReloadingTheSceneLeavesNoRegistrationOnTheSharedAssets) {
    // Counts taken before any scene is loaded. The vault outlives the scenes, so these are the
    // values to return to once the tutorial's scene is gone.
    const size_t moveListeners = vault->OnPlayerMove.ListenerCount();
    const size_t winListeners = vault->OnPlayerWin.ListenerCount();
    const size_t stateListeners = vault->OnPlayerBaseChangeState.ListenerCount();
    // Set again by the scene function on each load. After "Empty" is loaded it points at a
    // destroyed controller and must not be read until "Level 1" is back.
    TutorialController* controller = nullptr;
    world().RegisterScene("Level 1", [&] {
        SpawnPlayer({0.0f, 0.0f, 0.0f});
        SpawnNode({0.0f, 0.0f, 9.0f}, PlayerWeaponType::Axe, *woodDrop, 3);
        controller = &SpawnTutorial({Step("Move", moved, nullptr), Step("Gather wood", twoWood, nullptr),
                                     Step("Done", nullptr, nullptr)})
                          .controller;
    });
    world().RegisterScene("Empty", [] {});

    // The second pass loads the scene over itself. A count of 1 instead of 2 shows that the old
    // controller took its registration back.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(world().LoadSceneNow("Level 1"));
        Frame();
        EXPECT_EQ(moved->OnComplete.ListenerCount(), 1u);
        EXPECT_EQ(vault->OnPlayerMove.ListenerCount(), moveListeners + 1);
    }
    // Left while the resource step is tracked, too.
    Stick({1.0f, 0.0f});
    Frame();
    Stick({0.0f, 0.0f});
    // The scene is now left in its second step, so the teardown has to undo the tracking of
    // `twoWood` as well as the controller's own vault listeners.
    ASSERT_EQ(controller->CurrentStepIndex(), 1);
    EXPECT_EQ(twoWood->OnComplete.ListenerCount(), 1u);

    ASSERT_TRUE(world().LoadSceneNow("Empty"));
    EXPECT_EQ(moved->OnComplete.ListenerCount(), 0u);
    EXPECT_EQ(twoWood->OnComplete.ListenerCount(), 0u);
    EXPECT_EQ(vault->OnPlayerMove.ListenerCount(), moveListeners);
    EXPECT_EQ(vault->OnPlayerWin.ListenerCount(), winListeners);
    EXPECT_EQ(vault->OnPlayerBaseChangeState.ListenerCount(), stateListeners);
    vault->PlayerMove();  // reaches no destroyed controller
    vault->RecoveryPlayerBase();
    RunFor(0.1f);

    // Loads once more after the teardown, to show that the shared conditions still work for a new
    // controller and that no old listener adds a second advance.
    ASSERT_TRUE(world().LoadSceneNow("Level 1"));
    Frame();
    Stick({1.0f, 0.0f});
    Frame();
    EXPECT_EQ(controller->CurrentStepIndex(), 1) << "one move advances the new scene's tutorial by one step";
}

}  // namespace
}  // namespace sf::test
