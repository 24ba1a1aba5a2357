// Leaving a level, won through the portal or not: the scene runs on behind the win panel until the next level
// loads, but the fight is over, and neither what still happens there nor the scene's teardown writes the
// progress that was reset for the next level.
#include "tower_scene.h"

#include "core/load_level_manager.h"
#include "core/save_data_manager.h"
#include "economy/portal.h"
#include "ui/level_ui_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sf::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

/// One level scene: the armed headquarters with a camp next to it that sends a walker every second, the
/// player beside the portal, a gate part paid, and the level screen.
struct LevelRig {
    ArmedHeadquartersRig hq;
    PlayerRig player;
    PointRig<TakeDrop> gate;
    LevelUIController& screen;
};

class LevelEndTest : public TowerSceneTest {
protected:
    void SetUp() override {
        TowerSceneTest::SetUp();
        loader = &world().AddAsset<LoadLevelManager>("Levels");
        loader->totalLevels = 2;
        walker = &SpawnEnemy<WalkableEnemy>({0.0f, 0.0f, 0.0f}, {}, true).enemy;
        for (const char* name : {"Level 1", "Level 2"}) {
            world().RegisterScene(name, [this] {
                level.reset();
                SpawnFloor();
                SpawnCamera();
                ArmedHeadquartersRig hq = SpawnArmedHeadquarters({0.0f, 0.0f, 0.0f});
                EnemyBase::EnemyBasePart part;
                part.EnemyPrefab = walker;
                part.SpawnDelay = 1.0f;
                SpawnEnemyBase("camp", {0.0f, 0.0f, 2.0f}, {part}, &hq.base, nullptr);
                SpawnPoint<Portal>("portal", {9.0f, 0.0f, 0.0f}, {{wood, 1}});
                PlayerRig player = SpawnPlayer({6.0f, 0.0f, 0.0f});
                PointRig<TakeDrop> gate = SpawnPoint("gate", {-8.0f, 0.0f, 0.0f}, {{wood, 3}});
                LevelUIController& screen = CreateObject("Screen").AddComponent<LevelUIController>();
                screen.vaultManager = vault;
                screen.levelManager = loader;
                level.emplace(LevelRig{hq, player, gate, screen});
            });
        }
    }
    /// Writes of level progress in the journal since it was last cleared.
    std::vector<std::string> ProgressWrites() const {
        std::vector<std::string> writes;
        for (const auto& key : SaveDataManager::kKeys)
            if (key.levelProgress && std::find(settings.journal.begin(), settings.journal.end(),
                                               "set " + std::string(key.key)) != settings.journal.end())
                writes.emplace_back(key.key);
        return writes;
    }
    int LoseBaseReports() const {
        int n = 0;
        for (const auto& call : progression.calls)
            if (call.kind == RecordingProgressionAnalytics::Call::Kind::Design && call.text == "lose_base")
                ++n;
        return n;
    }

    LoadLevelManager* loader = nullptr;
    WalkableEnemy* walker = nullptr;
    std::optional<LevelRig> level;
};

// Level 1 is played until the camp's walkers have struck the headquarters and the player carries a wound and
// has paid part of the gate; then it is won (the player walks into the portal and the panel stays up for ten
// seconds, time for ten more waves) or left without a win, and the next level is started from the screen.
// What the old scene still does may write no level progress: the next level's scene wakes to the reset save.
TEST_F(LevelEndTest, NothingOfALevelThatIsOverFightsOnOrWritesTheProgressResetForTheNext) {
    const struct {
        const char* name;
        bool won;
        const char* next;
    } cases[] = {{"won", true, "Level 2"}, {"left", false, "Level 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.values.SetInt(SaveDataManager::LAST_LEVEL, 1);
        SaveDataManager::SetLevelBuyObjects({"portal"});
        ASSERT_TRUE(world().LoadSceneNow("Level 1"));
        ASSERT_TRUE(RunUntil([&] { return level->hq.base.CurrentHp() < 80.0f; }, 10.0f))
            << "the camp's walkers reach the headquarters";
        ASSERT_TRUE(vault->IsPlayerBaseAlive());
        level->player.controller.AddDamage(25.0f);
        level->gate.point.AddToStore(wood);
        const int lossesBefore = LoseBaseReports();

        if (c.won) {
            Stick({1.0f, 0.0f});
            ASSERT_TRUE(RunUntil([&] { return vault->IsLevelOver(); }, 3.0f))
                << "the player enters the portal";
            Stick({0.0f, 0.0f});
            settings.journal.clear();
            RunFor(10.0f);
            EXPECT_THAT(LiveWalkers(), testing::IsEmpty()) << "no wave behind the win panel";
            EXPECT_FLOAT_EQ(level->hq.base.CurrentHp(), level->hq.base.BaseHp());
            EXPECT_EQ(LoseBaseReports(), lossesBefore);
            world().SetPaused(true);  // the phone puts the game away while the panel shows
            Frame();
            world().SetPaused(false);
            EXPECT_THAT(ProgressWrites(), testing::IsEmpty());
        }

        settings.journal.clear();
        level->screen.StartNextLevel();
        Frame();  // the old scene is torn down and the next one built: its headquarters has woken
        ASSERT_EQ(world().ActiveSceneName(), c.next);
        for (const auto& key : SaveDataManager::kKeys) {
            if (!key.levelProgress) continue;
            const std::string written = "set " + std::string(key.key);
            const auto first = std::find(settings.journal.begin(), settings.journal.end(), written);
            EXPECT_EQ(std::count(first, settings.journal.end(), written), 1)
                << key.key << " is written by the reset alone";
        }
        EXPECT_FLOAT_EQ(level->hq.base.CurrentHp(), level->hq.base.BaseHp());
        Frame();
        EXPECT_FLOAT_EQ(level->player.controller.CurrentHp(), 100.0f);
        EXPECT_EQ(level->gate.point.NeedDropCount(wood), 3);
        EXPECT_EQ(LoseBaseReports(), lossesBefore);
    }
}

}  // namespace
}  // namespace sf::test
