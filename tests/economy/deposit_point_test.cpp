// A deposit point's needs, canvas, completion and saved progress, across reloads of its scene.
#include "../game_fixture/game_scene.h"

#include "core/save_data_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace sf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// OnCompleteAction is handed this object's address, so each test removes the listener before its
// counter goes out of scope.
struct CompletionCounter {
    int heard = 0;
    void Completed() { ++heard; }
};

/// "Level 1" holds one point, "gate", needing 3 wood and 2 stone; each load builds it afresh.
class DepositPointTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        world().RegisterScene("Level 1", [this] {
            // An argument is evaluated before emplace destroys the old value. Without this reset
            // the previous load's rig would still be held while SpawnPoint builds the new one.
            gate.reset();
            gate.emplace(SpawnPoint("gate", {0, 0, 0}, {{wood, 3}, {stone, 2}}));
        });
    }
    /// Loads (or reloads) the level and runs its first frame; `beforeStart` runs between the two.
    void LoadLevel(const std::function<void()>& beforeStart = {}) {
        // A fatal assertion in a helper leaves only the helper, so after a failed load the calling
        // test still runs on with whatever gate holds.
        ASSERT_TRUE(world().LoadSceneNow("Level 1"));
        // The new point exists here but has not started. A listener added now hears a completion
        // that the start itself raises; one added after LoadLevel returns would miss it.
        if (beforeStart) beforeStart();
        Frame();
    }
    // Hands the items straight to the point, one call each, with no player or flying drop
    // involved. The need is checked at each arrival, so a test can stop one item short and then
    // add the last.
    void Deliver(const DropInfo* kind, int count) {
        for (int i = 0; i < count; ++i) gate->point.AddToStore(kind);
    }
    std::string Saved(std::string_view key) const { return settings.values.GetString(key); }

    // Empty until the first LoadLevel, because only the scene's builder fills it. Each reload
    // replaces the rig, so references taken from it must be fetched again.
    std::optional<PointRig<TakeDrop>> gate;
};

TEST_F(DepositPointTest, PartialProgressIsSavedAndComesBackWithTheSameRow) {
    // Store entries stand in the order the kinds first arrived, and each carries the drop's name
    // and its total count.
    const std::string kGateRecord = R"({"Elements":[{"Id":"gate","Store":[{"Count":3,"DropName":"Wood"},)"
                                    R"({"Count":1,"DropName":"Crystal"}]}]})";
    LoadLevel();
    // One row for each open need, in the order the needs were given: 3 wood, then 2 stone.
    EXPECT_THAT(RowTexts(gate->rows), ElementsAre("3", "2"));
    EXPECT_TRUE(gate->marker.ActiveSelf());

    Deliver(wood, 3);
    Deliver(crystal, 1);  // not needed: counted, saved, never shown
    // Read without a frame in between: wood is at 3 - 3 = 0 and its row is already gone, so an
    // arrival updates the rows at once.
    EXPECT_THAT(RowIcons(gate->rows), ElementsAre(stoneIcon));
    EXPECT_THAT(RowTexts(gate->rows), ElementsAre("2"));
    gate->point.SaveDropProgress();
    EXPECT_EQ(Saved(SaveDataManager::LEVEL_DROP_OBJECTS), kGateRecord);

    // The new point knows nothing of the old one, so what it shows now can only come from the
    // saved record.
    LoadLevel();
    EXPECT_THAT(RowIcons(gate->rows), ElementsAre(stoneIcon));
    EXPECT_THAT(RowTexts(gate->rows), ElementsAre("2"));
    EXPECT_EQ(gate->point.NeedDropCount(wood), 0);
    EXPECT_EQ(gate->point.NeedDropCount(stone), 2);
    EXPECT_FALSE(gate->point.IsPreComplete());
    // The count is the new point's own listener. A point that stayed subscribed after its unload
    // would make it 2 and be called after its end.
    EXPECT_EQ(vault->OnPlayerBaseChangeState.ListenerCount(), 1u)
        << "the unloaded point took its listener along";

    gate->point.SaveDropProgress();
    EXPECT_EQ(Saved(SaveDataManager::LEVEL_DROP_OBJECTS), kGateRecord) << "rewritten, not appended";
}

