/*
 * Checks the text format that moves the joystick by script: lines of a time and two axes, which
 * StickAt then looks up by time. Parse takes the text and a name for its messages, while Load
 * takes a path; both give an empty result and fill the error string when they refuse.
 */
#include "app/joystick_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace sf {
namespace {

TEST(JoystickScriptTest, EachLineHoldsTheStickFromItsTimeOn) {
    std::string error;
    const auto script =
        JoystickScript::Parse("# warm up\n0.5 0 1\n\n2 1 0  # turn right\n3 0 0\n", "s", error);
    ASSERT_TRUE(script) << error;
    // Before the first line's time the stick rests at zero. After that a line holds until the next
    // one starts, so 1.99 still gives the line at 0.5, and 100 gives the last line.
    EXPECT_EQ(script->StickAt(0.0), Vec2(0, 0));
    EXPECT_EQ(script->StickAt(0.5), Vec2(0, 1));
    EXPECT_EQ(script->StickAt(1.99), Vec2(0, 1));
    EXPECT_EQ(script->StickAt(2.5), Vec2(1, 0));
    EXPECT_EQ(script->StickAt(100.0), Vec2(0, 0));
}

TEST(JoystickScriptTest, BadLinesAreNamedByFileAndLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"0 0\n", "walk:1: expected 'SECONDS X Y', got '0 0'"},
        {"0 0 1 9\n", "walk:1: expected 'SECONDS X Y', got '0 0 1 9'"},
        {"fast 0 1\n", "walk:1: expected 'SECONDS X Y', got 'fast 0 1'"},
        {"1 0 1\n0.5 0 0\n", "walk:2: times must not go backwards"},
        {"0 1.5 0\n", "walk:1: each axis must lie in [-1, 1]"},
        {"-1 0 0\n", "walk:1: time must be a number of seconds >= 0"},
        {"0 nan 0\n", "walk:1: expected 'SECONDS X Y', got '0 nan 0'"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(JoystickScript::Parse(c.text, "walk", error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(JoystickScriptTest, OnlyARegularFileOfAFewMegabytesIsLoaded) {
    namespace fs = std::filesystem;
    // The process id keeps simultaneous runs apart. The folder is removed first because mkfifo
    // fails if an earlier run left its pipe there.
    const fs::path dir = fs::temp_directory_path() / ("stackfort-script-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);  // opening it to read would wait for a writer
    // 16 << 20 is 16777216, so this file is one byte over the limit. It holds only '#', which
    // starts a comment, so its size is the one reason to refuse it.
    std::ofstream(dir / "huge") << std::string((std::size_t{16} << 20) + 1, '#');
    std::ofstream(dir / "walk") << "0 0 1\n";
    const struct {
        fs::path file;
        std::string error;  // after the file's name
    } cases[] = {
        {dir, "is a directory, not a file"},
        {dir / "pipe", "is a pipe, not a file"},
        {"/dev/zero", "is a device, not a file"},
        {dir / "missing", "does not exist"},
        {dir / "huge", "is larger than 16777216 bytes"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(JoystickScript::Load(c.file, error)) << c.file;
        EXPECT_EQ(error, c.file.string() + ": " + c.error);
    }
    std::string error;
    const auto walk = JoystickScript::Load(dir / "walk", error);
    ASSERT_TRUE(walk) << error;
    EXPECT_EQ(walk->StickAt(1.0), Vec2(0, 1));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sf
