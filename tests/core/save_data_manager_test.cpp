/*
 * Runs the save-data accessors against an in-memory settings store, then with no store, then
 * against a SQLite store on disk, checking what is read back and what exactly lies under the keys.
 * The fixture tests work on one store from two sides: the accessors reach it through the current
 * world's services, while the test plants or inspects raw values in the same object. A store must
 * be set in those services before the accessors can keep a value, and must be taken out before it
 * is destroyed. The last test leaves the accessors aside and counts heap allocations made while
 * the SQLite store saves.
 */
#include "core/save_data_manager.h"
#include "../storage/temp_folder.h"
#include "allocation_counter.h"
#include "engine/current_world.h"
#include "platform/services.h"
#include "runtime/runtime.h"
#include "storage/memory_settings_store.h"
#include "storage/sqlite_settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace sf {
namespace {

using SDM = SaveDataManager;

// gtest builds a new fixture object for each test, so a test starts with an empty store and a
// flush count of its own.
class SaveDataManagerTest : public ::testing::Test {
protected:
    // Runs after all members are constructed, so the runtime already exists when the current world
    // is asked for its services.
    void SetUp() override { detail::CurrentWorld().services().SetSettings(&store); }
    // Runs before the members are destroyed, so the services drop their pointer while the store is
    // still alive.
    void TearDown() override { detail::CurrentWorld().services().Reset(); }
    MemorySettingsStore store;
    Runtime runtime;  // last, so it ends first, while what it points at still exists
};

// Nothing is written first, so these getters meet missing keys: the level falls back to 1, both
// health fractions to full, coins to 0 and the lists to empty.
TEST_F(SaveDataManagerTest, AnEmptyStoreYieldsEveryDefault) {
    EXPECT_EQ(SDM::LastLevel(), 1);
    EXPECT_EQ(SDM::PlayerHp(), 1.0f);
    EXPECT_EQ(SDM::PlayerBaseHp(), 1.0f);
    EXPECT_TRUE(SDM::DestroyedEnemyBases().empty());
    EXPECT_TRUE(SDM::LevelDropObjects().empty());
    EXPECT_TRUE(SDM::LevelBuyObjects().empty());
    EXPECT_TRUE(SDM::TowerLevels().empty());
    EXPECT_TRUE(SDM::PlayerStore().empty());
    EXPECT_EQ(SDM::Coins(), 0);
    EXPECT_TRUE(SDM::LevelStarsList().empty());
    EXPECT_TRUE(SDM::Upgrades().empty());
}

// A better result replaces the record where it stands and a worse one is dropped: level 3 keeps 2
// after a later 1, level 1 rises from 1 to 3. Records stay in the order in which their levels were
// first recorded, so 3 comes before 1 in the text.
TEST_F(SaveDataManagerTest, TheBestStarsOfALevelNeverGoDown) {
    SDM::RecordStars(3, 2);
    SDM::RecordStars(1, 1);
    SDM::RecordStars(3, 1);
    SDM::RecordStars(1, 3);
    SDM::RecordStars(2, 4);  // more than a level can give: ignored
    EXPECT_EQ(store.GetString("level_stars"),
              R"({"Elements":[{"Level":3,"Stars":2},{"Level":1,"Stars":3}]})");
    EXPECT_EQ(SDM::BestStars(3), 2);
    // The refused 4 is not cut down to 3 and stored; level 2 has no record, and a level without
    // one has 0 stars.
    EXPECT_EQ(SDM::BestStars(2), 0);
}

TEST_F(SaveDataManagerTest, UpgradeLevelsAreKeptOnePerUpgradeAndABadCoinCountReadsAsNone) {
    SDM::SetUpgradeLevel("speed", 1);
    SDM::SetUpgradeLevel("damage", 1);
    // The second write for "speed" changes its existing record, which therefore stays ahead of
    // "damage".
    SDM::SetUpgradeLevel("speed", 2);
    EXPECT_EQ(store.GetString("upgrades"),
              R"({"Elements":[{"Id":"speed","Level":2},{"Id":"damage","Level":1}]})");
    EXPECT_EQ(SDM::UpgradeLevelOf("speed"), 2);
    EXPECT_EQ(SDM::UpgradeLevelOf("keep"), 0);
    // Two records with one Id spoil the whole list: the level reads as 0, not as the first or the
    // last of the two.
    store.SetString("upgrades", R"({"Elements":[{"Id":"speed","Level":2},{"Id":"speed","Level":1}]})");
    EXPECT_EQ(SDM::UpgradeLevelOf("speed"), 0);
    // Planted straight in the store, past the setter, to show that the getter itself turns a
    // negative count into 0.
    store.SetInt("coins", -5);
    EXPECT_EQ(SDM::Coins(), 0);
    SDM::SetCoins(40);
    EXPECT_EQ(SDM::Coins(), 40);
}

TEST_F(SaveDataManagerTest, KeysAreTheSavedNames) {
    // Existing saves are found by these exact names, so a renamed key would lose its saved value.
    // The comparison goes by index, so a new key must also be added here at the same position.
    const std::vector<std::string_view> keys = {
        "last_level",      "destroyed_enemy_bases", "level_drop_objects", "level_buy_objects",
        "tower_levels",    "player_store",          "player_hp",          "player_base_hp",
        "level_collected", "level_spent",           "level_base_lost",    "level_play_seconds",
        "coins",           "level_stars",           "upgrades",           "hints_seen"};
    // These five must have levelProgress false; the other eleven keys must have it true.
    const std::vector<std::string_view> carried = {"last_level", "coins", "level_stars", "upgrades",
                                                   "hints_seen"};
    // Must stop the test on a mismatch, because the loop indexes kKeys up to the size of the list
    // above.
    ASSERT_EQ(SDM::kKeys.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(SDM::kKeys[i].key, keys[i]);
        EXPECT_EQ(SDM::kKeys[i].levelProgress,
                  std::find(carried.begin(), carried.end(), keys[i]) == carried.end());
    }
}

// Each list key: the setter writes exactly this text, flushed, and the getter gives the list back.
TEST_F(SaveDataManagerTest, ListKeysAreWrittenInTheSavedLayoutAndReadBack) {
    // The closures hold the lists below by reference, so those lists must outlive the cases. The
    // text is compared as raw bytes, which pins member order and spacing as well as the values.
    struct Case {
        std::string_view key;
        std::function<void()> write;
        std::function<bool()> readsBack;
        std::string text;
    };
    const std::vector<StoreData> store2 = {{3, "Wood"}, {1, "Stone"}};
    // The second record has an empty Store, which must be written as [] and not left out.
    const std::vector<LevelDrops> drops = {{"gate", {{2, "Stone"}, {5, "Wood"}}}, {"bridge", {}}};
    const std::vector<TowerLevel> towers = {{"tower_a", 1}, {"tower_b", 3}};
    const std::vector<std::string> ids = {"north", "south"};
    const std::vector<Case> cases = {
        {SDM::PLAYER_STORE, [&] { SDM::SetPlayerStore(store2); },
         [&] { return SDM::PlayerStore() == store2; },
         R"({"Elements":[{"Count":3,"DropName":"Wood"},{"Count":1,"DropName":"Stone"}]})"},
        {SDM::LEVEL_DROP_OBJECTS, [&] { SDM::SetLevelDropObjects(drops); },
         [&] { return SDM::LevelDropObjects() == drops; },
         R"({"Elements":[{"Id":"gate","Store":[{"Count":2,"DropName":"Stone"},{"Count":5,"DropName":"Wood"}]},)"
         R"({"Id":"bridge","Store":[]}]})"},
        {SDM::TOWER_LEVELS, [&] { SDM::SetTowerLevels(towers); },
         [&] { return SDM::TowerLevels() == towers; },
         R"({"Elements":[{"Id":"tower_a","Level":1},{"Id":"tower_b","Level":3}]})"},
        {SDM::LEVEL_BUY_OBJECTS, [&] { SDM::SetLevelBuyObjects(ids); },
         [&] { return SDM::LevelBuyObjects() == ids; }, R"({"Elements":["north","south"]})"},
        {SDM::DESTROYED_ENEMY_BASES, [&] { SDM::SetDestroyedEnemyBases(ids); },
         [&] { return SDM::DestroyedEnemyBases() == ids; }, R"({"Elements":["north","south"]})"},
        {SDM::HINTS_SEEN, [&] { SDM::SetHintsSeen(ids); }, [&] { return SDM::HintsSeen() == ids; },
         R"({"Elements":["north","south"]})"},
        {SDM::PLAYER_STORE, [] { SDM::SetPlayerStore({}); }, [] { return SDM::PlayerStore().empty(); },
         R"({"Elements":[]})"},
        {SDM::TOWER_LEVELS, [] { SDM::SetTowerLevels({}); }, [] { return SDM::TowerLevels().empty(); },
         R"({"Elements":[]})"},
        // Authored text goes through as it is: quotes, backslashes and non-ASCII letters.
        {SDM::LEVEL_BUY_OBJECTS,
         [] {
             // \xc3\xa9 is one accented letter in UTF-8, and stays as those two bytes in the saved
             // text, while the quote and backslash gain a JSON escape. The t ends the hex escape
             // before it; a letter from a to f there would be taken as part of it.
             SDM::SetLevelBuyObjects({"a\"b\\c", "\xc3\xa9t\xc3\xa9"});
         },
         [] {
             return SDM::LevelBuyObjects() == std::vector<std::string>{"a\"b\\c", "\xc3\xa9t\xc3\xa9"};
         },
         "{\"Elements\":[\"a\\\"b\\\\c\",\"\xc3\xa9t\xc3\xa9\"]}"},
    };
    // The cases share one store and run in order, so the later empty lists for PLAYER_STORE and
    // TOWER_LEVELS must overwrite the filled ones written earlier.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Flushes add up over the cases, so each case compares with the count just before its own
        // write and allows exactly one more.
        const int flushes = store.FlushCount();
        c.write();
        EXPECT_EQ(store.GetString(c.key), c.text);
        EXPECT_EQ(store.UnflushedWrites(), 0);
        EXPECT_EQ(store.FlushCount(), flushes + 1);
        EXPECT_TRUE(c.readsBack());
    }
}

