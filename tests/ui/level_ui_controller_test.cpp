// The level screen: its three panels follow the vault's events, and its control starts the next level.
#include "../game_fixture/game_scene.h"

#include "core/load_level_manager.h"
#include "core/save_data_manager.h"
#include "ui/level_ui_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace sf::test {
namespace {

using ::testing::ElementsAre;

// Holds references, so a rig is valid only while its scene's objects live, and it cannot be
// assigned to; pointing at a new scene's screen takes a newly built rig.
struct ScreenRig {
    LevelUIController& screen;
    GameObject& attackPanel;
    GameObject& recoveryPanel;
    GameObject& winPanel;
    ParticleSystem& confetti;
    Button& next;
};

// Each test raises events on the fixture's vault or clicks the control, then reads the result from
// panel states, listener counts or saved settings.
class LevelUIControllerTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        loader = &world().AddAsset<LoadLevelManager>("Levels");
        // Ten levels with three tutorial ones are the numbers behind the last test's mapping:
        // saved 8 loads "Level 8", while saved 11, past the total, loads "Level 4", the first
        // after the tutorial.
        loader->totalLevels = 10;
        loader->tutorialLevels = 3;
    }
    /// The screen with its panels switched on, as authored, so that its start must switch them off.
    ScreenRig SpawnScreen() {
        GameObject& object = CreateObject("Screen");
        object.AddComponent<Canvas>();
        GameObject& attack = CreateObject("Save The Base", &object.transform());
        GameObject& recovery = CreateObject("Rebuild The Base", &object.transform());
        GameObject& win = CreateObject("Win", &object.transform());
        Button& next = CreateObject("Next", &win.transform()).AddComponent<Button>();
        ParticleSystem& confetti = CreateObject("Confetti").AddComponent<ParticleSystem>();
        // Keeps the confetti still until the win; otherwise the check that it is not playing
        // beforehand would fail.
        confetti.playOnAwake = false;
        LevelUIController& screen = object.AddComponent<LevelUIController>();
        // The references are filled in after the component is added, so they must all be set
        // before the frame that runs its start. Callers therefore call Frame() only after this
        // method returns.
        screen.vaultManager = vault;
        screen.savePlayerBaseObject = &attack;
        screen.recoveryPlayerBaseObject = &recovery;
        screen.winContainer = &win;
        screen.particlesOnWin = {&confetti};
        screen.levelManager = loader;
        screen.nextLevelButton = &next;
        return {screen, attack, recovery, win, confetti, next};
    }
    // Gives the states in the order attack, recovery, win, such as "on off off". ActiveSelf reads
    // each panel's own switch, so the shared parent does not affect the result.
    static std::string Panels(const ScreenRig& rig) {
        auto state = [](const GameObject& o) { return o.ActiveSelf() ? "on" : "off"; };
        return std::string(state(rig.attackPanel)) + " " + state(rig.recoveryPanel) + " " +
               state(rig.winPanel);
    }

    LoadLevelManager* loader = nullptr;
};

TEST_F(LevelUIControllerTest, ThePanelsFollowAttackLossRecoveryAndWin) {
    ScreenRig rig = SpawnScreen();
    Frame();
    EXPECT_EQ(Panels(rig), "off off off");

    struct Step {
        const char* what;
        std::function<void()> raise;
        const char* panels;  // attack, recovery, win
    };
    // The rows form one continuous sequence on the same vault, each starting from the state the
    // previous one left, so reordering or removing a row changes what later rows expect. Losing
    // the headquarters turns the attack panel off, yet a new attack turns it on beside the
    // recovery panel.
    const std::vector<Step> steps = {
        {"attack begins", [&] { vault->AttackPlayerBase(true); }, "on off off"},
        {"headquarters lost", [&] { vault->LosePlayerBase(); }, "off on off"},
        {"attacked while lost", [&] { vault->AttackPlayerBase(true); }, "on on off"},
        {"rebuilt", [&] { vault->RecoveryPlayerBase(); }, "on off off"},
        {"attack ends", [&] { vault->AttackPlayerBase(false); }, "off off off"},
        {"rebuilt while standing", [&] { vault->RecoveryPlayerBase(); }, "off off off"},
        {"attack again", [&] { vault->AttackPlayerBase(true); }, "on off off"},
        {"won under attack", [&] { vault->PlayerWin(10, 0); }, "on off on"},
    };
    // No frame runs between raising an event and checking, so the panels must switch within the
    // event call itself.
    for (const Step& step : steps) {
        step.raise();
        EXPECT_EQ(Panels(rig), step.panels) << step.what;
    }
}

