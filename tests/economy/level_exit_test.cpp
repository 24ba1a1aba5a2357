// The two deposit points that change the level: the exit portal (and the win through it) and the location
// unlock.
#include "../game_fixture/game_scene.h"

#include "core/save_data_manager.h"
#include "economy/open_location_trigger.h"
#include "economy/portal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sf::test {
namespace {

using ::testing::ElementsAre;

// Unlike the deposit point tests, these spawn their points straight into the world, and the first
// Frame() is what starts them. Saved state therefore has to be in the settings before that frame.
class LevelExitTest : public GameSceneTest {
protected:
    /// The portal `id` at `at` needing `needs`, with one object shown while it is active (`glow`).
    PointRig<Portal> SpawnPortal(const std::string& id, Vec3 at, std::vector<DropCount> needs,
                                 GameObject*& glow) {
        // The callback sets the portal up before it starts and hands the created object back
        // through `glow`. The object must be listed by then, because the portal already switches
        // it off or on at its start.
        return SpawnPoint<Portal>(id, at, std::move(needs), [&](Portal& portal) {
            glow = &CreateObject("Glow", &portal.transform());
            SetField(portal, "portalActiveObjects", std::vector<Ref<GameObject>>{glow});
        });
    }
    // The pointers lead into the recorder's own list, so the tests read them at once and call this
    // again after further frames.
    std::vector<const RecordingEventAnalytics::Call*> Finishes() const {
        std::vector<const RecordingEventAnalytics::Call*> found;
        for (const auto& call : events.calls)
            if (call.name == "level_finish") found.push_back(&call);
        return found;
    }
};

TEST_F(LevelExitTest, WalkingIntoTheUnfilledPortalHandsOverAndWalkingIntoItOnceActiveWins) {
    // The win reports this level number and then stores the next one, so 7 must appear in the
    // event and 8 in the settings.
    settings.values.SetInt(SaveDataManager::LAST_LEVEL, 7);
    settings.values.SetString(SaveDataManager::PLAYER_STORE,
                              R"({"Elements":[{"Count":2,"DropName":"Wood"}]})");
    GameObject* glow = nullptr;
    // The portal needs exactly the 2 wood the player carries, so one hand-over fills it.
    PointRig<Portal> exit = SpawnPortal("exit", {0, 0, 4}, {{wood, 2}}, glow);
    // A short recovery delay lets each of the deaths below be over within 0.6 s.
    PlayerRig rig =
        SpawnPlayer({0, 0, 0}, [](PlayerMoveController& p) { SetField(p, "playerRecoveryDelay", 0.5f); });
    PlayerMoveController& player = rig.controller;
    Frame();
    EXPECT_FALSE(exit.point.IsActive());
    EXPECT_FALSE(glow->ActiveSelf());

    Stick({0, 1});
    ASSERT_TRUE(RunUntil([&] { return player.IsHandingOverTo(exit.point); }, 2.0f));
    // The player stays inside the portal while the wood is handed over. The activation then
    // happens around it, without a new entry.
    Stick({0, 0});
    EXPECT_EQ(SaveDataManager::LastLevel(), 7) << "an inactive portal does not win";
    EXPECT_TRUE(Finishes().empty());
    EXPECT_TRUE(player.IsCanMove());

    ASSERT_TRUE(RunUntil([&] { return exit.point.IsActive(); }, 2.0f));
    EXPECT_TRUE(glow->ActiveSelf());
    // Opening the portal in play gives one haptic pulse. The total must still be 1 after the win,
    // which gives none of its own.
    EXPECT_EQ(HapticCalls(RecordingHaptics::Kind::Nope), 1);
    RunFor(0.5f);
    EXPECT_TRUE(player.IsCanMove()) << "standing in it is no new entry";

    Stick({0, -1});
    RunFor(1.0f);  // out again
    Stick({0, 0});
    // Each blow takes all 100 health, and 0.6 s outlasts the 0.5 s recovery delay. The two deaths
    // must show up as "death" in the event.
    for (int death = 0; death < 2; ++death) {
        player.AddDamage(100.0f);
        RunFor(0.6f);  // respawned at the start
    }
    // Leaves 70 of 100 health, so the refill at the win can be told from a player who was never
    // hurt.
    player.AddDamage(30.0f);
    // Runs the level clock just past 83 s. The walk to the portal adds the rest, so the entry
    // falls in the upper half of that second.
    ASSERT_TRUE(RunUntil([&] { return player.LevelTime() >= 83.1f; }, 90.0f, 0.1f));

    Stick({0, 1});
    float timeAtEntry = 0.0f;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Updated only while the player can still move, so it keeps the last level time before
            // the win stopped the player.
            if (player.IsCanMove()) timeAtEntry = player.LevelTime();
            return !player.IsCanMove();
        },
        2.0f));
    ASSERT_GE(timeAtEntry - 83.0f, 0.5f) << "late enough that rounding would say 84";
    ASSERT_EQ(Finishes().size(), 1u);
    // The time is cut down to whole seconds: an entry at 83.5 s or later is still reported as 83.
    EXPECT_EQ(
        Finishes()[0]->params,
        (AnalyticsParams{{"level_number", 7}, {"result", std::string("win")}, {"time", 83}, {"death", 2}}));
    EXPECT_EQ(SaveDataManager::LastLevel(), 8);
    EXPECT_FALSE(rig.animator.GetBool("IsRun"));
    EXPECT_EQ(player.CurrentHp(), 100.0f);
    EXPECT_EQ(HapticCalls(RecordingHaptics::Kind::Nope), 1);

    const Vec3 wonAt = player.transform().Position();
    RunFor(0.5f);  // the stick is still pushed
    EXPECT_NEAR(glm::length(player.transform().Position() - wonAt), 0.0f, 1e-3f) << "a won level is final";
    EXPECT_EQ(Finishes().size(), 1u);

    // The player's teardown writes its health to the settings, and the next frame carries it out.
    Destroy(player.gameObject());
    Frame();
    // Health is saved as a share of the maximum: 100 of 100 gives 1.0, while the 70 from before
    // the win would have given 0.7.
    EXPECT_EQ(settings.values.GetFloat(SaveDataManager::PLAYER_HP), 1.0f)
        << "refilled at the win, saved at teardown";
}