TEST_F(DepositPointTest, TheLastNeededArrivalCompletesThePointWhichCompletesAgainAtEveryStart) {
    LoadLevel();
    CompletionCounter completions;
    // Added after the first frame, so only completions caused by the deliveries below are counted.
    gate->point.OnCompleteAction.AddListener<&CompletionCounter::Completed>(&completions);
    Deliver(wood, 3);
    // Wood is met and stone stands at 1 of 2, so one open need is enough to hold the completion
    // back.
    Deliver(stone, 1);
    EXPECT_EQ(completions.heard, 0);
    Deliver(stone, 1);
    EXPECT_EQ(completions.heard, 1);
    EXPECT_TRUE(gate->point.IsPreComplete());
    // No save was asked for: completing the point writes its id to the bought list by itself.
    EXPECT_EQ(Saved(SaveDataManager::LEVEL_BUY_OBJECTS), R"({"Elements":["gate"]})");
    EXPECT_FALSE(gate->marker.ActiveSelf());
    EXPECT_FALSE(gate->rows.ActiveSelf());
    // The canvas is also refreshed every frame, so hiding it at completion is not enough; the
    // refresh must leave it hidden too.
    Frame();
    EXPECT_THAT(LiveChildren(gate->rows), IsEmpty());
    EXPECT_FALSE(gate->rows.ActiveSelf()) << "no canvas once every need is met";

    Deliver(wood, 1);  // the completion step runs again; the id is listed once
    EXPECT_EQ(completions.heard, 2);
    EXPECT_EQ(Saved(SaveDataManager::LEVEL_BUY_OBJECTS), R"({"Elements":["gate"]})");
    gate->point.OnCompleteAction.RemoveListener<&CompletionCounter::Completed>(&completions);

    CompletionCounter restored;
    // The counter is bound before the first frame because the restored completion happens within
    // that frame.
    LoadLevel([&] { gate->point.OnCompleteAction.AddListener<&CompletionCounter::Completed>(&restored); });
    EXPECT_EQ(restored.heard, 1) << "completed at start from the bought list";
    EXPECT_TRUE(gate->point.IsPreComplete());
    // The bought list stores the id without any counts, yet both needs must read as met after the
    // reload.
    EXPECT_EQ(gate->point.NeedDropCount(wood), 0);
    EXPECT_EQ(gate->point.NeedDropCount(stone), 0);
    EXPECT_FALSE(gate->marker.ActiveSelf());
    EXPECT_THAT(LiveChildren(gate->rows), IsEmpty());
    gate->point.OnCompleteAction.RemoveListener<&CompletionCounter::Completed>(&restored);
}

TEST_F(DepositPointTest, TheBoughtListWinsOverAStaleRecordOfTheSamePoint) {
    // Both entries are written before the load, since the point takes up its saved state when it
    // starts.
    settings.values.SetString(SaveDataManager::LEVEL_BUY_OBJECTS, R"({"Elements":["gate"]})");
    settings.values.SetString(SaveDataManager::LEVEL_DROP_OBJECTS,
                              R"({"Elements":[{"Id":"gate","Store":[{"Count":2,"DropName":"Wood"}]}]})");
    LoadLevel();
    EXPECT_TRUE(gate->point.IsPreComplete());
    EXPECT_EQ(gate->point.NeedDropCount(wood), 0) << "exactly the needs, the record's 2 wood not added";
    EXPECT_THAT(LiveChildren(gate->rows), IsEmpty());

    gate->point.SaveDropProgress();  // a met point writes nothing
    EXPECT_EQ(Saved(SaveDataManager::LEVEL_DROP_OBJECTS),
              R"({"Elements":[{"Id":"gate","Store":[{"Count":2,"DropName":"Wood"}]}]})");
}

