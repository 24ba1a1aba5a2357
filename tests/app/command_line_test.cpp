/*
 * Hands lists of words to ParseCommandLine and compares what comes back: a command with its kind,
 * options and remaining words, or no command and an error text. Good input is checked field by
 * field, after an assertion that there is a command to read. Bad input runs through tables that
 * pair the words with the exact message. The tests share no state and can run in any order.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

// Options with a value and plain switches are mixed on purpose, so a switch that swallowed the
// next word, or an option that left its value behind, would upset the fields after it.
TEST(CommandLineTest, GameOptionsAreRead) {
    const auto r = ParseCommandLine({"--headless", "--frames", "120",          "--data-dir",   "/tmp/x",
                                     "--size",     "720x1280", "--screenshot", "shot.png",     "--seed",
                                     "9",          "--menu",   "settings",     "--stats",      "--record",
                                     "run.txt",    "--hash",   "--json",       "--minute-log", "frames.txt"});
    // Stops here with the parser's own message on failure, since the lines below dereference the
    // command.
    ASSERT_TRUE(r.command) << r.error;
    // A reference into the result, valid as long as r is.
    const GameOptions& o = r.command->options;
    EXPECT_EQ(r.command->kind, Command::Kind::Play);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.seed, 9u);
    EXPECT_EQ(o.menu, "settings");
    EXPECT_TRUE(o.stats);
    EXPECT_EQ(o.record, "run.txt");
    EXPECT_TRUE(o.hash);
    EXPECT_TRUE(o.json);
    EXPECT_EQ(o.minuteLog, "frames.txt");
}

// The shared folder option is taken out wherever it stands, and what is left keeps its order.
TEST(CommandLineTest, SubCommandsKeepTheirOwnWordsAndShareTheDataFolder) {
    const auto r = ParseCommandLine({"save", "set", "last_level", "3", "--data-dir", "d"});
    ASSERT_TRUE(r.command);
    EXPECT_EQ(r.command->kind, Command::Kind::Save);
    EXPECT_EQ(r.command->options.dataDir, "d");
    // The word that chose the command is used up, so rest starts with the action.
    EXPECT_EQ(r.command->rest, (std::vector<std::string>{"set", "last_level", "3"}));

    // Here two words make up the command, and both are gone from rest.
    const auto check = ParseCommandLine({"content", "check", "some/dir"});
    ASSERT_TRUE(check.command);
    EXPECT_EQ(check.command->kind, Command::Kind::ContentCheck);
    EXPECT_EQ(check.command->rest, (std::vector<std::string>{"some/dir"}));
}

// Messages are compared whole, so a change of wording in the parser has to be made here as well.
TEST(CommandLineTest, BadArgumentsNameWhatIsWrong) {
    // A missing value and an empty one are different mistakes: a bare --record needs a value,
    // while --record followed by an empty word needs a path. The size 10x10 has the right form but
    // lies under the minimum of 64, and 100 lacks its second half; both get the same message.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "--frames wants a whole number >= 0, not 'ten'"},
        {{"--frames", "-1"}, "--frames wants a whole number >= 0, not '-1'"},
        {{"--size", "100"}, "--size wants WIDTHxHEIGHT between 64 and 8192, not '100'"},
        {{"--size", "10x10"}, "--size wants WIDTHxHEIGHT between 64 and 8192, not '10x10'"},
        {{"--wat"}, "unknown argument '--wat'"},
        {{"--menu"}, "--menu needs a value"},
        {{"--menu", "options"}, "--menu wants pause, settings, shop or map, not 'options'"},
        {{"content", "lint"}, "content: the only sub-command is 'check'"},
        {{"--data-dir", ""}, "--data-dir needs a path, not an empty one"},
        {{"save", "show", "--data-dir", ""}, "--data-dir needs a path, not an empty one"},
        {{"--content", ""}, "--content needs a path, not an empty one"},
        {{"--script", ""}, "--script needs a path, not an empty one"},
        {{"--record", ""}, "--record needs a path, not an empty one"},
        {{"--record"}, "--record needs a value"},
        {{"--minute-log", ""}, "--minute-log needs a path, not an empty one"},
    };
    for (const auto& c : cases) {
        const auto r = ParseCommandLine(c.args);
        // A refused line must give no command at all, so a caller cannot run one that was half
        // read.
        EXPECT_FALSE(r.command) << c.error;
        EXPECT_EQ(r.error, c.error);
    }
}

// The word after --autoplay is optional, so the parser has to look at it before taking it.
TEST(CommandLineTest, AutoplayTakesGuidedAsItsOnlyWord) {
    const auto guided = ParseCommandLine({"--autoplay", "guided", "--until", "win"});
    ASSERT_TRUE(guided.command) << guided.error;
    EXPECT_TRUE(guided.command->options.autoplay);
    EXPECT_TRUE(guided.command->options.guided);
    EXPECT_EQ(guided.command->options.until.kind, StopCondition::Kind::Win);

    // The next word is an option of its own: it must not be consumed as the mode, which the check
    // of headless below proves.
    const auto full = ParseCommandLine({"--autoplay", "--headless"});
    ASSERT_TRUE(full.command) << full.error;
    EXPECT_TRUE(full.command->options.autoplay);
    EXPECT_FALSE(full.command->options.guided);
    EXPECT_TRUE(full.command->options.headless);

    // A word that is not the mode is left for the main loop, so the message names the word and not
    // --autoplay.
    EXPECT_EQ(ParseCommandLine({"--autoplay", "clever"}).error, "unknown argument 'clever'");
}

TEST(CommandLineTest, PlaytestReadsItsOwnOptionsAndNamesABadOne) {
    const auto all = ParseCommandLine({"playtest"});
    ASSERT_TRUE(all.command) << all.error;
    EXPECT_EQ(all.command->kind, Command::Kind::Playtest);
    EXPECT_EQ(all.command->playtest.firstLevel, 1);
    // Zero cannot be typed as a level, because a range must start at 1 or above, so it is free to
    // mean that no end was given.
    EXPECT_EQ(all.command->playtest.lastLevel, 0) << "through the content's last level";
    EXPECT_EQ(all.command->playtest.seeds, 5);
    EXPECT_FALSE(all.command->playtest.campaign) << "each level from a fresh folder";

    // The folder given by --content lands in the playtest's own settings, next to its other
    // options.
    const auto r = ParseCommandLine(
        {"playtest", "--levels", "2-6", "--campaign", "--seeds", "3", "--jobs", "4", "--content", "c"});
    ASSERT_TRUE(r.command) << r.error;
    EXPECT_TRUE(r.command->playtest.campaign);
    EXPECT_EQ(r.command->playtest.firstLevel, 2);
    EXPECT_EQ(r.command->playtest.lastLevel, 6);
    EXPECT_EQ(r.command->playtest.seeds, 3);
    EXPECT_EQ(r.command->playtest.jobs, 4);
    EXPECT_EQ(r.command->playtest.contentDir, "c");
    // A single number sets both ends, so 4 means 4-4.
    const auto one = ParseCommandLine({"playtest", "--levels", "4"});
    ASSERT_TRUE(one.command) << one.error;
    EXPECT_EQ(one.command->playtest.firstLevel, 4);
    EXPECT_EQ(one.command->playtest.lastLevel, 4);

    // The limits are tried from both sides: 0 is below the first level, 1001 is one above the
    // last, and 2147483647 still fits an int but not the range. A number must end where its digits
    // end, so 1-6x is refused. Even --headless, a valid option of the game, is unknown to this
    // command.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--levels"}, "playtest: --levels needs a value"},
        {{"--levels", "0-3"}, "playtest: --levels wants A-B (or A) with 1 <= A <= B <= 1000, not '0-3'"},
        {{"--levels", "5-2"}, "playtest: --levels wants A-B (or A) with 1 <= A <= B <= 1000, not '5-2'"},
        {{"--levels", "1-"}, "playtest: --levels wants A-B (or A) with 1 <= A <= B <= 1000, not '1-'"},
        {{"--levels", "1-6x"}, "playtest: --levels wants A-B (or A) with 1 <= A <= B <= 1000, not '1-6x'"},
        {{"--levels", "2147483647"},
         "playtest: --levels wants A-B (or A) with 1 <= A <= B <= 1000, not '2147483647'"},
        {{"--levels", "3-1001"},
         "playtest: --levels wants A-B (or A) with 1 <= A <= B <= 1000, not '3-1001'"},
        {{"--seeds", "0"}, "playtest: --seeds wants a whole number from 1 to 1000, not '0'"},
        {{"--seeds", "many"}, "playtest: --seeds wants a whole number from 1 to 1000, not 'many'"},
        {{"--jobs", "-2"}, "playtest: --jobs wants a whole number from 1 to 64, not '-2'"},
        {{"--content", ""}, "playtest: --content needs a path, not an empty one"},
        {{"--headless"}, "playtest: unknown argument '--headless'"},
    };
    for (const auto& c : cases) {
        // The tables leave out the command word, so it is put in front of each case here.
        std::vector<std::string> args{"playtest"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto bad = ParseCommandLine(args);
        EXPECT_FALSE(bad.command) << c.error;
        EXPECT_EQ(bad.error, c.error);
    }
}

}  // namespace
}  // namespace sf
