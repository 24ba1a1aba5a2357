// A session recorded with --record and played back with --script: the same summary line and the same state
// hash, in a fresh data folder, as a bug report would be replayed.
#include "game_process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class GameReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("stackfort-replay-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    /// Plays from a fresh save in its own folder and returns what the game printed.
    sf::test::GameRun Play(const std::string& name, const std::string& arguments) {
        const fs::path data = dir / name;
        return sf::test::RunShell(std::string(STACKFORT_GAME) +
                                  " --headless --until seconds:20 --hash --data-dir '" + data.string() +
                                  "' " + arguments);
    }
    fs::path dir;
};

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Up to 20 s of Level 1 the bot harvests, hands over and completes its first point (before the win, whose
// button the bot clicks and a script cannot).
TEST_F(GameReplayTest, ARecordedBotSessionReplaysToTheSameSummaryAndStateHash) {
    const fs::path script = dir / "session.txt";
    const sf::test::GameRun played = Play("bot", "--autoplay --seed 7 --record '" + script.string() + "'");
    ASSERT_EQ(played.status, 0) << played.out;
    ASSERT_NE(played.out.find("state hash "), std::string::npos) << played.out;
    ASSERT_NE(played.out.find("1 deposit points completed"), std::string::npos)
        << "the session does something worth replaying: " << played.out;

    const sf::test::GameRun replayed = Play("replay", "--seed 7 --script '" + script.string() + "'");
    ASSERT_EQ(replayed.status, 0) << replayed.out;
    EXPECT_EQ(replayed.out, played.out);

    // The hash sees where the stick went: the same recording with a stretch of it turned round ends
    // elsewhere.
    std::istringstream lines(Read(script));
    const fs::path altered = dir / "altered.txt";
    std::ofstream out(altered);
    int stickLines = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != '#' && ++stickLines >= 5 && stickLines < 60) {
            std::istringstream words(line);
            std::string time;
            double x = 0.0;
            double y = 0.0;
            words >> time >> x >> y;
            line = time + " " + std::to_string(-x) + " " + std::to_string(-y);
        }
        out << line << '\n';
    }
    out.close();
    ASSERT_GE(stickLines, 60);
    const sf::test::GameRun other = Play("altered", "--seed 7 --script '" + altered.string() + "'");
    ASSERT_EQ(other.status, 0) << other.out;
    EXPECT_NE(other.out.substr(other.out.find("state hash ")),
              played.out.substr(played.out.find("state hash ")));
}

}  // namespace
