// Build points in a running scene: the build, each upgrade, the records and reports they leave, and the
// tower rebuilt from the save when the level's scene starts again.
#include "engine/current_world.h"
#include "tower_scene.h"

#include "combat/build_tower.h"
#include "core/save_data_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Call = RecordingProgressionAnalytics::Call;

/// "Level 1" holds the build point "arrow": 2 wood build "Arrow I", `stonesToUpgrade` stone (1) upgrade it to
/// "Arrow II", 1 crystal to "Arrow III". Each load builds the scene afresh; "Elsewhere" holds nothing.
class BuildTowerTest : public TowerSceneTest {
protected:
    // The tower patterns are made before "Level 1" is registered because its builder picks them
    // out of `towers` by index: 0 is the tower the build gives, 1 and 2 are what the two upgrades
    // give.
    void SetUp() override {
        TowerSceneTest::SetUp();
        world().RegisterScene("Elsewhere", [] {});
        for (const char* name : {"Arrow I", "Arrow II", "Arrow III"}) {
            GameObject& pattern = world().CreateTemplate(name);
            towers.push_back(&pattern.AddComponent<Tower>());
        }
        world().RegisterScene("Level 1", [this] {
            // Drops the rig of the previous load before SpawnPoint makes the next one. emplace
            // alone would destroy the old rig only after its argument, the new rig, had been
            // built.
            point.reset();
            point.emplace(
                SpawnPoint<BuildTower>("arrow", {0.0f, 0.0f, 0.0f}, {{wood, 2}}, [this](BuildTower& b) {
                    GameObject& parent = CreateObject("Tower Place", &b.transform());
                    // The builder runs again on each load, so `site`, `upgradeSign` and `place`
                    // point into the scene loaded last. A pointer copied out of them before a
                    // reload must not be used after it.
                    site = &CreateObject("Building Site", &b.transform());
                    upgradeSign = &CreateObject("Upgrade Sign", &b.transform());
                    SetField(b, "towerToBuild", towers[0]);
                    SetField(b, "hideAfterBuild", std::vector<Ref<GameObject>>{site});
                    SetField(b, "buildTowerParent", &parent);
                    // Read through `this` when the scene is built, like `stonesToUpgrade` below,
                    // so a test has to set both before the load they should affect.
                    SetField(b, "isPreBuild", preBuilt);
                    // Entry 0 leads to "Arrow II" and entry 1 to "Arrow III". The save counts
                    // upgrades done, so 1 means entry 0 was applied, while CurrentLevel() counts
                    // the built tower too and is then 2.
                    SetField(b, "towerLevels",
                             std::vector<BuildTower::TowerLevels>{{{{stone, stonesToUpgrade}}, towers[1]},
                                                                  {{{crystal, 1}}, towers[2]}});
                    SetField(b, "particleOnBuildPrefab", puffTemplate);
                    SetField(b, "upgradeObjects", std::vector<Ref<GameObject>>{upgradeSign});
                    place = &parent;
                }));
        });
    }
    // Clears the recorders after the load but before the first frame. Calls made while the scene
    // is built are dropped, and what the point does on starting, such as the haptic pop of a
    // restored tower, is still counted.
    void LoadLevel() {
        ASSERT_TRUE(world().LoadSceneNow("Level 1"));
        progression.calls.clear();
        haptics.calls.clear();
        Frame();
    }
    BuildTower& Point() { return point->point; }
    /// Names of the towers standing under the point's tower place.
    std::vector<std::string> Standing() const {
        std::vector<std::string> names;
        // Tests call this straight after AddToStore with no frame between, so a replaced tower
        // must stop counting as a live child at once, not at the end of the frame.
        for (GameObject* child : LiveChildren(*place)) names.push_back(child->Name());
        return names;
    }
    // Keeps only the Design calls, in the order they were made, so other progression events cannot
    // upset an exact comparison.
    std::vector<Call> TowerReports() const {
        std::vector<Call> reports;
        for (const Call& call : progression.calls)
            if (call.kind == Call::Kind::Design) reports.push_back(call);
        return reports;
    }
    // Counts by object name, so particle systems other than the puff do not matter.
    int Puffs() const {
        int n = 0;
        for (ParticleSystem* effect : FindObjectsOfType<ParticleSystem>())
            if (effect->gameObject().Name() == "Puff") ++n;
        return n;
    }
    static Call Built(const char* name) {
        return {Call::Kind::Design,
                {},
                "build_tower",
                AnalyticsParams{{"level", 1}, {"tower_name", std::string(name)}}};
    }
    // `level` here is the tower's own and counts the built tower as 1, so the first upgrade
    // reports 2 while the save records 1. The "level" parameter is 1 in both helpers, whatever the
    // tower has reached.
    static Call Upgraded(const char* name, int level) {
        return {Call::Kind::Design,
                {},
                "upgrade_tower",
                AnalyticsParams{{"level", 1}, {"tower_name", std::string(name)}, {"tower_level", level}}};
    }