// A record that meets the need: the last items were on their way when the app ended, or a content update
// lowered the need. The completion never ran in play, so it runs at start as an arrival would have run it.
TEST_F(DepositPointTest, ARestoredRecordThatMeetsTheNeedCompletesThePointAtStart) {
    // `complete` decides every expectation in the loop: completion call, marker, rows and bought
    // list must all agree with it.
    struct Case {
        const char* what;
        std::string record;
        bool complete;
    };
    const std::vector<Case> cases = {
        {"exactly the need", R"([{"Count":3,"DropName":"Wood"},{"Count":2,"DropName":"Stone"}])", true},
        {"more than the need", R"([{"Count":4,"DropName":"Wood"},{"Count":3,"DropName":"Stone"}])", true},
        {"one stone short", R"([{"Count":3,"DropName":"Wood"},{"Count":1,"DropName":"Stone"}])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one settings store. Without this the "gate" entry that the first case
        // adds to the bought list would complete the point in the third case too.
        settings.values.DeleteAll();
        // Wraps the case's store array into a full record for "gate". The unmet case stands last:
        // a met point writes nothing when saved, while an unmet one unloaded in the next round
        // could overwrite the record set here.
        settings.values.SetString(SaveDataManager::LEVEL_DROP_OBJECTS,
                                  R"({"Elements":[{"Id":"gate","Store":)" + c.record + "}]}");
        CompletionCounter completions;
        LoadLevel(
            [&] { gate->point.OnCompleteAction.AddListener<&CompletionCounter::Completed>(&completions); });
        EXPECT_EQ(gate->point.IsPreComplete(), c.complete);
        // One call for the whole record, not one for each stored item or kind, and a surplus such
        // as 4 of 3 wood adds none.
        EXPECT_EQ(completions.heard, c.complete ? 1 : 0);
        EXPECT_EQ(gate->marker.ActiveSelf(), !c.complete);
        EXPECT_EQ(LiveChildren(gate->rows).empty(), c.complete);
        // Completing at start also lists the id, so a later load finds the point in the bought
        // list.
        EXPECT_EQ(Saved(SaveDataManager::LEVEL_BUY_OBJECTS), c.complete ? R"({"Elements":["gate"]})" : "");
        gate->point.OnCompleteAction.RemoveListener<&CompletionCounter::Completed>(&completions);
    }
}

TEST_F(DepositPointTest, PauseAndTeardownSaveWhatHasArrived) {
    LoadLevel();
    Deliver(wood, 2);
    // Pausing alone must write the record; nothing here calls SaveDropProgress.
    world().SetPaused(true);
    EXPECT_EQ(Saved(SaveDataManager::LEVEL_DROP_OBJECTS),
              R"({"Elements":[{"Id":"gate","Store":[{"Count":2,"DropName":"Wood"}]}]})");
    world().SetPaused(false);
    Deliver(stone, 1);
    Destroy(gate->point.gameObject());
    // The destroyed object is torn down during this frame, and its save happens then. The rig's
    // references are not used afterwards.
    Frame();
    EXPECT_EQ(
        Saved(SaveDataManager::LEVEL_DROP_OBJECTS),
        R"({"Elements":[{"Id":"gate","Store":[{"Count":2,"DropName":"Wood"},{"Count":1,"DropName":"Stone"}]}]})");
}

TEST_F(DepositPointTest, ALockedPointHidesItsNeedsWhileTheHeadquartersIsLostButStillCountsWhatArrives) {
    LoadLevel();
    // The counterpart to "gate": the same kind of point with the lock switched off, so it must
    // stay open through the loss.
    PointRig<TakeDrop> open = SpawnPoint("open", {20, 0, 0}, {{wood, 2}},
                                         [](TakeDrop& p) { SetField(p, "isLockedOnLosePlayerBase", false); });
    // Set before the player is spawned, because the player takes its store from the settings at
    // its start.
    settings.values.SetString(SaveDataManager::PLAYER_STORE,
                              R"({"Elements":[{"Count":5,"DropName":"Wood"}]})");
    PlayerRig rig = SpawnPlayer({0, 0, 15});  // its start stands the headquarters up: it must come first
    Frame();
    Drop& inFlight = Instantiate(*woodDrop, Vec3(0, 0, 5), kIdentity);
    Frame();
    // The drop gets its target while the gate is still open. The loss that follows must not cancel
    // a flight already under way.
    inFlight.SetTarget(gate->point, true);

    vault->LosePlayerBase();
    EXPECT_FALSE(gate->point.CanAddDrop());
    EXPECT_FALSE(gate->marker.ActiveSelf());
    EXPECT_FALSE(gate->rows.ActiveSelf());
    EXPECT_TRUE(open.point.CanAddDrop());
    EXPECT_TRUE(open.marker.ActiveSelf());
    // The checks above read the state right after the loss; this frame shows that the regular
    // canvas refresh does not bring the rows back.
    Frame();
    EXPECT_FALSE(gate->rows.ActiveInHierarchy()) << "its rows stay hidden with their container";
    EXPECT_TRUE(open.rows.ActiveInHierarchy());
    EXPECT_THAT(RowTexts(open.rows), ElementsAre("2"));

    ASSERT_TRUE(RunUntil([&] { return LooseDrops().empty(); }, 2.0f));
    // The gate needed 3 wood and one arrived while it was locked, which leaves 2.
    EXPECT_EQ(gate->point.NeedDropCount(wood), 2) << "a copy already flying still arrives and counts";
    EXPECT_FALSE(gate->rows.ActiveSelf());

    rig.controller.transform().SetPosition({0, 0, 0});  // onto the pad
    // Gives the physics a few steps to notice the player on the pad. All 5 wood must still be in
    // the store afterwards.
    RunFor(0.2f);
    EXPECT_EQ(rig.controller.Store().Count(wood), 5) << "a locked point refuses the hand-over";
    EXPECT_FALSE(rig.controller.IsHandingOverTo(gate->point));

    vault->RecoveryPlayerBase();
    EXPECT_TRUE(gate->point.CanAddDrop());
    EXPECT_TRUE(gate->marker.ActiveSelf());
    // The texts are right before the canvas is visible again: 3 - 1 = 2 wood and the untouched 2
    // stone.
    EXPECT_THAT(RowTexts(gate->rows), ElementsAre("2", "2"));
    Frame();
    EXPECT_TRUE(gate->rows.ActiveSelf()) << "the canvas shows again with the next frame";
}

TEST_F(DepositPointTest, TheCanvasFacesTheWayTheCameraLooksAndGrowsWhileThePlayerIsNear) {
    Camera* camera = nullptr;
    // The camera is made before the first frame so that the canvas can already turn by it in that
    // frame.
    LoadLevel([&] { camera = &SpawnCamera(); });
    // The dot product of two unit vectors is 1 only when they point the same way. The canvas
    // copies the camera's direction and does not aim at its position.
    EXPECT_NEAR(glm::dot(gate->rows.transform().Parent()->Forward(), camera->transform().Forward()), 1.0f,
                1e-4f);
    Transform& canvas = gate->rows.transform();
    EXPECT_NEAR(canvas.LocalScale().x, 1.2f, 0.05f)
        << "away at the start: shrinks from 1.2 on the first frame";
    RunFor(0.32f);
    // Compared exactly: the shrinking must end on 1.0 itself and not merely close to it.
    EXPECT_EQ(canvas.LocalScale(), Vec3(1.0f));

    PlayerRig rig = SpawnPlayer({0, 0, 8});
    RunFor(0.1f);
    EXPECT_EQ(canvas.LocalScale(), Vec3(1.0f));
    // The player stands at z = 8 and the point at the origin, so pushing the stick to -1 walks
    // straight towards it.
    Stick({0, -1});
    ASSERT_TRUE(RunUntil([&] { return canvas.LocalScale().x > 1.0f; }, 2.0f));
    // The point is at the origin, so the player's distance from it is the length of its position.
    EXPECT_LT(glm::length(rig.controller.transform().Position()), 4.0f + 0.4f + 0.1f)
        << "within showCanvasRadius of the point";
    // Stops the player near the point so that the growth can run to its end.
    Stick({0, 0});
    RunFor(0.32f);
    EXPECT_NEAR(canvas.LocalScale().x, 1.2f, 1e-4f);
}

}  // namespace
}  // namespace sf::test