TEST_F(LevelExitTest, APortalRestoredActiveAtStartGivesNoFeedbackAndWinsAtTheFirstStep) {
    settings.values.SetInt(SaveDataManager::LAST_LEVEL, 3);
    // The id in the bought list makes the portal active at its start, with no wood delivered.
    settings.values.SetString(SaveDataManager::LEVEL_BUY_OBJECTS, R"({"Elements":["exit"]})");
    GameObject* glow = nullptr;
    PointRig<Portal> exit = SpawnPortal("exit", {0, 0, 0}, {{wood, 2}}, glow);
    // The player is spawned inside the portal, so the first physics step already counts as an
    // entry and no walking is needed.
    PlayerRig rig = SpawnPlayer({0, 0, 0});
    Frame();
    EXPECT_TRUE(exit.point.IsActive());
    EXPECT_TRUE(glow->ActiveSelf());
    EXPECT_EQ(HapticCalls(RecordingHaptics::Kind::Nope), 0);
    EXPECT_FALSE(rig.controller.IsCanMove());
    ASSERT_EQ(Finishes().size(), 1u);
    // The win comes in the first frame, so the time is cut to 0 and no death has happened.
    EXPECT_EQ(
        Finishes()[0]->params,
        (AnalyticsParams{{"level_number", 3}, {"result", std::string("win")}, {"time", 0}, {"death", 0}}));
    EXPECT_EQ(SaveDataManager::LastLevel(), 4);
}

