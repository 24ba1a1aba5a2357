/*
 * Runs the save tool's show, reset and set commands and checks the exit code, both output texts
 * and what the store holds afterwards. Most tests go through RunTool with a store in memory, while
 * the last passes a folder and lets the tool open the store itself. The tool returns 0 on success,
 * 2 for a command, key or value it refuses, and 1 for a folder it cannot open. A Runtime is
 * constructed before the first command in each test, as the tool works with a world.
 */
#include "app/save_tool.h"
#include "../storage/temp_folder.h"
#include "core/save_data_manager.h"
#include "engine/current_world.h"
#include "runtime/runtime.h"
#include "storage/memory_settings_store.h"
#include "storage/sqlite_settings_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

namespace sf {
namespace {

// Normal output and errors are kept apart so that a test can demand that one of them is empty.
struct ToolRun {
    int result;
    std::string out;
    std::string err;
};

ToolRun RunTool(SettingsStore& store, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int result = RunSaveTool(detail::CurrentWorld(), args, store, out, err);
    return {result, out.str(), err.str()};
}

// A store holding one valid value under every key.
void FillValid(SettingsStore& store) {
    // The values use the type the game stores under each key: whole numbers, floats, or lists as
    // JSON text. A set key prints its value in show and a missing one prints "not set", so losing
    // any of these changes the output.
    store.SetInt("last_level", 4);
    store.SetString("destroyed_enemy_bases", R"({"Elements":["north"]})");
    store.SetString("level_drop_objects",
                    R"({"Elements":[{"Id":"gate","Store":[{"Count":1,"DropName":"Wood"}]}]})");
    store.SetString("level_buy_objects", R"({"Elements":["bridge"]})");
    store.SetString("tower_levels", R"({"Elements":[{"Id":"tower","Level":1}]})");
    store.SetString("player_store", R"({"Elements":[{"Count":2,"DropName":"Stone"}]})");
    store.SetFloat("player_hp", 0.5f);
    store.SetFloat("player_base_hp", 0.25f);
    store.SetInt("level_play_seconds", 42);
    store.SetInt("coins", 90);
    store.SetString("level_stars", R"({"Elements":[{"Level":3,"Stars":2}]})");
    store.SetString("upgrades", R"({"Elements":[{"Id":"speed","Level":1}]})");
    store.SetString("hints_seen", R"({"Elements":["ruins"]})");
}

// Covers the ways a value can be off: missing, of the wrong type, out of range, or text that does
// not parse. Show still returns 0 and writes no error, because a bad value is part of the report,
// which gives the stored value and what the game uses in its place.
TEST(SaveTool, ShowPrintsEveryKeyAndHowTheGameReadsBadOrMissingValues) {
    Runtime runtime;
    MemorySettingsStore store;
    store.SetInt("last_level", 0);
    // One bad element spoils the whole list: "north" is valid, yet the 7 after it makes the key
    // read as an empty list.
    store.SetString("destroyed_enemy_bases", R"({"Elements":["north",7]})");
    store.SetString("level_buy_objects", R"({"Elements":["bridge"]})");
    // A number under a key that holds text. The report gives only the type problem, without the 3.
    store.SetInt("tower_levels", 3);
    store.SetString("player_store", "{broken");
    store.SetFloat("player_hp", std::numeric_limits<float>::quiet_NaN());
    store.SetFloat("player_base_hp", 1.5f);
    store.SetString("level_collected", R"({"Elements":[{"Count":0,"DropName":"Wood"}]})");
    store.SetInt("coins", -4);
    store.SetString("upgrades", R"({"Elements":[{"Id":"speed","Level":2}]})");
    store.SetString("settings_sound", "off");
    // Settings are stored as text even when they are numbers, so 1.2 is parsed first and then
    // refused by its range.
    store.SetString("settings_volume", "1.2");
    // A whole number is the wrong type here, so 0 does not mean off and the setting reads as its
    // default, on.
    store.SetInt("settings_haptics", 0);
    store.SetString("settings_frame_rate", "30");
    // Words are matched with their case: "Fixed" is refused although "fixed" is accepted, and the
    // same goes for "LARGE" below.
    store.SetString("settings_joystick", "Fixed");
    store.SetString("settings_joystick_size", "0.1");
    store.SetString("hints_seen", R"({"Elements":["ruins",3]})");
    store.SetString("settings_text_size", "LARGE");
    store.SetString("settings_colour_safe", "on");

    const ToolRun run = RunTool(store, {"show"});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.err, "");
    // Holds one line per key in the order show prints them, except player_store, which is checked
    // separately below.
    const std::string expected =
        "last_level = 0 (below 1; reads as 1)\n"
        "destroyed_enemy_bases = {\"Elements\":[\"north\",7]} (refused: Elements[1]: expected a string; "
        "reads as "
        "an empty list)\n"
        "level_drop_objects = (not set; reads as an empty list)\n"
        "level_buy_objects = {\"Elements\":[\"bridge\"]}\n"
        "tower_levels = (not a text; reads as an empty list)\n"
        "player_hp = (not a number; reads as 1)\n"
        "player_base_hp = 1.5 (outside 0..1; reads as 1)\n"
        "level_collected = {\"Elements\":[{\"Count\":0,\"DropName\":\"Wood\"}]} (refused: Elements[0].Count: "
        "expected a whole number from 1 to 2147483647; reads as an empty list)\n"
        "level_spent = (not set; reads as an empty list)\n"
        "level_base_lost = (not set; reads as 0)\n"
        "level_play_seconds = (not set; reads as 0)\n"
        "coins = -4 (below 0; reads as 0)\n"
        "level_stars = (not set; reads as an empty list)\n"
        "upgrades = {\"Elements\":[{\"Id\":\"speed\",\"Level\":2}]}\n"
        "hints_seen = {\"Elements\":[\"ruins\",3]} (refused: Elements[1]: expected a string; reads as an "
        "empty list)\n"
        "settings_sound = off\n"
        "settings_volume = 1.2 (refused: wants a number from 0 to 1; reads as 0.8)\n"
        "settings_music_volume = (not set; reads as 0.7)\n"
        "settings_effects_volume = (not set; reads as 1)\n"
        "settings_haptics = (not a text; reads as on)\n"
        "settings_camera_shake = (not set; reads as on)\n"
        "settings_frame_rate = 30\n"
        "settings_joystick = Fixed (refused: wants floating or fixed; reads as floating)\n"
        "settings_joystick_size = 0.1\n"
        "settings_text_size = LARGE (refused: wants normal or large; reads as normal)\n"
        "settings_colour_safe = on\n";
    // player_store's parse message comes from the JSON reader; check its line apart.
    std::string out = run.out;
    // Only the start and the end of this line are compared, since the words between them belong to
    // the JSON reader.
    const auto start = out.find("player_store = {broken (refused: not JSON: ");
    ASSERT_NE(start, std::string::npos) << out;
    const auto end = out.find('\n', start);
    EXPECT_NE(out.substr(start, end - start).find("; reads as an empty list)"), std::string::npos);
    // Removes the line together with its newline, hence the + 1, so that the remaining text can be
    // compared exactly. That comparison also catches an extra line or a changed order.
    out.erase(start, end - start + 1);
    EXPECT_EQ(out, expected);
}

TEST(SaveTool, ResetClearsTheLevelProgressOrEverything) {
    Runtime runtime;
    MemorySettingsStore store;
    FillValid(store);
    // A key the tool does not know: a plain reset must leave it, and a reset with --all must
    // remove it.
    store.SetString("unrelated", "kept by a level reset");

    ASSERT_EQ(RunTool(store, {"reset"}).result, 0);
    // The key table decides what a plain reset clears. A key not marked as level progress must
    // still be present afterwards, so a new one of that kind also needs a value in FillValid or
    // this loop fails.
    for (const auto& info : SaveDataManager::kKeys)
        EXPECT_EQ(store.HasKey(info.key), !info.levelProgress) << info.key;
    // The loop proves only that the keys exist; these two lines check that their values are
    // untouched.
    EXPECT_EQ(store.GetInt("last_level"), 4);
    EXPECT_EQ(store.GetInt("coins"), 90);
    EXPECT_TRUE(store.HasKey("unrelated"));
    // The tool must flush its own changes before it returns, so none are left waiting in the
    // store.
    EXPECT_EQ(store.UnflushedWrites(), 0);

    ASSERT_EQ(RunTool(store, {"reset", "--all"}).result, 0);
    EXPECT_FALSE(store.HasKey("last_level"));
    EXPECT_FALSE(store.HasKey("unrelated"));
    EXPECT_EQ(store.UnflushedWrites(), 0);
}

TEST(SaveTool, SetStoresAcceptedValuesInTheGamesOwnLayout) {
    Runtime runtime;
    struct Case {
        // The value is what is typed and shown is what the tool prints back, which differs where
        // the input is rewritten into the stored layout.
        std::string key, value, shown;
    };
    const std::vector<Case> cases = {
        {"last_level", "1", "1"},
        {"last_level", "2147483647", "2147483647"},
        {"player_hp", "0", "0"},
        {"player_hp", "1", "1"},
        {"player_base_hp", "0.25", "0.25"},
        {"player_store", R"( { "Elements" : [ { "DropName" : "Wood" , "Count" : 3 } ] } )",
         R"({"Elements":[{"Count":3,"DropName":"Wood"}]})"},
        {"player_store", R"({"Elements":[]})", R"({"Elements":[]})"},
        {"level_spent", R"({"Elements":[{"DropName":"Wood","Count":7}]})",
         R"({"Elements":[{"Count":7,"DropName":"Wood"}]})"},
        {"level_drop_objects",
         R"({"Elements":[{"Id":"gate","Store":[{"Count":2,"DropName":"Stone"}]},{"Id":"x","Store":[]}]})",
         R"({"Elements":[{"Id":"gate","Store":[{"Count":2,"DropName":"Stone"}]},{"Id":"x","Store":[]}]})"},
        {"tower_levels", R"({"Elements":[{"Id":"t1","Level":2},{"Id":"t1","Level":1}]})",
         R"({"Elements":[{"Id":"t1","Level":2},{"Id":"t1","Level":1}]})"},
        {"level_buy_objects", R"({"Elements":["a","\u00e9"]})", "{\"Elements\":[\"a\",\"\xc3\xa9\"]}"},
        {"destroyed_enemy_bases", R"({"Elements":[]})", R"({"Elements":[]})"},
        {"coins", "0", "0"},
        {"coins", "1250", "1250"},
        {"level_play_seconds", "0", "0"},
        {"level_play_seconds", "315", "315"},
        {"level_stars", R"({"Elements":[{"Stars":2,"Level":7}]})", R"({"Elements":[{"Level":7,"Stars":2}]})"},
        {"upgrades", R"({"Elements":[{"Id":"speed","Level":3}]})",
         R"({"Elements":[{"Id":"speed","Level":3}]})"},
        {"settings_sound", "off", "off"},
        {"settings_volume", "0", "0"},
        {"settings_volume", "0.50", "0.5"},
        {"settings_volume", "-0", "0"},
        {"settings_music_volume", "0.25", "0.25"},
        {"settings_effects_volume", "1", "1"},
        {"settings_haptics", "on", "on"},
        {"settings_camera_shake", "off", "off"},
        {"settings_frame_rate", "30", "30"},
        {"settings_joystick", "fixed", "fixed"},
        {"settings_joystick_size", "0.2", "0.2"},
        {"settings_joystick_size", "0.08", "0.08"},
        {"hints_seen", R"({"Elements":["frost_tower", "first_drag"]})",
         R"({"Elements":["frost_tower","first_drag"]})"},
        {"settings_text_size", "large", "large"},
        {"settings_colour_safe", "on", "on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " " + c.value);
        // Every case gets an empty store, so a value left by an earlier case with the same key
        // cannot make it pass.
        MemorySettingsStore store;
        const ToolRun run = RunTool(store, {"set", c.key, c.value});
        EXPECT_EQ(run.result, 0) << run.err;
        EXPECT_EQ(run.out, c.key + " = " + c.shown + "\n");
        EXPECT_EQ(store.UnflushedWrites(), 0);
        // A second command reads the value back, which shows that it was stored and not just
        // echoed. The newline in the searched text matters: without it "coins = 1" would also
        // match "coins = 1250".
        EXPECT_NE(RunTool(store, {"show"}).out.find(c.key + " = " + c.shown + "\n"), std::string::npos);
    }
}

TEST(SaveTool, ABadCommandKeyOrValueIsNamedAndChangesNothing) {
    Runtime runtime;
    struct Case {
        std::vector<std::string> args;
        // A fragment of the message. Where several cases break the same rule, the first gives the
        // full wording and later ones often only the part that quotes the value.
        std::string expectedError;
    };
    // The argument count leaves out the command itself, so "show extra" has 1. A number must use
    // up its whole text, which refuses 0.5x, and a count must be written as a whole number, which
    // refuses 2.0 as well as 3000000000, beyond the limit of 2147483647. The frame rate must match
    // exactly, so 060 is not 60. List errors give the path to the fault, such as
    // Elements[0].Store[1].Count, and a repeat is reported at its second place. For 1e400, too
    // large for a double, only the refusal is checked.
    const std::vector<Case> cases = {
        {{}, "missing command"},
        {{"frobnicate"}, "cannot run 'frobnicate'"},
        {{"show", "extra"}, "cannot run 'show' with 1 argument(s)"},
        {{"reset", "--everything"}, "cannot run 'reset'"},
        {{"set", "last_level"}, "cannot run 'set' with 1 argument(s)"},
        {{"set", "bogus", "1"}, "unknown key 'bogus'; the keys are last_level, destroyed_enemy_bases"},
        {{"set", "LAST_LEVEL", "1"}, "unknown key 'LAST_LEVEL'"},
        {{"set", "last_level", "0"}, "last_level wants a level number from 1 to 2147483647, not '0'"},
        {{"set", "last_level", "-3"}, "not '-3'"},
        {{"set", "last_level", "abc"}, "not 'abc'"},
        {{"set", "last_level", "1.5"}, "not '1.5'"},
        {{"set", "last_level", "99999999999"}, "not '99999999999'"},
        {{"set", "last_level", ""}, "not ''"},
        {{"set", "player_hp", "1.5"}, "player_hp wants a health fraction from 0 to 1, not '1.5'"},
        {{"set", "player_hp", "-0.1"}, "not '-0.1'"},
        {{"set", "player_base_hp", "nan"}, "player_base_hp wants a health fraction from 0 to 1, not 'nan'"},
        {{"set", "player_base_hp", "inf"}, "not 'inf'"},
        {{"set", "player_hp", "0.5x"}, "not '0.5x'"},
        {{"set", "coins", "-1"}, "coins wants a whole number from 0 to 2147483647, not '-1'"},
        {{"set", "coins", "12.5"}, "not '12.5'"},
        {{"set", "level_play_seconds", "-3"},
         "level_play_seconds wants a whole number from 0 to 2147483647, not '-3'"},
        {{"set", "level_stars", R"({"Elements":[{"Level":1,"Stars":4}]})"},
         "refused: Elements[0].Stars: expected a whole number from 1 to 3"},
        {{"set", "level_stars", R"({"Elements":[{"Level":0,"Stars":1}]})"}, "Elements[0].Level: expected"},
        {{"set", "level_stars", R"({"Elements":[{"Level":2,"Stars":1},{"Level":2,"Stars":3}]})"},
         "Elements[1]: Level 2 occurs twice in one list"},
        {{"set", "upgrades", R"({"Elements":[{"Id":"speed","Level":0}]})"}, "Elements[0].Level: expected"},
        {{"set", "upgrades", R"({"Elements":[{"Id":"a","Level":1},{"Id":"a","Level":2}]})"},
         "Elements[1]: Id 'a' occurs twice in one list"},
        {{"set", "player_store", "not json"}, "value for player_store refused: not JSON"},
        {{"set", "player_store", ""}, "value for player_store refused: not JSON"},
        {{"set", "player_store", "[]"}, "refused: expected an object"},
        {{"set", "player_store", "{}"}, "refused: missing member 'Elements'"},
        {{"set", "player_store", R"({"Elements":{}})"}, "refused: Elements: expected an array"},
        {{"set", "player_store", R"({"Elements":[],"Version":2})"}, "refused: unexpected member 'Version'"},
        {{"set", "player_store", R"({"Elements":[{"Count":0,"DropName":"Wood"}]})"},
         "refused: Elements[0].Count: expected a whole number from 1 to 2147483647"},
        {{"set", "player_store", R"({"Elements":[{"Count":"3","DropName":"Wood"}]})"},
         "Elements[0].Count: expected"},
        {{"set", "player_store", R"({"Elements":[{"Count":2.0,"DropName":"Wood"}]})"},
         "Elements[0].Count: expected"},
        {{"set", "player_store", R"({"Elements":[{"Count":3000000000,"DropName":"Wood"}]})"},
         "Elements[0].Count: expected"},
        {{"set", "player_store", R"({"Elements":[{"Count":1e400,"DropName":"Wood"}]})"}, "refused"},
        {{"set", "player_store", R"({"Elements":[{"Count":3}]})"}, "Elements[0]: missing member 'DropName'"},
        {{"set", "player_store", R"({"Elements":[{"Count":3,"DropName":"Wood","Extra":1}]})"},
         "Elements[0]: unexpected member 'Extra'"},
        {{"set", "player_store",
          R"({"Elements":[{"Count":1,"DropName":"Wood"},{"Count":2,"DropName":"Wood"}]})"},
         "Elements[1]: DropName 'Wood' occurs twice in one list"},
        {{"set", "player_store", R"({"Elements":[]} trailing)"}, "not JSON"},
        {{"set", "level_drop_objects",
          R"({"Elements":[{"Id":"g","Store":[{"Count":1,"DropName":"A"},{"Count":-1,"DropName":"B"}]}]})"},
         "Elements[0].Store[1].Count: expected a whole number from 1"},
        {{"set", "level_drop_objects", R"({"Elements":[{"Id":5,"Store":[]}]})"},
         "Elements[0].Id: expected a string"},
        {{"set", "tower_levels", R"({"Elements":[{"Id":"t","Level":0}]})"},
         "Elements[0].Level: expected a whole number from 1"},
        {{"set", "level_buy_objects", R"({"Elements":[1]})"}, "Elements[0]: expected a string"},
        {{"set", "destroyed_enemy_bases", R"({"Elements":[null]})"}, "Elements[0]: expected a string"},
        {{"set", "hints_seen", R"({"Elements":[true]})"}, "Elements[0]: expected a string"},
        {{"set", "settings_text_size", "huge"}, "settings_text_size wants normal or large, not 'huge'"},
        {{"set", "settings_colour_safe", "yes"}, "settings_colour_safe wants on or off, not 'yes'"},
        {{"set", "settings_sound", "true"}, "settings_sound wants on or off, not 'true'"},
        {{"set", "settings_haptics", "ON"}, "settings_haptics wants on or off, not 'ON'"},
        {{"set", "settings_volume", "1.01"}, "settings_volume wants a number from 0 to 1, not '1.01'"},
        {{"set", "settings_volume", "nan"}, "not 'nan'"},
        {{"set", "settings_frame_rate", "45"}, "settings_frame_rate wants 60 or 30, not '45'"},
        {{"set", "settings_frame_rate", "060"}, "not '060'"},
        {{"set", "settings_joystick", "floaty"}, "settings_joystick wants floating or fixed, not 'floaty'"},
        {{"set", "settings_joystick_size", "0.5"},
         "settings_joystick_size wants a fraction of the screen's shorter"},
        {{"set", "settings_joystick_size", "0.07"}, "not '0.07'"},
        {{"set", "settings_camera_shake", ""}, "not ''"},
    };
    for (const Case& c : cases) {
        std::string trace;
        // The brackets keep empty arguments visible: a set with no text ends in [].
        for (const std::string& a : c.args) trace += "[" + a + "]";
        SCOPED_TRACE(trace);
        MemorySettingsStore store;
        FillValid(store);
        // Filling the store leaves writes pending. Flushing them brings the counter to 0, so that
        // a later count above 0 can come only from the refused command.
        store.Flush();
        // Taken before the command runs, as the state the store must still have afterwards.
        const std::string before = RunTool(store, {"show"}).out;

        const ToolRun run = RunTool(store, c.args);
        EXPECT_EQ(run.result, 2);
        // A refusal goes to the error text alone, so nothing on the normal output can be mistaken
        // for a result.
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.expectedError), std::string::npos) << run.err;
        EXPECT_EQ(store.UnflushedWrites(), 0) << "a refused command wrote to the store";
        // The counter above would miss a change that was written and flushed at once; comparing
        // the full listing catches that.
        EXPECT_EQ(RunTool(store, {"show"}).out, before);
    }
}

// Uses the form of RunSaveTool that takes a folder, so opening the store is part of what is
// tested.
TEST(SaveTool, WorksOnTheDataFolderAndReportsAFolderItCannotOpen) {
    Runtime runtime;
    test::TempFolder folder;
    std::ostringstream out, err;
    EXPECT_EQ(RunSaveTool(runtime.world(), {"set", "last_level", "9"}, folder.Path(), out, err), 0)
        << err.str();
    // A new store opened on the same folder reads the 9, which shows that the value reached the
    // disk and did not just live in the tool's own store.
    EXPECT_EQ(SqliteSettingsStore(folder.Path()).GetInt("last_level"), 9);

    { std::ofstream(folder / "file") << "x"; }
    std::ostringstream out2, err2;
    // "file" is a regular file, so no data folder can exist beneath it. The command itself is
    // valid, which is why the result is 1 and not the 2 of a refused command.
    EXPECT_EQ(RunSaveTool(runtime.world(), {"show"}, folder / "file" / "data", out2, err2), 1);
    // The message must contain the full path, so that the user can see which folder failed.
    EXPECT_NE(err2.str().find((folder / "file" / "data").string()), std::string::npos) << err2.str();
}

}  // namespace
}  // namespace sf
