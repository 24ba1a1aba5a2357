// The vault's transitions (win, loss, recovery), its catalogue look-ups and the loot spawner.
#include "../game_fixture/game_scene.h"

#include "core/save_data_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Report = RecordingEventAnalytics::Call;
using Progress = RecordingProgressionAnalytics::Call;

/// What a listener of the vault saw of the world at the moment it was called.
struct VaultWitness {
    // Filled in by the fixture once its vault exists; both listeners need the pointers below, and
    // Changed needs this one too.
    GameVaultManager* vault = nullptr;
    const RecordingEventAnalytics* events = nullptr;
    const RecordingProgressionAnalytics* progression = nullptr;
    // One line of text per call, in the order heard, so a test can compare order, arguments and
    // world state together.
    std::vector<std::string> heard;

    // Notes the saved level and the number of events at the moment of the call. "last_level 7, 0
    // events" means the listener ran before the level advanced and before anything was reported.
    void Won() {
        heard.push_back("win: last_level " + std::to_string(SaveDataManager::LastLevel()) + ", " +
                        std::to_string(events->calls.size()) + " events");
    }
    // Writes down both the argument and the vault's own answer, so a vault that notifies before it
    // updates its state would give "lost: alive yes". The count covers all progression calls; in
    // these tests they are design events.
    void Changed(bool alive) {
        heard.push_back(std::string(alive ? "standing" : "lost") + ": alive " +
                        (vault->IsPlayerBaseAlive() ? "yes" : "no") + ", " +
                        std::to_string(progression->calls.size()) + " design events");
    }
};

// Adds a witness to the game scene. Tests that register it remove it again at their end, because
// the witness is a member of this derived class and is destroyed before the members of the base
// fixture.
class GameVaultManagerTest : public GameSceneTest {
protected:
    // Initialised while the fixture is being constructed, before any SetUp has run, so the vault
    // pointer copied here is not yet the one to use.
    VaultWitness witness{vault, &events, &progression, {}};
    void SetUp() override {
        // The base has to go first: it sets the vault that the next line copies into the witness.
        GameSceneTest::SetUp();
        witness.vault = vault;
    }
};

TEST_F(GameVaultManagerTest, AWinReportsTheSavedLevelThenAdvancesItAndResetsTheLevelProgressInOrder) {
    // Seeded straight into the stored values, which leaves no entry in the journal. The exact
    // journal comparison below depends on that.
    settings.values.SetInt(SaveDataManager::LAST_LEVEL, 7);
    settings.values.SetString(SaveDataManager::PLAYER_STORE,
                              R"({"Elements":[{"Count":2,"DropName":"Wood"}]})");
    settings.values.SetString(SaveDataManager::LEVEL_BUY_OBJECTS, R"({"Elements":["gate"]})");
    settings.values.SetFloat(SaveDataManager::PLAYER_HP, 0.25f);
    vault->OnPlayerWin.AddListener<&VaultWitness::Won>(&witness);

    // The win runs through listeners, report, then save. With level 7 saved, the report must say 7
    // and the stored number must be 8 afterwards.
    vault->PlayerWin(83, 2);
    EXPECT_THAT(witness.heard, ElementsAre("win: last_level 7, 0 events")) << "listeners run first";
    EXPECT_EQ(events.calls,
              (std::vector<Report>{
                  {Report::Kind::Report,
                   "level_finish",
                   {{"level_number", 7}, {"result", std::string("win")}, {"time", 83}, {"death", 2}}},
                  {Report::Kind::SendNow, {}, {}}}));
    EXPECT_EQ(progression.calls,
              (std::vector<Progress>{{Progress::Kind::Progression,
                                      ProgressionStatus::Complete,
                                      "level7",
                                      {{"level_number", 7}, {"time", 83}, {"death", 2}}}}));
    // One change each, the win's with the next level's number: a kill between them would start the next
    // level with the won one's progress.
    const std::vector<std::string> reset = {
        "begin", "set player_store",          "flush", "set level_drop_objects",
        "flush", "set level_buy_objects",     "flush", "set tower_levels",
        "flush", "set destroyed_enemy_bases", "flush", "set player_hp",
        "flush", "set player_base_hp",        "flush", "set level_base_lost",
        "flush", "set level_play_seconds",    "flush", "set level_collected",
        "flush", "set level_spent",           "flush", "commit"};
    // The reset brings its own begin and commit, so here they sit nested inside the win's pair.
    // Only the outer commit comes last, which puts the new level number and the cleared progress
    // into one change.
    std::vector<std::string> win = {"begin", "set last_level", "flush"};
    win.insert(win.end(), reset.begin(), reset.end());
    win.emplace_back("commit");
    EXPECT_EQ(settings.journal, win);
    EXPECT_EQ(SaveDataManager::LastLevel(), 8);
    // Some of these lists were filled above and others never set; all must now hold an explicit
    // empty list, not a missing value.
    for (std::string_view key : {SaveDataManager::PLAYER_STORE, SaveDataManager::LEVEL_DROP_OBJECTS,
                                 SaveDataManager::LEVEL_BUY_OBJECTS, SaveDataManager::TOWER_LEVELS,
                                 SaveDataManager::DESTROYED_ENEMY_BASES, SaveDataManager::LEVEL_COLLECTED,
                                 SaveDataManager::LEVEL_SPENT})
        EXPECT_EQ(settings.values.GetString(key), R"({"Elements":[]})") << key;
    // Health was seeded as 0.25 and must be back at 1, so the next level does not start with the
    // old damage.
    EXPECT_EQ(SaveDataManager::PlayerHp(), 1.0f);
    EXPECT_EQ(SaveDataManager::PlayerBaseHp(), 1.0f);

    // Clear the journal so that the next comparison sees the reset by itself.
    settings.journal.clear();
    vault->ResetPlayerSave();
    EXPECT_EQ(settings.journal, reset) << "the reset alone leaves the level number alone";
    vault->OnPlayerWin.RemoveListener<&VaultWitness::Won>(&witness);
}