TEST_F(LevelUIControllerTest, TheWinPanelScalesInFromNothingWithAnOvershootWhileTheConfettiPlays) {
    ScreenRig rig = SpawnScreen();
    Frame();
    EXPECT_FALSE(rig.confetti.IsPlaying());
    vault->PlayerWin(10, 0);
    EXPECT_EQ(rig.winPanel.transform().LocalScale(), Vec3(0.0f));
    EXPECT_TRUE(rig.confetti.IsPlaying()) << "at once, not after the tween";
    // Tracks the peak across frames, because the final scale alone would not tell an overshoot
    // from a plain ease. The 1.02 bound leaves room for frames that miss the exact peak.
    float largest = 0.0f;
    for (int i = 0; i < 26; ++i) {
        Frame();
        largest = std::max(largest, rig.winPanel.transform().LocalScale().x);
    }
    EXPECT_GT(largest, 1.02f) << "OutBack overshoots";
    EXPECT_EQ(rig.winPanel.transform().LocalScale(), Vec3(1.0f));
}

TEST_F(LevelUIControllerTest, AnUnloadedScreenLeavesNoListenerOnTheVault) {
    ScreenRig rig = SpawnScreen();
    Frame();
    // Shows that the screen did subscribe, so the zero after its destruction means a removal.
    EXPECT_EQ(vault->OnPlayerWin.ListenerCount(), 1u);
    Destroy(rig.screen.gameObject());
    Frame();
    EXPECT_EQ(vault->OnPlayerWin.ListenerCount(), 0u);
    EXPECT_EQ(vault->OnPlayerBaseAttack.ListenerCount(), 0u);
    EXPECT_EQ(vault->OnPlayerBaseChangeState.ListenerCount(), 0u);
}

// Level scenes with a screen and a player; the screen's control is tapped after a win, then without one.
TEST_F(LevelUIControllerTest, TheNextLevelControlResetsTheProgressAndLoadsTheSavedLevelsScene) {
    std::vector<std::string> built;
    // Optionals let each scene builder drop the old rig and emplace one for the new scene, so
    // after a load these names refer to the new objects.
    std::optional<ScreenRig> screen;
    std::optional<PlayerRig> player;
    for (int n : {4, 7, 8}) {
        const std::string name = "Level " + std::to_string(n);
        // The name is captured by value because the loop's copy is gone when the builder runs; the
        // rest are locals that outlive the loads.
        world().RegisterScene(name, [&, name] {
            built.push_back(name);
            screen.reset();
            player.reset();
            screen.emplace(SpawnScreen());
            player.emplace(SpawnPlayer({0, 0, 0}));
        });
    }
    settings.values.SetInt(SaveDataManager::LAST_LEVEL, 7);
    ASSERT_TRUE(world().LoadSceneNow("Level 7"));
    Frame();
    vault->PlayerWin(12, 0);
    EXPECT_TRUE(screen->winPanel.ActiveSelf());
    EXPECT_EQ(SaveDataManager::LastLevel(), 8);
    player->controller.AddToStore(wood);  // written after the win's reset: the next reset clears it again
    // Drops the entries written so far, so the first three read below come from the click.
    settings.journal.clear();
    screen->next.Click();
    EXPECT_THAT(std::vector<std::string>(settings.journal.begin(), settings.journal.begin() + 3),
                ElementsAre("begin", "set player_store", "flush"));
    EXPECT_EQ(settings.values.GetString(SaveDataManager::PLAYER_STORE), R"({"Elements":[]})");
    EXPECT_EQ(settings.values.GetFloat(SaveDataManager::PLAYER_HP), 1.0f);
    Frame();
    EXPECT_THAT(built, ElementsAre("Level 7", "Level 8"));
    EXPECT_EQ(world().ActiveSceneName(), "Level 8");

    Frame();
    // Moves the old player's health away from the reset value, so a save during teardown would
    // show in the health check below.
    player->controller.AddDamage(25.0f);
    settings.values.SetInt(SaveDataManager::LAST_LEVEL, 11);
    screen->next.Click();  // not won: the same saved number, mapped
    Frame();
    EXPECT_THAT(built, ElementsAre("Level 7", "Level 8", "Level 4"));
    // The mapping to "Level 4" only picks the scene; the saved number stays 11.
    EXPECT_EQ(SaveDataManager::LastLevel(), 11);
    EXPECT_FLOAT_EQ(settings.values.GetFloat(SaveDataManager::PLAYER_HP), 1.0f)
        << "the old scene's teardown leaves the reset health alone: the level starts over";
    EXPECT_EQ(player->controller.Store().Count(wood), 0) << "the new level starts with the reset store";
}

}  // namespace
}  // namespace sf::test
