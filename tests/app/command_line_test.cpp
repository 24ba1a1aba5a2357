#include "app/command_line.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

TEST(CommandLineTest, GameOptionsAreRead) {
    const auto r =
        ParseCommandLine({"--headless", "--frames", "120", "--data-dir", "/tmp/x", "--size", "720x1280",
                          "--screenshot", "shot.png", "--seed", "9", "--menu", "settings", "--record",
                          "run.txt", "--hash", "--frame-stats", "frames.txt"});
    ASSERT_TRUE(r.command) << r.error;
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
    EXPECT_EQ(o.record, "run.txt");
    EXPECT_TRUE(o.hash);
    EXPECT_EQ(o.frameStats, "frames.txt");
}

TEST(CommandLineTest, SubCommandsKeepTheirOwnWordsAndShareTheDataFolder) {
    const auto r = ParseCommandLine({"save", "set", "last_level", "3", "--data-dir", "d"});
    ASSERT_TRUE(r.command);
    EXPECT_EQ(r.command->kind, Command::Kind::Save);
    EXPECT_EQ(r.command->options.dataDir, "d");
    EXPECT_EQ(r.command->rest, (std::vector<std::string>{"set", "last_level", "3"}));

    const auto check = ParseCommandLine({"content", "check", "some/dir"});
    ASSERT_TRUE(check.command);
    EXPECT_EQ(check.command->kind, Command::Kind::ContentCheck);
    EXPECT_EQ(check.command->rest, (std::vector<std::string>{"some/dir"}));
}

TEST(CommandLineTest, BadArgumentsNameWhatIsWrong) {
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
        {{"--menu", "options"}, "--menu wants pause or settings, not 'options'"},
        {{"content", "lint"}, "content: the only sub-command is 'check'"},
        {{"--data-dir", ""}, "--data-dir needs a path, not an empty one"},
        {{"save", "show", "--data-dir", ""}, "--data-dir needs a path, not an empty one"},
        {{"--content", ""}, "--content needs a path, not an empty one"},
        {{"--script", ""}, "--script needs a path, not an empty one"},
        {{"--record", ""}, "--record needs a path, not an empty one"},
        {{"--record"}, "--record needs a value"},
        {{"--frame-stats", ""}, "--frame-stats needs a path, not an empty one"},
    };
    for (const auto& c : cases) {
        const auto r = ParseCommandLine(c.args);
        EXPECT_FALSE(r.command) << c.error;
        EXPECT_EQ(r.error, c.error);
    }
}

}  // namespace
}  // namespace sf