TEST_F(LevelExitTest, APortalWhoseRestoredRecordMeetsItsNeedOpensAtStart) {
    // Only the arrival record is set and the bought list is left out, so the portal has to find
    // for itself that 2 of 2 wood is enough.
    settings.values.SetString(SaveDataManager::LEVEL_DROP_OBJECTS,
                              R"({"Elements":[{"Id":"exit","Store":[{"Count":2,"DropName":"Wood"}]}]})");
    GameObject* glow = nullptr;
    PointRig<Portal> exit = SpawnPortal("exit", {0, 0, 0}, {{wood, 2}}, glow);
    Frame();
    EXPECT_TRUE(exit.point.IsActive()) << "not left waiting for items that already arrived";
    EXPECT_TRUE(glow->ActiveSelf());
}

TEST_F(LevelExitTest, AnOpenedLocationLosesItsBarriersAndItsEffectsEndAsThePointWasOpened) {
    // Only one of the two sites is listed, so the test can compare a location restored open with
    // one opened in play.
    settings.values.SetString(SaveDataManager::LEVEL_BUY_OBJECTS, R"({"Elements":["restored"]})");
    struct Site {
        PointRig<OpenLocationTrigger> point;
        GameObject& barrier;
        ParticleSystem& dust;
    };
    // Builds one site whose dust hangs below its barrier. Hiding the barrier would take the dust
    // with it unless the dust is detached first.
    auto spawn = [&](const std::string& id, Vec3 at) {
        GameObject& barrier = CreateObject(id + " barrier");
        ParticleSystem& dust =
            CreateObject(id + " dust", &barrier.transform()).AddComponent<ParticleSystem>();
        dust.looping = true;
        dust.rateOverTime = 50.0f;
        dust.gravityModifier = 1.0f;
        dust.startLifetime = 2.0f;
        PointRig<OpenLocationTrigger> point =
            SpawnPoint<OpenLocationTrigger>(id, at, {{wood, 1}}, [&](OpenLocationTrigger& p) {
                SetField(p, "hideObjectsOnOpen", std::vector<Ref<GameObject>>{&barrier});
                SetField(p, "toggleParticlesOnOpen", std::vector<Ref<ParticleSystem>>{&dust});
            });
        return Site{point, barrier, dust};
    };
    Site played = spawn("played", {0, 0, 0});
    Site restored = spawn("restored", {20, 0, 0});
    played.dust.transform().SetParent(nullptr);  // its barrier goes; the dust it leaves behind plays out
    Frame();

    EXPECT_TRUE(restored.point.point.IsOpen());
    EXPECT_FALSE(restored.barrier.ActiveSelf());
    // ActiveSelf ignores the parents, so the dust object was switched off itself and is not just
    // hidden along with its barrier.
    EXPECT_FALSE(restored.dust.gameObject().ActiveSelf()) << "restored open: the effect is simply off";
    EXPECT_EQ(restored.dust.GravityModifierMultiplier(), 1.0f);

    // At 50 particles a second this leaves about 25 in the air, so there is something to fall on
    // after the opening.
    RunFor(0.5f);
    EXPECT_FALSE(played.point.point.IsOpen());
    EXPECT_TRUE(played.barrier.ActiveSelf());
    EXPECT_TRUE(played.dust.IsPlaying());
    played.point.point.AddToStore(wood);
    EXPECT_TRUE(played.point.point.IsOpen());
    EXPECT_FALSE(played.barrier.ActiveSelf());
    EXPECT_FALSE(played.dust.IsPlaying());
    // Opening in play stops the emission and halves the gravity of the particles still in flight.
    // The restored site above keeps its 1.0.
    EXPECT_EQ(played.dust.GravityModifierMultiplier(), 0.5f);
    EXPECT_TRUE(played.dust.gameObject().ActiveSelf());
    RunFor(0.5f);
    // Particles live 2 s and the oldest are now about 1 s old, so they must still be there.
    EXPECT_TRUE(played.dust.IsAlive()) << "its live particles fall on";
    // The restored id was in the list already, and the opening in play adds its own behind it.
    EXPECT_THAT(SaveDataManager::LevelBuyObjects(), ElementsAre("restored", "played"));
}

}  // namespace
}  // namespace sf::test