TEST_F(SaveDataManagerTest, AHintIsMarkedSeenOnceAndAnOldSaveHasSeenNone) {
    EXPECT_FALSE(SDM::HasSeenHint("ruins")) << "a save from before the hints";
    SDM::MarkHintSeen("ruins");
    SDM::MarkHintSeen("frost_tower");
    SDM::MarkHintSeen("ruins");
    EXPECT_EQ(store.GetString(SDM::HINTS_SEEN), R"({"Elements":["ruins","frost_tower"]})");
    EXPECT_TRUE(SDM::HasSeenHint("ruins"));
    EXPECT_FALSE(SDM::HasSeenHint("tower_upgrade"));
    store.SetString(SDM::HINTS_SEEN, "{broken");
    EXPECT_FALSE(SDM::HasSeenHint("ruins")) << "a bad saved list reads as none seen";
}

TEST_F(SaveDataManagerTest, ScalarSettersWriteNativeValuesAndFlush) {
    SDM::SetLastLevel(23);
    EXPECT_EQ(store.GetInt("last_level"), 23);
    // Checked after each setter, so one that left its flush to the next setter would be caught.
    EXPECT_EQ(store.UnflushedWrites(), 0);
    SDM::SetPlayerHp(0.5f);
    EXPECT_EQ(store.GetFloat("player_hp"), 0.5f);
    EXPECT_EQ(store.UnflushedWrites(), 0);
    SDM::SetPlayerBaseHp(0.0f);
    // The fallback passed here is 1, so a 0 can come only from a stored value and not from a
    // missing key.
    EXPECT_EQ(store.GetFloat("player_base_hp", 1.0f), 0.0f);
    EXPECT_EQ(store.UnflushedWrites(), 0);
    EXPECT_EQ(store.FlushCount(), 3);
    EXPECT_EQ(SDM::LastLevel(), 23);
    EXPECT_EQ(SDM::PlayerHp(), 0.5f);
    EXPECT_EQ(SDM::PlayerBaseHp(), 0.0f);
}

