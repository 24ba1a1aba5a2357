// Hit points: damage, death and respawn, regeneration, the bar, and the saved fraction.
#include "../game_fixture/game_scene.h"

#include "core/save_data_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace sf::test {
namespace {

using ::testing::ElementsAre;

// Adds nothing to the shared scene fixture and only gives these tests a suite name of their own.
class PlayerHealthTest : public GameSceneTest {};

// The recovery delay is set to 1 s so that the test can look at three separate stretches: the two
// hits that use up 100 hit points, the time spent dead, and the return to the start.
TEST_F(PlayerHealthTest, DamageToExactlyZeroKillsAndTheCharacterRespawnsAtItsStartWithFullHealth) {
    PlayerRig rig =
        SpawnPlayer({1, 0, 1}, [](PlayerMoveController& p) { SetField(p, "playerRecoveryDelay", 1.0f); });
    PlayerMoveController& player = rig.controller;
    const Camera& camera = SpawnCamera();
    Frame();
    EXPECT_FALSE(rig.hpBar.gameObject().ActiveSelf()) << "hidden at full health";
    EXPECT_NEAR(glm::dot(rig.hpBar.transform().Parent()->Forward(), camera.transform().Forward()), 1.0f,
                1e-4f)
        << "the bar's canvas faces the way the camera looks";

    Stick({1, 0});
    // At 5 units per second, 0.4 s takes the player from x = 1 to about x = 3, so the place of
    // death is well apart from the start it must come back to.
    RunFor(0.4f);
    const Vec3 diedAt = player.transform().Position();
    ASSERT_GT(diedAt.x, 2.5f);

    player.AddDamage(40.0f);
    EXPECT_EQ(player.CurrentHp(), 60.0f);
    EXPECT_TRUE(rig.hpBar.gameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(rig.hpBar.value, 0.6f);
    EXPECT_TRUE(player.IsCanMove());

    player.AddDamage(60.0f);
    EXPECT_FALSE(player.IsCanMove());
    EXPECT_EQ(player.DeathCount(), 1);
    EXPECT_TRUE(rig.animator.GetBool("IsDeath"));
    // One 10 ms pulse for each of the two hits, the fatal one included.
    EXPECT_EQ(Vibrations(10), 2);

    const float timeAtDeath = player.LevelTime();
    RunFor(0.8f);  // the stick is still pushed
    EXPECT_NEAR(glm::length(player.transform().Position() - diedAt), 0.0f, 0.05f) << "the dead do not walk";
    EXPECT_TRUE(rig.animator.GetBool("IsRun")) << "IsRun keeps its last value while dead";
    EXPECT_NEAR(player.LevelTime() - timeAtDeath, 0.8f, 1e-3f) << "the level clock runs on";

    // 0.8 s of the 1 s delay have passed, so 0.3 s more must be enough to see the respawn.
    ASSERT_TRUE(RunUntil([&] { return player.IsCanMove(); }, 0.3f));
    Frame();  // the teleport and the stick's first step go together: it runs on from the start
    EXPECT_NEAR(glm::length(player.transform().Position() - Vec3(1 + 5.0f * kStep, 0, 1)), 0.0f, 1e-3f);
    Stick({0, 0});
    RunFor(0.1f);
    EXPECT_EQ(player.CurrentHp(), 100.0f);
    EXPECT_FALSE(rig.hpBar.gameObject().ActiveSelf());
    EXPECT_FALSE(rig.animator.GetBool("IsDeath"));
    EXPECT_NEAR(glm::length(player.transform().Position() - Vec3(1 + 5.0f * kStep, 0, 1)), 0.0f, 1e-3f)
        << "back where the level started, not where it died";
    EXPECT_EQ(player.DeathCount(), 1);
}

// Starting from 97, the steps come at about 2, 4, 6, 8 and 10 s. The second hit lands at 2.2 s, so
// the recorded health runs 97, 100 (clamped), 80, 85, 90.
TEST_F(PlayerHealthTest, RegenerationStepsEveryRecoveryTimeAndStopsAtFullHealth) {
    PlayerRig rig = SpawnPlayer({0, 0, 0});  // 5 hit points every 2 s
    PlayerMoveController& player = rig.controller;
    Frame();
    player.AddDamage(3.0f);
    EXPECT_FLOAT_EQ(rig.hpBar.value, 0.97f);

    std::vector<float> steps;
    std::optional<float> last;
    for (int i = 0; i < 320; ++i) {             // 6.4 s
        if (i == 110) player.AddDamage(20.0f);  // between two steps: does not push the next one back
        Frame();
        // The empty optional makes the first frame count as a change, which is why 97 is in the
        // list; after that a value is recorded only when it differs from the previous frame's.
        if (!last || player.CurrentHp() != *last) steps.push_back(player.CurrentHp());
        last = player.CurrentHp();
    }
    EXPECT_THAT(steps, ElementsAre(97.0f, 100.0f, 80.0f, 85.0f, 90.0f));
    EXPECT_FLOAT_EQ(rig.hpBar.value, 0.9f);
    // 6.4 s + 4.1 s reaches 10.5 s, past the steps at 8 s (95) and 10 s (100).
    RunFor(4.1f);
    EXPECT_EQ(player.CurrentHp(), 100.0f) << "97 + 5 clamps to 100, and so does 95 + 5";
    EXPECT_FALSE(rig.hpBar.gameObject().ActiveSelf());
}

TEST_F(PlayerHealthTest, TheSavedFractionSetsTheStartingHealthAndPausingSavesIt) {
    struct Case {
        std::optional<float> saved;
        float startHp;
    };
    // A saved fraction multiplies the base of 200, so 0.5 gives 100. An absent, zero or negative
    // fraction starts at full health, so a player never starts dead.
    const std::vector<Case> cases = {
        {std::nullopt, 200.0f}, {0.5f, 100.0f}, {0.0f, 200.0f}, {-0.25f, 200.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved ? std::to_string(*c.saved) : "absent");
        if (c.saved)
            settings.values.SetFloat(SaveDataManager::PLAYER_HP, *c.saved);
        else
            settings.values.DeleteKey(SaveDataManager::PLAYER_HP);
        PlayerRig rig =
            SpawnPlayer({0, 0, 0}, [](PlayerMoveController& p) { SetField(p, "baseHp", 200.0f); });
        Frame();
        EXPECT_EQ(rig.controller.CurrentHp(), c.startHp);
        Destroy(rig.controller.gameObject());
        // The destroyed player writes its own fraction at teardown. This frame lets that happen
        // before the next case sets or deletes the key.
        Frame();
    }

    PlayerRig rig = SpawnPlayer({0, 0, 0}, [](PlayerMoveController& p) { SetField(p, "baseHp", 200.0f); });
    Frame();
    rig.controller.AddDamage(50.0f);
    // Cleared after the hit, so that the journal holds only what pausing writes.
    settings.journal.clear();
    world().SetPaused(true);
    // The level's play time rides along with the health, for the par star after a restart.
    const auto paused = ElementsAre("set player_hp", "flush", "set level_play_seconds", "flush");
    EXPECT_THAT(settings.journal, paused);
    EXPECT_FLOAT_EQ(settings.values.GetFloat(SaveDataManager::PLAYER_HP), 0.75f);
    world().SetPaused(false);
    EXPECT_THAT(settings.journal, paused) << "resuming writes nothing";

    // 200 - 50 - 100 leaves 50, and 50 / 200 is the 0.25 expected after teardown.
    rig.controller.AddDamage(100.0f);
    Destroy(rig.controller.gameObject());
    Frame();
    EXPECT_FLOAT_EQ(settings.values.GetFloat(SaveDataManager::PLAYER_HP), 0.25f) << "written at teardown";
}

}  // namespace
}  // namespace sf::test
