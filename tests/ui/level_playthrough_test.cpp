// A whole level played with the joystick: harvest a tree, carry the wood to the portal, walk in once it is
// active, tap the win panel's control, and arrive in the next level with the level progress reset.
#include "../game_fixture/game_scene.h"

#include "core/load_level_manager.h"
#include "core/save_data_manager.h"
#include "economy/portal.h"
#include "ui/level_ui_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace sf::test {
namespace {

using ::testing::ElementsAre;

class LevelPlaythroughTest : public GameSceneTest {
protected:
    // References into the scene that is loaded now. They end with that scene, so code that runs
    // after a load must go through the member again.
    struct Level {
        PlayerRig player;
        NodeRig tree;
        PointRig<Portal> portal;
        LevelUIController& screen;
        GameObject& winPanel;
        Button& next;
    };

    void SetUp() override {
        GameSceneTest::SetUp();
        loader = &world().AddAsset<LoadLevelManager>("Levels");
        loader->totalLevels = 2;
        loader->tutorialLevels = 1;
        // Each load logs its name and rebuilds the rig. The struct holds references and cannot be
        // assigned, so the optional is emptied and filled anew, which also drops the old scene's
        // references before Build makes new objects.
        for (const char* name : {"Level 1", "Level 2"})
            world().RegisterScene(name, [this, name] {
                built.push_back(name);
                level.reset();
                level.emplace(Build());
            });
    }

    Level Build() {
        SpawnCamera();
        PlayerRig player = SpawnPlayer({0, 0, 0});
        NodeRig tree = SpawnNode({0, 0, 1.5f}, PlayerWeaponType::Axe, *woodDrop, 3);
        // The price of 3 wood equals what the one tree yields, so a single harvest pays for the
        // portal with nothing left over.
        PointRig<Portal> portal = SpawnPoint<Portal>("exit", {4, 0, 0}, {{wood, 3}});
        GameObject& screenObject = CreateObject("Screen");
        GameObject& win = CreateObject("Win", &screenObject.transform());
        Button& next = CreateObject("Next", &win.transform()).AddComponent<Button>();
        LevelUIController& screen = screenObject.AddComponent<LevelUIController>();
        screen.vaultManager = vault;
        screen.winContainer = &win;
        screen.levelManager = loader;
        screen.nextLevelButton = &next;
        return {player, tree, portal, screen, win, next};
    }

    // Collects the level_number of each recorded event with this name, in the order of the calls.
    // The value must hold an int, otherwise std::get throws.
    std::vector<std::string> Reported(std::string_view name) const {
        std::vector<std::string> levels;
        for (const auto& call : events.calls)
            if (call.name == name)
                for (const auto& [key, value] : call.params)
                    if (key == "level_number") levels.push_back(std::to_string(std::get<int>(value)));
        return levels;
    }

    LoadLevelManager* loader = nullptr;
    std::vector<std::string> built;
    std::optional<Level> level;
};

TEST_F(LevelPlaythroughTest, HarvestDeliverWinAndGoOn) {
    ASSERT_TRUE(world().LoadSceneNow("Level 1"));
    // Belongs to Level 1 only; after the next level has loaded, the checks use level->player
    // instead.
    PlayerMoveController& player = level->player.controller;

    // No stick input is needed: the tree stands 1.5 units from the player, who harvests while
    // standing still.
    ASSERT_TRUE(RunUntil([&] { return player.Store().Count(wood) == 3; }, 5.0f))
        << "three swings, three drops";
    EXPECT_FALSE(level->tree.node.IsCanCollect());
    EXPECT_EQ(LiveChildren(level->player.stack).size(), 3u);

    Stick({1, 0});
    ASSERT_TRUE(RunUntil([&] { return player.IsHandingOverTo(level->portal.point); }, 2.0f));
    // The stick is released as soon as the hand-over begins, so that the player stays at the
    // portal until it is active.
    Stick({0, 0});
    EXPECT_FALSE(player.Store().Contains(wood));
    ASSERT_TRUE(RunUntil([&] { return level->portal.point.IsActive(); }, 2.0f));
    // Paying for the portal does not yet win the level. The player walks away for 0.6 s and comes
    // back, and the loss of movement marks the win.
    EXPECT_FALSE(level->winPanel.ActiveSelf());

    Stick({-1, 0});
    RunFor(0.6f);
    Stick({1, 0});
    ASSERT_TRUE(RunUntil([&] { return !player.IsCanMove(); }, 2.0f));
    EXPECT_TRUE(level->winPanel.ActiveSelf());
    // The next level's number is saved at the win itself, before the control is tapped, while the
    // finish event still reports level 1.
    EXPECT_EQ(SaveDataManager::LastLevel(), 2);
    EXPECT_THAT(Reported("level_finish"), ElementsAre("1"));
    Stick({0, 0});

    RunFor(0.6f);  // the panel scales in
    level->next.Click();
    // The tap is followed by one frame in which the new scene is built, and by a second one that
    // lets its objects run before their state is read.
    Frame();
    EXPECT_THAT(built, ElementsAre("Level 1", "Level 2"));
    Frame();
    EXPECT_TRUE(level->player.controller.Store().Empty());
    EXPECT_FALSE(level->portal.point.IsActive()) << "the bought list of the won level was reset";
    EXPECT_TRUE(level->tree.node.IsCanCollect());
    EXPECT_FALSE(level->winPanel.ActiveSelf());
    EXPECT_THAT(Reported("level_start"), ElementsAre("1", "2"));
    // The vault is shared by both levels, so it must now point to the new player and must have
    // lost the old screen's listener.
    EXPECT_EQ(vault->Player.Get(), &level->player.controller);
    EXPECT_EQ(vault->OnPlayerWin.ListenerCount(), 1u) << "only the new screen listens";
}

}  // namespace
}  // namespace sf::test