TEST_F(GameVaultManagerTest, LosingTheHeadquartersReportsItBeforeListenersHearAndRecoveryIsHeardEveryTime) {
    settings.values.SetInt(SaveDataManager::LAST_LEVEL, 4);
    // This loss is the first design event, and the one made after the listener is added will be
    // the second.
    vault->LosePlayerBase();  // nobody listening: reported all the same
    EXPECT_EQ(progression.calls,
              (std::vector<Progress>{{Progress::Kind::Design, {}, "lose_base", {{"level", 4}}}}));
    vault->RecoveryPlayerBase();

    vault->OnPlayerBaseChangeState.AddListener<&VaultWitness::Changed>(&witness);
    // The listener hears "2 design events" during this loss, which shows that the report was made
    // before it was called. The recoveries that follow leave the count at 2, so they report
    // nothing.
    vault->LosePlayerBase();
    vault->RecoveryPlayerBase();
    vault->RecoveryPlayerBase();  // already standing: heard again
    EXPECT_THAT(witness.heard,
                ElementsAre("lost: alive no, 2 design events", "standing: alive yes, 2 design events",
                            "standing: alive yes, 2 design events"));
    EXPECT_TRUE(vault->IsPlayerBaseAlive());
    vault->OnPlayerBaseChangeState.RemoveListener<&VaultWitness::Changed>(&witness);
}

TEST_F(GameVaultManagerTest, LookUpsTakeTheFirstCatalogueEntryAndCompareNamesExactly) {
    // A second template for the same wood, so that a look-up by info or by name has two entries to
    // choose from.
    Drop& secondWood = MakeDropTemplate(*wood, "Wood Drop Again");
    // The duplicate goes after woodDrop. Look-ups that returned the last match would give
    // secondWood and fail.
    vault->allDrops = {stoneDrop, woodDrop, &secondWood};
    // Belongs to no entry in the catalogue; the crystal is a known kind without an entry here.
    // Both must give null, as must a null info.
    const DropInfo strangerInfo;
    struct ByInfo {
        const DropInfo* info;
        const Drop* found;
    };
    for (const ByInfo c : {ByInfo{wood, woodDrop}, ByInfo{stone, stoneDrop}, ByInfo{crystal, nullptr},
                           ByInfo{&strangerInfo, nullptr}, ByInfo{nullptr, nullptr}})
        EXPECT_EQ(vault->GetDropByInfo(c.info), c.found) << (c.info ? c.info->Name : "null");
    struct ByName {
        std::string_view name;
        const Drop* found;
    };
    // The near misses cover case ("wood"), a trailing space, a prefix ("Woo") and an empty name.
    // None may match, so names are neither trimmed nor shortened.
    for (const ByName c :
         {ByName{"Wood", woodDrop}, ByName{"Stone", stoneDrop}, ByName{"wood", nullptr},
          ByName{"Wood ", nullptr}, ByName{"Woo", nullptr}, ByName{"", nullptr}, ByName{"Crystal", nullptr}})
        EXPECT_EQ(vault->GetDropByName(c.name), c.found) << "'" << c.name << "'";
}