    std::vector<Tower*> towers;
    // Empty until the first load, so Point() may be called only after LoadLevel().
    std::optional<PointRig<BuildTower>> point;
    GameObject* place = nullptr;
    GameObject* site = nullptr;
    GameObject* upgradeSign = nullptr;
    bool preBuilt = false;
    int stonesToUpgrade = 1;
};

// Walks one point through its whole life in a single scene. The reports and pops add up from
// LoadLevel() on, so the later counts include the earlier steps.
TEST_F(BuildTowerTest, TheBuildAndEveryUpgradeReplaceTheTowerReportAndSaveTheReachedLevel) {
    LoadLevel();
    EXPECT_THAT(Standing(), IsEmpty());
    EXPECT_FALSE(Point().IsPreComplete());
    EXPECT_FALSE(upgradeSign->ActiveSelf());
    EXPECT_TRUE(site->ActiveSelf());

    Point().AddToStore(wood);
    // The need is 2 wood, so this delivery completes it. The checks that follow run without a
    // frame, which holds the build to happening inside AddToStore.
    Point().AddToStore(wood);
    EXPECT_THAT(Standing(), ElementsAre("Arrow I"));
    EXPECT_TRUE(Point().IsPreComplete());
    EXPECT_FALSE(site->ActiveSelf());
    EXPECT_TRUE(upgradeSign->ActiveSelf()) << "shown while the upgrade needs items";
    EXPECT_THAT(RowIcons(point->rows), ElementsAre(stoneIcon));
    EXPECT_THAT(TowerReports(), ElementsAre(Built("Arrow I")));
    EXPECT_THAT(SaveDataManager::TowerLevels(), IsEmpty()) << "a built tower is known from the bought list";
    EXPECT_EQ(HapticCalls(RecordingHaptics::Kind::Pop), 1);
    // The puff and the shake are looked for only after a frame has run.
    Frame();
    EXPECT_EQ(Puffs(), 1);
    EXPECT_NE(place->transform().LocalScale(), Vec3(1.0f)) << "the tower place shakes";
    // By 0.4 seconds the shake must be over and the scale back at exactly 1, not merely near it.
    RunFor(0.4f);
    EXPECT_EQ(place->transform().LocalScale(), Vec3(1.0f));

    Point().AddToStore(stone);
    EXPECT_THAT(Standing(), ElementsAre("Arrow II"));
    EXPECT_THAT(SaveDataManager::TowerLevels(), ElementsAre(TowerLevel{"arrow", 1}));
    EXPECT_THAT(RowIcons(point->rows), ElementsAre(crystalIcon));

    Point().AddToStore(crystal);
    EXPECT_THAT(Standing(), ElementsAre("Arrow III"));
    EXPECT_THAT(SaveDataManager::TowerLevels(), ElementsAre(TowerLevel{"arrow", 2}));
    EXPECT_THAT(TowerReports(),
                ElementsAre(Built("Arrow I"), Upgraded("Arrow II", 2), Upgraded("Arrow III", 3)));
    // One pop for the build and one for each of the two upgrades.
    EXPECT_EQ(HapticCalls(RecordingHaptics::Kind::Pop), 3);
    EXPECT_THAT(RowTexts(point->rows), IsEmpty());
    EXPECT_FALSE(point->rows.ActiveSelf()) << "nothing more to buy";
    EXPECT_FALSE(upgradeSign->ActiveSelf());
    EXPECT_EQ(Point().CurrentLevel(), 3);

    Point().AddToStore(crystal);  // a flight that was already under way
    // With no need left the extra crystal must change nothing: the same tower stands and no fourth
    // report follows.
    EXPECT_THAT(Standing(), ElementsAre("Arrow III"));
    EXPECT_EQ(TowerReports().size(), 3u);
}

