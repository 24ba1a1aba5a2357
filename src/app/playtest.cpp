/*
 * Plays levels with a bot in child processes of the running executable and sums up the outcomes in
 * a markdown table. RunPlaytest checks the content and lays out one Run per level and seed;
 * PlayAll then takes the runs through Prepare, Start and Collect, several at a time. Results come
 * back through the child's log, its save and its analytics log, so they are read before the
 * temporary folder is removed. Campaign runs with the same seed share a folder and are chained in
 * level order. The vector of runs must not grow while PlayAll works, because its queues and the
 * chain hold pointers into it.
 */
#include "app/playtest.h"

#include "app/game_types.h"
#include "app/run_summary.h"
#include "app/save_tool.h"
#include "content/content_loader.h"
#include "core/load_level_manager.h"
#include "core/save_records.h"
#include "engine/world.h"
#include "runtime/runtime.h"
#include "storage/sqlite_settings_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sf {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr int kHeadlessFramesPerSecond = 60;           // a headless run steps the game by 1/60 s a frame
constexpr auto kWallLimit = std::chrono::minutes(10);  // a run still going after this has hung
constexpr auto kPoll = std::chrono::milliseconds(20);

// One level played with one seed: what to play, the child process, then the results. `ended` is
// set however the run finished, even when it could not start, and frees the run chained behind it;
// `played` is set only once Collect has read everything, and PrintRow skips runs without it.
struct Run {
    int level = 0;
    int seed = 0;
    fs::path folder;
    const Run* after = nullptr;  // in a campaign, the run of the level before on the same folder
    pid_t pid = -1;
    SteadyClock::time_point startedAt;

    bool played = false;
    bool won = false;
    double seconds = 0.0;
    int deaths = 0;
    int kills = 0;
    int headquartersLost = 0;
    int towersBuilt = 0;
    int stars = 0;                  // the level's best stars in the save after the run
    int coinsAfter = 0;             // coins in the save as the run ended
    std::size_t analyticsFrom = 0;  // where this run's lines begin in a campaign folder's analytics log
    bool ended = false;
};

// Coins and stars as the save holds them; a folder with no save yet has none.
struct Carried {
    int coins = 0;
    int stars = 0;
};
// An exception ends the reading and leaves the fields not yet filled at 0. If the list named the
// level twice, the later record would win.
Carried ReadCarried(const fs::path& folder, int level) {
    Carried carried;
    try {
        SqliteSettingsStore store(folder, {.readOnly = true});
        carried.coins = std::max(0, store.GetInt("coins", 0));
        for (const LevelStars& record :
             ParseSaveList<LevelStars>(store.GetString("level_stars", "")).container.Elements)
            if (record.Level == level) carried.stars = record.Stars;
    } catch (const std::exception&) {
    }
    return carried;
}

// A file that cannot be opened reads as an empty string, so a missing analytics log means offset 0
// and no events.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Resumes behind each match, so matches never overlap: "aaaa" holds "aa" twice. `what` must not be
// empty, or the search would not advance.
int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

fs::path LogOf(const Run& run) { return run.folder / "run.log"; }

/// A data folder placed at the run's level: a fresh one, or in a campaign the one the level before played on.
bool Prepare(World& world, Run& run, std::ostream& err) {
    std::error_code ec;
    fs::create_directories(run.folder, ec);
    if (ec) {
        err << "playtest: cannot make the data folder " << run.folder.string() << ": " << ec.message()
            << "\n";
        return false;
    }
    std::ostringstream quiet;
    std::ostringstream problem;
    // A campaign level the bot did not win leaves its progress behind; the next level starts clean of it.
    if (run.after && !run.after->won && RunSaveTool(world, {"reset"}, run.folder, quiet, problem) != 0) {
        err << "playtest: cannot clear level " << run.after->level << "'s progress: " << problem.str();
        return false;
    }
    // Measured before the game starts, because a campaign folder's log already holds the earlier
    // levels: with 4000 bytes there now, Collect counts events from byte 4000 on.
    run.analyticsFrom = ReadFile(run.folder / "analytics_progression.jsonl").size();
    if (RunSaveTool(world, {"set", "last_level", std::to_string(run.level)}, run.folder, quiet, problem) !=
        0) {
        err << "playtest: cannot place a run at level " << run.level << ": " << problem.str();
        return false;
    }
    return true;
}