TEST_F(GameVaultManagerTest, LootComesAsOneCopyPerUnitAtThePointEachTurnedItsOwnWay) {
    const DropInfo uncatalogued;
    // Of the five entries only the first and the last produce copies: 3 wood and 2 stone make 5.
    // The zero, the negative count and the kind without a catalogue entry are passed over, and
    // must not stop the entries after them.
    const std::vector<DropCount> loot = {
        {wood, 3}, {stone, 0}, {crystal, -2}, {&uncatalogued, 2}, {stone, 2}};
    vault->SpawnLoot(loot, {1, 2, 3});

    const std::vector<Drop*> copies = LooseDrops();
    std::vector<const DropInfo*> kinds;
    for (const Drop* copy : copies) {
        kinds.push_back(copy->GetDropInfo());
        EXPECT_EQ(copy->transform().Position(), Vec3(1, 2, 3));
        EXPECT_EQ(copy->transform().Parent(), nullptr);
    }
    // The order is checked too: copies follow the order of the loot list, all units of one entry
    // together.
    EXPECT_THAT(kinds, ElementsAre(wood, wood, wood, stone, stone))
        << "no copies for counts below 1 or unknown kinds";
    // Every pair is compared, 10 pairs for 5 copies, so a repeated turn is caught even between
    // copies that were not made one after the other.
    for (std::size_t i = 0; i < copies.size(); ++i)
        for (std::size_t j = i + 1; j < copies.size(); ++j)
            EXPECT_GT(AngleDegrees(copies[i]->transform().Rotation(), copies[j]->transform().Rotation()),
                      1.0f)
                << i << " and " << j;

    // An empty list is allowed and adds nothing to the copies already lying there.
    vault->SpawnLoot({}, {0, 0, 0});
    EXPECT_EQ(LooseDrops().size(), copies.size());
    Frame();
    EXPECT_EQ(LooseDrops().size(), copies.size()) << "they lie where they were made";
}

TEST_F(GameVaultManagerTest, APlayersStartStandsTheHeadquartersUpAndRegistersItself) {
    // Lose the base first so that the player's start has something to restore. The listener is
    // added afterwards, so the loss is not heard but still counts as the 1 design event seen
    // below.
    vault->LosePlayerBase();
    vault->OnPlayerBaseChangeState.AddListener<&VaultWitness::Changed>(&witness);
    PlayerRig rig = SpawnPlayer({0, 0, 0});
    // Spawning alone registers nothing; the vault learns of the player during the next frame, when
    // its start runs.
    EXPECT_EQ(vault->Player.Get(), nullptr);
    Frame();
    EXPECT_TRUE(vault->IsPlayerBaseAlive());
    EXPECT_THAT(witness.heard, ElementsAre("standing: alive yes, 1 design events"));
    EXPECT_EQ(vault->Player.Get(), &rig.controller);
    // No level number was saved in this test, so the start is reported as level 1.
    EXPECT_THAT(events.calls, ElementsAre(Report{Report::Kind::Report, "level_start", {{"level_number", 1}}},
                                          Report{Report::Kind::SendNow, {}, {}}));
    vault->OnPlayerBaseChangeState.RemoveListener<&VaultWitness::Changed>(&witness);
    // The frame after this call completes the removal. The vault is not told to forget the player;
    // its reference has to read as empty by itself.
    Destroy(rig.controller.gameObject());
    Frame();
    EXPECT_EQ(vault->Player.Get(), nullptr) << "a reference to an unloaded player reads as none";
    EXPECT_THAT(LooseDrops(), IsEmpty());
}

}  // namespace
}  // namespace sf::test
