// Which scene a saved level number plays, and the start-up scene that loads it.
#include "../game_fixture/game_scene.h"

#include "core/init_scene_controller.h"
#include "core/load_level_manager.h"
#include "core/save_data_manager.h"
#include "platform/display.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace sf::test {
namespace {

using ::testing::ElementsAre;

TEST(LoadLevelManagerTest, NumbersPastTheLastLevelCycleThroughTheLevelsAfterTheTutorial) {
    struct Case {
        int totalLevels;
        int tutorialLevels;
        int number;
        int mapped;
    };
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const std::vector<Case> cases = {
        // the worked example: the cycle is levels 4 to 10
        {10, 3, 1, 1},
        {10, 3, 10, 10},
        {10, 3, 11, 4},
        {10, 3, 12, 5},
        {10, 3, 17, 10},
        {10, 3, 18, 4},
        {10, 3, 30, 9},
        {10, 3, kMax, 8},
        // no tutorial: the cycle is every level
        {10, 0, 10, 10},
        {10, 0, 11, 1},
        {10, 0, 20, 10},
        {10, 0, 21, 1},
        // all tutorial: no cycle, and no division by zero
        {5, 5, 5, 5},
        {5, 5, 6, 6},
        {5, 5, 1000, 1000},
        // a number below 1 names no scene: level 1 is played
        {10, 3, 0, 1},
        {10, 3, -7, 1},
        {10, 3, kMin, 1},
    };
    for (const Case& c : cases) {
        LoadLevelManager loader;
        loader.totalLevels = c.totalLevels;
        loader.tutorialLevels = c.tutorialLevels;
        EXPECT_EQ(loader.GetLevelToLoad(c.number), c.mapped)
            << c.number << " with " << c.totalLevels << " levels, " << c.tutorialLevels
            << " of them tutorial";
    }
    EXPECT_EQ(LoadLevelManager::SceneName(7), "Level 7");
    EXPECT_EQ(LoadLevelManager::SceneName(12), "Level 12");
}

/// A start-up scene whose controller loads one of twelve registered level scenes.
class InitSceneTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        loader = &world().AddAsset<LoadLevelManager>("Levels");
        loader->totalLevels = 10;
        loader->tutorialLevels = 3;
        for (int n = 1; n <= 12; ++n) {
            const std::string name = "Level " + std::to_string(n);
            world().RegisterScene(name, [this, name] { built.push_back(name); });
        }
    }
    void TearDown() override {
        Display::SetRefreshRateHz(60);
        Display::SetVSyncCount(1);
        Display::SetTargetFrameRate(60);
        GameSceneTest::TearDown();
    }
    /// A start-up controller (without a loader it stays in the start-up scene); its frame-rate display
    /// starts in the state the other kind of build would leave it in.
    GameObject& SpawnController(const LoadLevelManager* levels) {
        GameObject& object = CreateObject("Init");
        GameObject& fps = CreateObject("Fps", &object.transform());
        fps.SetActive(!Display::IsDebugBuild());
        InitSceneController& controller = object.AddComponent<InitSceneController>();
        SetField(controller, "levelManager", levels);
        SetField(controller, "fpsObject", &fps);
        return fps;
    }

    LoadLevelManager* loader = nullptr;
    std::vector<std::string> built;
};

TEST_F(InitSceneTest, StartUpPacesFramesByTheDisplayAndLoadsTheSavedLevel) {
    struct Case {
        int refreshHz;
        int vSync;
        int savedLevel;  // 0: a fresh installation
        std::string scene;
    };
    const std::vector<Case> cases = {
        {60, 1, 0, "Level 1"},  {70, 1, 3, "Level 3"},   {71, 0, 10, "Level 10"},
        {90, 0, 11, "Level 4"}, {120, 0, 12, "Level 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refreshHz);
        if (c.savedLevel > 0) settings.values.SetInt(SaveDataManager::LAST_LEVEL, c.savedLevel);
        Display::SetRefreshRateHz(c.refreshHz);
        Display::SetVSyncCount(7);
        Display::SetTargetFrameRate(30);
        haptics.calls.clear();
        progression.calls.clear();
        built.clear();

        SpawnController(loader);
        Frame();
        EXPECT_EQ(Display::TargetFrameRate(), 60);
        EXPECT_EQ(Display::VSyncCount(), c.vSync);
        EXPECT_THAT(haptics.calls, ElementsAre(RecordingHaptics::Call{RecordingHaptics::Kind::Initialize}));
        EXPECT_THAT(progression.calls,
                    ElementsAre(RecordingProgressionAnalytics::Call{
                        RecordingProgressionAnalytics::Call::Kind::Initialize, {}, {}, {}}));
        EXPECT_THAT(built, ElementsAre(c.scene)) << "loaded at the end of the start-up's first frame";
        EXPECT_EQ(world().ActiveSceneName(), c.scene);
        EXPECT_EQ(SaveDataManager::LastLevel(), c.savedLevel > 0 ? c.savedLevel : 1)
            << "the saved number stays unmapped";
    }
}

TEST_F(InitSceneTest, TheFrameRateDisplayIsOnOnlyInDebugBuilds) {
    GameObject& fps = SpawnController(nullptr);
    Frame();
    EXPECT_EQ(fps.ActiveSelf(), Display::IsDebugBuild());
#ifdef NDEBUG
    EXPECT_FALSE(fps.ActiveSelf()) << "a release build keeps the frame-rate display off";
#endif
}

}  // namespace
}  // namespace sf::test