bool Start(Run& run, const fs::path& game, const fs::path& content, std::ostream& err) {
    // The frame limit is game time: 15 * 60 seconds at 60 frames a second gives 54000 frames,
    // however fast the machine steps them.
    std::vector<std::string> words = {
        game.string(), "--headless",
        "--json",      "--autoplay",
        "--until",     "win",
        "--frames",    std::to_string(kPlaytestTimeLimitSeconds * kHeadlessFramesPerSecond),
        "--seed",      std::to_string(run.seed),
        "--data-dir",  run.folder.string(),
        "--content",   content.string()};
    // posix_spawn wants mutable C strings ended by a null pointer. The entries point into `words`,
    // which must stay unchanged until the call is done.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output is opened on the log first and standard error then made a copy of it, so
    // both land in one file. Truncating drops the log that an earlier campaign level left there.
    posix_spawn_file_actions_addopen(&actions, 1, LogOf(run).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // posix_spawn returns the error number itself, hence strerror(failed) and not errno.
    const int failed = posix_spawn(&run.pid, game.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        err << "playtest: cannot start " << game.string() << ": " << std::strerror(failed) << "\n";
        return false;
    }
    run.startedAt = SteadyClock::now();
    return true;
}

/// Reads what an ended run printed and logged; false (with the reason on `err`) when it did not play through.
bool Collect(Run& run, int status, std::ostream& err) {
    const std::string log = ReadFile(LogOf(run));
    auto fail = [&](const std::string& why) {
        err << "playtest: level " << run.level << ", seed " << run.seed << ": " << why << "; it printed:\n"
            << log;
        return false;
    };
    if (WIFSIGNALED(status)) return fail("the game was ended by signal " + std::to_string(WTERMSIG(status)));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return fail("the game exited with status " + std::to_string(WEXITSTATUS(status)));
    std::string problem;
    const std::optional<RunSummary> summary = FindSummaryJson(log, problem);
    if (!summary) return fail(problem);
    // A won level has moved the saved level on.
    run.won = summary->level > run.level;
    run.seconds = summary->seconds;
    run.deaths = summary->deaths;
    run.kills = summary->enemiesKilled;
    // substr throws when the offset lies past the end, so the log may grow during a run but must
    // not shrink below analyticsFrom.
    const std::string progression =
        ReadFile(run.folder / "analytics_progression.jsonl").substr(run.analyticsFrom);
    run.headquartersLost = Occurrences(progression, R"("id":"lose_base")");
    run.towersBuilt = Occurrences(progression, R"("id":"build_tower")");
    const Carried carried = ReadCarried(run.folder, run.level);
    // The save keeps a level's best stars, so a run that was not won gets 0 whatever the record
    // says.
    run.stars = run.won ? carried.stars : 0;
    run.coinsAfter = carried.coins;
    run.played = true;
    return true;
}

/// Runs every run, `jobs` at a time; false when one could not be played.
bool PlayAll(World& world, std::vector<Run>& runs, int jobs, const fs::path& game, const fs::path& content,
             std::ostream& err) {
    bool allPlayed = true;
    std::deque<Run*> waiting;
    for (Run& run : runs) waiting.push_back(&run);
    std::vector<Run*> playing;
    const auto ready = [](const Run* run) { return run->after == nullptr || run->after->ended; };
    while (!waiting.empty() || !playing.empty()) {
        // Fills the free slots with the first runs that are ready, so one seed may overtake
        // another that waits for its level before. The loop cannot stall: `after` points to an
        // earlier run, so once no child is playing the front of the queue is ready.
        while (static_cast<int>(playing.size()) < jobs) {
            const auto next = std::find_if(waiting.begin(), waiting.end(), ready);
            if (next == waiting.end()) break;
            Run* run = *next;
            waiting.erase(next);
            if (Prepare(world, *run, err) && Start(*run, game, content, err)) {
                playing.push_back(run);
            } else {
                // Ended although it never played; otherwise the run chained behind it would never
                // become ready and the outer loop would not finish.
                run->ended = true;
                allPlayed = false;
            }
        }
        std::this_thread::sleep_for(kPoll);
        // The predicate reaps children as it goes, which works because erase_if calls it exactly
        // once per element.
        std::erase_if(playing, [&](Run* run) {
            int status = 0;
            if (waitpid(run->pid, &status, WNOHANG) == run->pid) {
                // Collect stands left of the && so that it runs even after another run has failed.
                allPlayed = Collect(*run, status, err) && allPlayed;
                run->ended = true;
                return true;
            }
            if (SteadyClock::now() - run->startedAt < kWallLimit) return false;
            // The blocking waitpid after the kill reaps the child, so no zombie stays behind.
            kill(run->pid, SIGKILL);
            waitpid(run->pid, &status, 0);
            err << "playtest: level " << run->level << ", seed " << run->seed
                << ": still running after 10 minutes of real time; stopped\n";
            run->ended = true;
            allPlayed = false;
            return true;
        });
    }
    return allPlayed;
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

std::string Mean(int total, int count) {
    return count > 0 ? Seconds(static_cast<double>(total) / count) : "-";
}

// Wins are shown out of the seeds asked for, but the means divide by the runs that were played,
// and the times cover won runs only. With 5 seeds, 4 played and 3 won, the row says 3/5 and
// averages deaths over 4.
void PrintRow(int level, const std::vector<Run>& runs, int seeds, std::ostream& out) {
    std::vector<double> toWin;
    int played = 0;
    int deaths = 0;
    int lost = 0;
    int kills = 0;
    int towers = 0;
    int stars = 0;
    int coins = 0;
    for (const Run& run : runs) {
        if (run.level != level || !run.played) continue;
        ++played;
        if (run.won) toWin.push_back(run.seconds);
        deaths += run.deaths;
        lost += run.headquartersLost;
        kills += run.kills;
        towers += run.towersBuilt;
        stars += run.stars;
        coins += run.coinsAfter;
    }
    std::sort(toWin.begin(), toWin.end());
    const std::size_t n = toWin.size();
    // Averages the two middle values, which coincide for an odd count: n = 4 takes indexes 1 and
    // 2, n = 5 takes index 2 twice.
    const std::string median = n == 0 ? "-" : Seconds((toWin[(n - 1) / 2] + toWin[n / 2]) / 2.0);
    const std::string worst = n == 0 ? "-" : Seconds(toWin.back());
    out << "| " << level << " | " << n << "/" << seeds << " | " << median << " | " << worst << " | "
        << Mean(deaths, played) << " | " << Mean(lost, played) << " | " << Mean(kills, played) << " | "
        << Mean(towers, played) << " | " << Mean(stars, played) << " | " << Mean(coins, played) << " |\n";
}

}  // namespace

int RunPlaytest(const PlaytestOptions& options, const fs::path& contentFolder, std::ostream& out,
                std::ostream& err) {
    std::error_code ec;
    const fs::path game = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        err << "playtest: cannot find the game's own executable (/proc/self/exe): " << ec.message() << "\n";
        return 1;
    }
    const fs::path content = fs::absolute(contentFolder, ec);

    Runtime runtime;
    TypeRegistry types;
    RegisterGameTypes(types);
    const LoadedContent loaded = LoadContentFolder(runtime.world(), content, types);
    if (!loaded.Ok()) {
        for (const ContentError& e : loaded.errors) err << e.ToString() << "\n";
        err << "playtest: the content in " << content.string() << " has " << loaded.errors.size()
            << " error(s); nothing was played\n";
        return 2;
    }
    const LoadLevelManager* levels = runtime.world().FindAssetOfType<LoadLevelManager>();
    // An explicit last level comes first, then the content's own total; content without a
    // LoadLevelManager counts as one level.
    const int lastLevel = options.lastLevel > 0 ? options.lastLevel : (levels ? levels->totalLevels : 1);
    if (lastLevel < options.firstLevel) {
        err << "playtest: the content has levels 1 to " << lastLevel << ", not level " << options.firstLevel
            << "; name them with --levels A-B\n";
        return 2;
    }

    // The process id keeps playtests that run at the same time apart; clearing the path drops
    // leftovers of a past process with the same id.
    const fs::path root = fs::temp_directory_path(ec) / ("stackfort-playtest-" + std::to_string(::getpid()));
    fs::remove_all(root, ec);
    std::vector<Run> runs;
    for (int level = options.firstLevel; level <= lastLevel; ++level)
        for (int seed = 1; seed <= options.seeds; ++seed) {
            Run& run = runs.emplace_back();
            run.level = level;
            run.seed = seed;
            run.folder = options.campaign
                             ? root / ("campaign-seed-" + std::to_string(seed))
                             : root / ("level-" + std::to_string(level) + "-seed-" + std::to_string(seed));
        }
    if (options.campaign) {
        const auto count = static_cast<std::size_t>(options.seeds);
        // The run `count` places earlier has the same seed and the level before: with 3 seeds, run
        // 3 (second level, seed 1) follows run 0. Linking waits until the vector is complete,
        // since growth could move the runs and leave the pointers dangling.
        for (std::size_t i = count; i < runs.size(); ++i) runs[i].after = &runs[i - count];
    }
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Never more children than runs: without --jobs, 16 cores and 5 runs give 5 jobs.
    const int jobs = std::min(
        {options.jobs > 0 ? options.jobs : std::min(cores, kMaxPlaytestJobs), static_cast<int>(runs.size())});
    const bool allPlayed = PlayAll(runtime.world(), runs, jobs, game, content, err);
    fs::remove_all(root, ec);

    out << "| level | wins | median s to win | worst s to win | deaths | headquarters lost | enemies killed "
           "| towers built | stars | coins after |\n"
        << "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (int level = options.firstLevel; level <= lastLevel; ++level)
        PrintRow(level, runs, options.seeds, out);
    out << "\nThe bot, " << options.seeds
        << (options.campaign
                ? " seed(s), each playing the levels in order on one data folder, buying upgrades with "
                  "its coins as it goes"
                : " seed(s) a level from a fresh data folder")
        << "; deaths, losses, kills, towers, stars and the coins held after the level are means per run; "
        << "a run not won in " << kPlaytestTimeLimitSeconds << " game seconds counts as lost.\n";
    return allPlayed ? 0 : 1;
}

}  // namespace sf