// One saved state and what must stand after a load from it.
struct Restore {
    const char* name;
    bool bought;
    // Without a value no tower level is saved, and a bought point then stands at its first tower.
    std::optional<int> savedLevel;
    std::vector<std::string> standing;
    const Sprite* nextNeed;  // null: nothing more to buy
};

TEST_F(BuildTowerTest, AfterARestartTheReachedTowerStandsWithoutEffectsOrReports) {
    const std::vector<Restore> cases = {
        {"not bought", false, std::nullopt, {}, woodIcon},
        {"built", true, std::nullopt, {"Arrow I"}, stoneIcon},
        {"upgraded once", true, 1, {"Arrow II"}, crystalIcon},
        {"upgraded fully", true, 2, {"Arrow III"}, nullptr},
    };
    for (const Restore& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are written before the load, since the point restores itself from them as
        // it starts. Writing an empty list in the other cases wipes what the case before left.
        SaveDataManager::SetLevelBuyObjects(c.bought ? std::vector<std::string>{"arrow"}
                                                     : std::vector<std::string>{});
        SaveDataManager::SetTowerLevels(c.savedLevel ? std::vector<TowerLevel>{{"arrow", *c.savedLevel}}
                                                     : std::vector<TowerLevel>{});
        // Cleared after the test's own writes, so that a "set tower_levels" found at the end could
        // come only from the load. Restoring must not write the level back.
        settings.journal.clear();
        LoadLevel();
        EXPECT_EQ(Standing(), c.standing);
        if (c.nextNeed)
            EXPECT_THAT(RowIcons(point->rows), ElementsAre(c.nextNeed));
        else
            EXPECT_THAT(RowIcons(point->rows), IsEmpty());
        EXPECT_THAT(TowerReports(), IsEmpty());
        EXPECT_EQ(Puffs(), 0);
        // A restore pops once however far the tower had got: the fully upgraded case gives 1, not
        // 3.
        EXPECT_EQ(HapticCalls(RecordingHaptics::Kind::Pop), c.bought ? 1 : 0);
        EXPECT_EQ(place->transform().LocalScale(), Vec3(1.0f)) << "no shake";
        EXPECT_THAT(settings.journal, testing::Not(testing::Contains("set tower_levels")));
    }
}

TEST_F(BuildTowerTest, APreBuiltPointStandsFromTheStartAndItsFirstDeliveryIsAnUpgradeAlsoAfterARestart) {
    preBuilt = true;
    LoadLevel();
    EXPECT_THAT(Standing(), ElementsAre("Arrow I"));
    EXPECT_TRUE(Point().IsPreComplete());
    EXPECT_THAT(TowerReports(), IsEmpty());
    EXPECT_EQ(Puffs(), 0);
    EXPECT_EQ(HapticCalls(RecordingHaptics::Kind::Pop), 1);
    EXPECT_THAT(RowIcons(point->rows), ElementsAre(stoneIcon));

    // No wood was ever delivered. A pre-built point skips the build's need, so this stone goes to
    // the first upgrade.
    Point().AddToStore(stone);
    EXPECT_THAT(Standing(), ElementsAre("Arrow II"));
    EXPECT_THAT(TowerReports(), ElementsAre(Upgraded("Arrow II", 2)));
    EXPECT_THAT(SaveDataManager::TowerLevels(), ElementsAre(TowerLevel{"arrow", 1}));
    Frame();
    EXPECT_EQ(Puffs(), 1);

    // `preBuilt` is still set on this second load, so the point has to combine its pre-built start
    // with the saved level 1 and end at "Arrow II", not at "Arrow I" or "Arrow III".
    LoadLevel();
    EXPECT_THAT(Standing(), ElementsAre("Arrow II")) << "restored once, not upgraded again for free";
    EXPECT_THAT(RowIcons(point->rows), ElementsAre(crystalIcon));
    EXPECT_THAT(TowerReports(), IsEmpty());
}