TEST_F(SaveDataManagerTest, ReadsAreFreshCopiesThatDoNotTouchTheStore) {
    SDM::SetPlayerStore({{2, "Wood"}});
    std::vector<StoreData> first = SDM::PlayerStore();
    std::vector<StoreData> second = SDM::PlayerStore();
    // Changing one returned list must reach neither the other list nor the store, so callers may
    // edit what they get and nothing is saved until they call the setter.
    first[0].Count = 9;
    first.push_back({1, "Stone"});
    EXPECT_EQ(second, (std::vector<StoreData>{{2, "Wood"}}));
    EXPECT_EQ(SDM::PlayerStore(), (std::vector<StoreData>{{2, "Wood"}}));
}

TEST_F(SaveDataManagerTest, ALevelPastTheAuthoredOnesIsKeptButOneBelowOneReadsAsOne) {
    // There is no upper limit, so even the largest int comes back unchanged, while 0 and negative
    // numbers read as 1.
    const std::vector<std::pair<int, int>> cases = {
        {1, 1}, {57, 57}, {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
        {0, 1}, {-4, 1},  {std::numeric_limits<int>::min(), 1}};
    for (const auto& [stored, read] : cases) {
        store.SetInt("last_level", stored);
        EXPECT_EQ(SDM::LastLevel(), read) << stored;
    }
    // A value of another type is not converted: the text "7" reads as the default 1, not as 7.
    store.SetString("last_level", "7");
    EXPECT_EQ(SDM::LastLevel(), 1);
}

TEST_F(SaveDataManagerTest, AHealthFractionOutsideZeroToOneReadsAsFull) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // NaN compares false with everything, so a check for "below 0 or above 1" alone would let it
    // through; it must read as full like the other bad values.
    const std::vector<std::pair<float, float>> cases = {
        {0.0f, 0.0f},  {0.3f, 0.3f}, {1.0f, 1.0f},  {1.5f, 1.0f},
        {-0.1f, 1.0f}, {kInf, 1.0f}, {-kInf, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const auto& [stored, read] : cases) {
        store.SetFloat("player_hp", stored);
        store.SetFloat("player_base_hp", stored);
        EXPECT_EQ(SDM::PlayerHp(), read) << stored;
        EXPECT_EQ(SDM::PlayerBaseHp(), read) << stored;
    }
    // An integer under a float key counts as missing, so this reads as full health and not as 0.
    store.SetInt("player_hp", 0);
    EXPECT_EQ(SDM::PlayerHp(), 1.0f);
}

TEST_F(SaveDataManagerTest, ATextThatIsNotTheSavedLayoutReadsAsAnEmptyList) {
    // Well-formed JSON of 100000 arrays inside one another, which a parser that recurses per level
    // could answer by running out of stack. It must be refused like any other wrong layout.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Mostly near misses, each breaking one rule: 2147483648 is one more than an int holds,
    // 18446744073709551616 one more than 64 unsigned bits hold, and 1e400 is beyond a double.
    // Others have a zero count, a repeated name, an extra member or a second document behind the
    // first.
    const std::vector<std::string> badTexts = {
        "",
        "{broken",
        "null",
        R"(["Wood"])",
        R"({"Elements":null})",
        R"({"elements":[]})",
        R"({"Elements":[],"Extra":[]})",
        R"({"Elements":[{"Count":1,"DropName":"Wood"}]} {"Elements":[]})",
        R"({"Elements":[{"Count":NaN,"DropName":"Wood"}]})",
        R"({"Elements":[{"Count":1e400,"DropName":"Wood"}]})",
        R"({"Elements":[{"Count":-1e400,"DropName":"Wood"}]})",
        R"({"Elements":[{"Count":18446744073709551616,"DropName":"Wood"}]})",
        R"({"Elements":[{"Count":2147483648,"DropName":"Wood"}]})",
        R"({"Elements":[{"Count":1.5,"DropName":"Wood"}]})",
        R"({"Elements":[{"Count":0,"DropName":"Wood"}]})",
        R"({"Elements":[{"Count":1,"DropName":null}]})",
        R"({"Elements":[{"Count":1,"DropName":"W"},{"Count":1,"DropName":"W"}]})",
        "{\"Elements\":[{\"Count\":1,\"DropName\":\"\xff\"}]}",
        deep,
        "{\"Elements\":" + deep + "}",
    };
    for (const std::string& text : badTexts) {
        // Cut to 80 characters because the nested texts are over 200000 long.
        SCOPED_TRACE(text.substr(0, 80));
        store.SetString("player_store", text);
        EXPECT_TRUE(SDM::PlayerStore().empty());
    }
    // The same rules hold inside nested records and for the other record kinds.
    const std::vector<std::pair<std::string_view, std::string>> otherKeys = {
        {SDM::LEVEL_DROP_OBJECTS, R"({"Elements":[{"Id":"gate","Store":[{"Count":-2,"DropName":"Wood"}]}]})"},
        {SDM::LEVEL_DROP_OBJECTS, R"({"Elements":[{"Id":"gate"}]})"},
        {SDM::TOWER_LEVELS, R"({"Elements":[{"Id":"t","Level":0}]})"},
        {SDM::TOWER_LEVELS, R"({"Elements":[{"Level":2,"Id":7}]})"},
        {SDM::LEVEL_BUY_OBJECTS, R"({"Elements":["a",{}]})"},
        {SDM::DESTROYED_ENEMY_BASES, R"({"Elements":"north"})"},
    };
    for (const auto& [key, text] : otherKeys) {
        SCOPED_TRACE(text);
        store.SetString(key, text);
        // All four lists are read for each text: the one whose key holds it must refuse it, and
        // the others have no key at that moment.
        EXPECT_TRUE(SDM::LevelDropObjects().empty());
        EXPECT_TRUE(SDM::TowerLevels().empty());
        EXPECT_TRUE(SDM::LevelBuyObjects().empty());
        EXPECT_TRUE(SDM::DestroyedEnemyBases().empty());
        // Removes the bad text so the next one is tested alone.
        store.DeleteKey(key);
    }
    store.SetInt("tower_levels", 5);
    EXPECT_TRUE(SDM::TowerLevels().empty());
}

TEST_F(SaveDataManagerTest, MembersInAnotherOrderAndSpacingStillRead) {
    // The writer fixes member order and spacing, but the reader depends on neither.
    store.SetString("tower_levels", " { \"Elements\" : [ { \"Level\" : 2 , \"Id\" : \"t\" } ] } ");
    EXPECT_EQ(SDM::TowerLevels(), (std::vector<TowerLevel>{{"t", 2}}));
}

TEST_F(SaveDataManagerTest, NamesThatAreNotUtf8AreWrittenWithoutFailing) {
    // The byte \xff cannot occur in UTF-8, and the reader refuses a whole list that contains it.
    // The writer puts the replacement character U+FFFD (ef bf bd) in its place, so one bad name is
    // altered but the list still loads.
    SDM::SetPlayerStore({{1, "bad\xff"}});
    EXPECT_EQ(store.GetString("player_store"),
              "{\"Elements\":[{\"Count\":1,\"DropName\":\"bad\xef\xbf\xbd\"}]}");
    EXPECT_EQ(SDM::PlayerStore(), (std::vector<StoreData>{{1, "bad\xef\xbf\xbd"}}));
}

// No store is set here, so the setters must return quietly and the getters must give defaults, not
// the 5 or 0.5 just passed in.
TEST(SaveDataManagerWithoutAStore, ReadsDefaultsAndDropsWrites) {
    Runtime runtime;
    SDM::SetLastLevel(5);
    SDM::SetPlayerStore({{1, "Wood"}});
    SDM::SetPlayerHp(0.5f);
    EXPECT_EQ(SDM::LastLevel(), 1);
    EXPECT_TRUE(SDM::PlayerStore().empty());
    EXPECT_EQ(SDM::PlayerHp(), 1.0f);
}

TEST(SaveDataManagerOnTheDeviceStore, ProgressSurvivesReopeningTheStore) {
    Runtime runtime;
    test::TempFolder folder;
    {
        // The inner scope closes this store before another opens on the same folder, so the values
        // checked below must have come from disk.
        SqliteSettingsStore device(folder.Path());
        detail::CurrentWorld().services().SetSettings(&device);
        SDM::SetLastLevel(3);
        SDM::SetLevelDropObjects({{"gate", {{2, "Stone"}}}});
        SDM::SetPlayerBaseHp(0.25f);
        // The services must let go of the store before the scope destroys it.
        detail::CurrentWorld().services().Reset();
    }
    SqliteSettingsStore device(folder.Path());
    detail::CurrentWorld().services().SetSettings(&device);
    EXPECT_EQ(SDM::LastLevel(), 3);
    EXPECT_EQ(SDM::LevelDropObjects(), (std::vector<LevelDrops>{{"gate", {{2, "Stone"}}}}));
    EXPECT_EQ(SDM::PlayerBaseHp(), 0.25f);
    // Never written, so it still reads as full after reopening, next to a base health that was.
    EXPECT_EQ(SDM::PlayerHp(), 1.0f);
    detail::CurrentWorld().services().Reset();
}

// The game saves in a transaction at every pickup, and what it writes first in one save it may write second
// in the next: a text written where a number was kept reuses a text given up before, so saving goes on
// without the heap once each text has been as long.
TEST(SaveDataManagerOnTheDeviceStore, SavesThatWriteTextsAndNumbersInTurnReachNoHeapOnceWarm) {
    test::TempFolder folder;
    SqliteSettingsStore device(folder.Path());
    // At 200 characters the text is too long for a string's inline buffer in the usual standard
    // libraries, so holding it takes heap memory unless an earlier buffer is reused.
    const std::string list(200, 'w');
    const auto save = [&](int pickup) {
        const SettingsTransaction oneChange(device);
        // Even pickups write the number first and odd ones the text, so the same position in a
        // save holds a number one time and a text the next.
        if (pickup % 2 == 0) {
            device.SetInt("coins", pickup);
            device.SetString("store", list);
        } else {
            device.SetString("store", list);
            device.SetInt("coins", pickup);
        }
    };
    // Four saves warm up both orders twice before counting starts.
    for (int pickup = 0; pickup < 4; ++pickup) save(pickup);
    // With a counter that does not count, the difference below would be zero whatever the store
    // did.
    ASSERT_TRUE(bench::AllocationCounterIsLive());
    const uint64_t before = bench::AllocationCount();
    for (int pickup = 4; pickup < 24; ++pickup) save(pickup);
    EXPECT_EQ(bench::AllocationCount() - before, 0u);
    EXPECT_EQ(device.GetInt("coins"), 23);
    EXPECT_EQ(device.GetString("store"), list);
}

}  // namespace
}  // namespace sf
