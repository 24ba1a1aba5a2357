// The game killed with SIGKILL inside a hand-over, as a phone kills an app: the save read beside the running
// game (a second SQLite connection, as the save tool reads it) shows the moment items leave the player's
// store, the game is killed at once, and the save must still hold every item, carried or counted at a point.
// The game then plays on from that save and wins.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

using Counts = std::map<std::string, int>;

/// Per kind, the counts of every {"Count":N,"DropName":"X"} record in a saved list text.
void AddCounts(const std::string& text, Counts& into) {
    static const std::regex record(R"re("Count":(\d+),"DropName":"([^"]*)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), record); it != std::sregex_iterator(); ++it)
        into[(*it)[2].str()] += std::stoi((*it)[1].str());
}

/// What the save holds of the level's items: carried, and counted at deposit points or spent by completed
/// ones.
struct Ledger {
    int level = 0;  // last_level
    Counts carried;
    Counts counted;    // carried + at points + spent
    Counts collected;  // what the save says entered the player's store; equal to counted (docs/storage.md)
    int Carried() const {
        int n = 0;
        for (const auto& [kind, count] : carried) n += count;
        return n;
    }
};

/// Reads the save of a running game; nullopt while the file or its table does not exist yet.
std::optional<Ledger> ReadLedger(const fs::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    sqlite3_busy_timeout(db, 100);
    std::optional<Ledger> ledger;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT key, value FROM settings WHERE key IN ('last_level', 'player_store', "
                           "'level_drop_objects', 'level_spent', 'level_collected')",
                           -1, &select, nullptr) == SQLITE_OK) {
        ledger.emplace();
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
            const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
            const std::string text = value ? value : "";
            if (key == "last_level") {
                ledger->level = std::stoi(text);
                continue;
            }
            if (key == "player_store") AddCounts(text, ledger->carried);
            AddCounts(text, key == "level_collected" ? ledger->collected : ledger->counted);
        }
        if (rc != SQLITE_DONE) ledger.reset();
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return ledger;
}

pid_t StartGame(const std::vector<std::string>& arguments) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::vector<char*> argv{const_cast<char*>(STACKFORT_GAME)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(STACKFORT_GAME, argv.data());
        ::_exit(127);
    }
    return child;
}

int RunGame(const std::string& arguments) {
    return std::system((STACKFORT_GAME " " + arguments + " >/dev/null").c_str());
}

class GameKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir =
            fs::temp_directory_path() / ("stackfort-kill-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
    }
    void TearDown() override { fs::remove_all(dataDir); }
    fs::path dataDir;
};

// Carried + counted at points + spent never shrinks while the level is played (pickups only add). Killed as
// the first and as the second hand-over starts (its first copy is launched in that frame), and a few
// milliseconds into the first, inside the 3 game seconds (some 20 ms here) before it settles; the ledger must
// balance exactly after each kill.
TEST_F(GameKillTest, KilledInsideAHandOverTheSaveStillHoldsEveryItemAndTheLevelIsWon) {
    const struct {
        int handOver;
        int delayMs;
    } cases[] = {{1, 0}, {2, 0}, {1, 8}};
    for (const auto& c : cases) {
        const int handOver = c.handOver;
        SCOPED_TRACE("killed " + std::to_string(c.delayMs) + " ms into hand-over " +
                     std::to_string(handOver));
        fs::remove_all(dataDir);
        const fs::path file = dataDir / "settings.sqlite";
        const pid_t game =
            StartGame({"--headless", "--autoplay", "--until", "seconds:120", "--data-dir", dataDir});

        std::optional<Ledger> before;
        int seen = 0;
        int status = 0;
        bool exited = false;
        while (seen < handOver) {
            if (::waitpid(game, &status, WNOHANG) == game) {
                exited = true;
                break;
            }
            std::optional<Ledger> now = ReadLedger(file);
            if (!now) continue;
            // A win resets the level's progress, the carried items with it: fewer carried on another level
            // is that reset (two reads far enough apart see it with the hand-over before it), not a
            // hand-over, and the next level's items are counted from there.
            if (before && now->level == before->level && now->Carried() < before->Carried()) {
                if (++seen == handOver) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
                    ::kill(game, SIGKILL);
                    break;
                }
            }
            before = std::move(now);
        }
        ASSERT_FALSE(exited) << "the game ended before hand-over " << handOver;
        ASSERT_EQ(::waitpid(game, &status, 0), game);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const std::optional<Ledger> after = ReadLedger(file);
        ASSERT_TRUE(after.has_value());
        for (const auto& [kind, count] : before->counted)
            EXPECT_GE(after->counted.count(kind) ? after->counted.at(kind) : 0, count)
                << kind << ": carried or counted at a point before the hand-over, gone after the kill";
        EXPECT_EQ(after->collected, after->counted) << "collected = carried + at points + spent";

        EXPECT_EQ(RunGame("save show --data-dir '" + dataDir.string() + "'"), 0);
        EXPECT_EQ(RunGame("--headless --autoplay --until win --data-dir '" + dataDir.string() + "'"), 0)
            << "the level is still winnable from what the kill left";
    }
}

}  // namespace