// Stones handed to an upgrade and counted at the point (on their way or arrived) are still there after the
// app is killed (no teardown runs) or quits, for a point built in play and for a pre-built one: half the
// upgrade's need still asks for the other half, the whole need completes the upgrade as the start restores
// it.
TEST_F(BuildTowerTest, ItemsHandedToAnUpgradeSurviveAKillOrAQuit) {
    struct Case {
        const char* name;
        bool preBuilt;
        int handed;  // of the 2 stones the upgrade needs
        // When false, nothing steps in and the next LoadLevel() tears the scene down with its
        // saves reaching the real store.
        bool killed;
    };
    const std::vector<Case> cases = {
        {"built, half handed, killed", false, 1, true},
        {"built, half handed, quit", false, 1, false},
        {"pre-built, half handed, killed", true, 1, true},
        {"built, all handed, killed", false, 2, true},
    };
    stonesToUpgrade = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preBuilt = c.preBuilt;
        ASSERT_TRUE(world().LoadSceneNow("Elsewhere"));  // the last case's teardown saves before the clear
        // Each case starts from an empty save. This has to follow the change of scene, or the old
        // scene's teardown would write into the store just cleared.
        settings.values.DeleteAll();
        LoadLevel();
        if (!c.preBuilt) {
            Point().AddToStore(wood);
            Point().AddToStore(wood);
        }
        ASSERT_THAT(Standing(), ElementsAre("Arrow I"));
        DropStore sent;
        sent.Set(stone, c.handed);
        // Announces all the handed stones as on their way, but only one lands below. In the case
        // with 2 handed the second is still in flight when the app ends, and it must count all the
        // same.
        Point().ExpectDrops(sent);
        Point().AddToStore(stone);  // the first one lands

        if (c.killed) {
            // Imitates a kill. The store is copied as it stands, the teardown writes into a
            // throwaway store, and then the copy and the real store are put back. `lost` lives
            // only in this block, so the real store must be set again before it ends.
            const MemorySettingsStore atTheKill = settings.values;
            MemorySettingsStore lost;
            detail::CurrentWorld().services().SetSettings(&lost);
            ASSERT_TRUE(world().LoadSceneNow("Elsewhere"));
            settings.values = atTheKill;
            detail::CurrentWorld().services().SetSettings(&settings);
        }
        LoadLevel();
        // With 1 of 2 stones handed the need left is 2 - 1 = 1. With both handed nothing is left,
        // so the upgrade completes during the load.
        if (c.handed == 1) {
            EXPECT_THAT(Standing(), ElementsAre("Arrow I"));
            EXPECT_EQ(Point().NeedDropCount(stone), 1) << "the handed stone still counts towards the upgrade";
        } else {
            EXPECT_THAT(Standing(), ElementsAre("Arrow II"));
            EXPECT_THAT(SaveDataManager::TowerLevels(), ElementsAre(TowerLevel{"arrow", 1}));
            EXPECT_THAT(RowIcons(point->rows), ElementsAre(crystalIcon));
        }
    }
}

// A save made with content that gave the point more upgrades: the game plays on from the last one and, as
// everywhere in play, writes no log line.
TEST_F(BuildTowerTest, ASavedLevelBeyondTheUpgradesRestoresTheLastTower) {
    SaveDataManager::SetLevelBuyObjects({"arrow"});
    // The point has two upgrades, so a saved 7 has to be held to 2, the last entry, rather than
    // used as an index.
    SaveDataManager::SetTowerLevels({{"arrow", 7}});
    testing::internal::CaptureStderr();
    LoadLevel();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_THAT(Standing(), ElementsAre("Arrow III"));
    EXPECT_THAT(RowIcons(point->rows), IsEmpty());
}

}  // namespace
}  // namespace sf::test
