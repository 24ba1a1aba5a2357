// The bundled level set as the executable plays it: the scene each saved number plays (the two tutorial
// levels once, then Levels 3 to 6 over and over), and the bot winning every level, each in more game time
// than the one before and none in more than fifteen game minutes.
#include "app/run_summary.h"
#include "game_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

#ifdef NDEBUG
constexpr bool kOptimisedBuild = true;
#else
constexpr bool kOptimisedBuild = false;
#endif

using sf::FindSummaryJson;
using sf::RunSummary;
using sf::test::GameRun;

class LevelSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir =
            fs::temp_directory_path() / ("stackfort-levels-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
    }
    void TearDown() override { fs::remove_all(dataDir); }
    /// Runs the game from a fresh data folder of its own whose save holds `level`; several may run at once.
    GameRun PlayFrom(int level, const std::string& arguments) const {
        const fs::path folder = dataDir / std::to_string(level);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string dir = " --data-dir '" + folder.string() + "'";
        GameRun set = Run("save set last_level " + std::to_string(level) + dir);
        if (set.status != 0) return set;
        return Run(arguments + dir);
    }
    static GameRun Run(const std::string& arguments) {
        return sf::test::RunShell(std::string(STACKFORT_GAME) + " " + arguments);
    }
    fs::path dataDir;
};

TEST_F(LevelSetTest, EachSavedNumberPlaysItsLevelAndLaterNumbersCycleThroughLevelsThreeToSix) {
    const struct {
        int saved;
        const char* scene;
    } cases[] = {{1, "Level 1"}, {2, "Level 2"},  {3, "Level 3"},  {6, "Level 6"},
                 {7, "Level 3"}, {10, "Level 6"}, {11, "Level 3"}, {100, "Level 4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        const GameRun run = PlayFrom(c.saved, "--headless --json --frames 2");
        ASSERT_EQ(run.status, 0) << run.out;
        std::string error;
        const std::optional<RunSummary> sRead = FindSummaryJson(run.out, error);
        ASSERT_TRUE(sRead) << error << "\n" << run.out;
        const RunSummary& s = *sRead;
        EXPECT_EQ(s.level, c.saved) << "the save keeps the number, not the scene";
        EXPECT_EQ(s.scene, c.scene);
    }
}

TEST_F(LevelSetTest, TheBotWinsEveryLevelEachTakingLongerThanTheOneBeforeAndNoneOverFifteenMinutes) {
    // Minutes of play per level: the unoptimised and sanitizer builds would take many times the release
    // build's seconds for no new code path (app.game_runs plays Levels 1 and 3 there).
    if (!kOptimisedBuild) GTEST_SKIP() << "the level set's balance is checked in the release build";
    // The levels are played side by side: game time is stepped, so the load does not change the outcome.
    std::vector<std::future<GameRun>> runs;
    for (int level = 1; level <= 6; ++level)
        runs.push_back(std::async(std::launch::async, [this, level] {
            return PlayFrom(level, "--headless --json --autoplay --until win");
        }));
    double previous = 0.0;
    for (int level = 1; level <= 6; ++level) {
        SCOPED_TRACE(level);
        const GameRun run = runs[static_cast<std::size_t>(level - 1)].get();
        ASSERT_EQ(run.status, 0) << run.out;
        std::string error;
        const std::optional<RunSummary> sRead = FindSummaryJson(run.out, error);
        ASSERT_TRUE(sRead) << error << "\n" << run.out;
        const RunSummary& s = *sRead;
        EXPECT_EQ(s.scene, "Level " + std::to_string(level));
        EXPECT_EQ(s.level, level + 1) << "won, and the next number saved";
        EXPECT_LT(s.seconds, 15.0 * 60.0);
        EXPECT_GT(s.seconds, previous) << "each level asks more than the one before";
        previous = s.seconds;
    }
}

}  // namespace
