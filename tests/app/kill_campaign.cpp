// The kill campaign: the game, headless with its bot, on one data folder, killed with SIGKILL at random
// instants, a share of the trials on each level the content has. Each share starts its level from a fresh
// save and goes on from whatever every kill left; once the level is won it starts it afresh. Kills fall
// anywhere from the start to a little past the win (the win and the start of the next level included): the
// delay is drawn up to 0.8 times what a whole run of the level took, timed once per level. After every kill
// the save must pass SQLite's integrity check, `stackfort save show` must work, and the item ledger must
// balance (docs/storage.md, "The item ledger").
//
//     kill_campaign --game EXE --content DIR [--trials N] [--seed N]
//
// Prints the trials, the failures and the worst case; exits 1 on any failure, 2 on a bad argument.
#include "game_process.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Counts = std::map<std::string, long>;

/// Per kind, the counts of every {"Count":N,"DropName":"X"} record in a saved list text (the game writes
/// its records in this one layout).
void AddCounts(const std::string& text, Counts& into) {
    static const std::regex record(R"re("Count":(\d+),"DropName":"([^"]*)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), record); it != std::sregex_iterator(); ++it)
        into[(*it)[2].str()] += std::stol((*it)[1].str());
}

long Sum(const Counts& counts) {
    long n = 0;
    for (const auto& [kind, count] : counts) n += count;
    return n;
}

struct Save {
    std::string integrity;
    std::map<std::string, std::string> values;
    std::string Value(const std::string& key) const {
        const auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
};

/// Reads the whole save read-only, as the game left it; nullopt with `why` when it cannot be read.
std::optional<Save> ReadSave(const fs::path& file, std::string& why) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        sqlite3_close(db);
        return std::nullopt;
    }
    Save save;
    auto query = [&](const char* sql, auto&& row) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            why = sqlite3_errmsg(db);
            return false;
        }
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) row(statement);
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) why = sqlite3_errmsg(db);
        return rc == SQLITE_DONE;
    };
    auto text = [](sqlite3_stmt* statement, int column) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return std::string(value != nullptr ? value : "");
    };
    const bool ok = query("PRAGMA integrity_check", [&](sqlite3_stmt* s) { save.integrity += text(s, 0); }) &&
                    query("SELECT key, value FROM settings",
                          [&](sqlite3_stmt* s) { save.values[text(s, 0)] = text(s, 1); });
    sqlite3_close(db);
    if (!ok) return std::nullopt;
    return save;
}

/// The level's items as the save tells them: collected = carried + at points + spent, per kind.
struct Ledger {
    Counts collected, carried, atPoints, spent;

    explicit Ledger(const Save& save) {
        AddCounts(save.Value("level_collected"), collected);
        AddCounts(save.Value("player_store"), carried);
        AddCounts(save.Value("level_drop_objects"), atPoints);
        AddCounts(save.Value("level_spent"), spent);
    }
    /// Per kind, collected minus what the save holds of them: > 0 lost, < 0 duplicated.
    Counts Imbalance() const {
        std::set<std::string> kinds;
        for (const Counts* c : {&collected, &carried, &atPoints, &spent})
            for (const auto& [kind, count] : *c) kinds.insert(kind);
        Counts out;
        for (const std::string& kind : kinds) {
            auto at = [&](const Counts& c) { return c.count(kind) ? c.at(kind) : 0L; };
            if (const long d = at(collected) - at(carried) - at(atPoints) - at(spent); d != 0) out[kind] = d;
        }
        return out;
    }
};

/// The number of levels with scenes of their own: the `totalLevels` of the content's level list.
std::optional<int> LevelCount(const fs::path& content) {
    static const std::regex total(R"re("totalLevels"\s*:\s*(\d+))re");
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(content / "assets", ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        std::smatch m;
        if (std::regex_search(s, m, total)) return std::stoi(m[1].str());
    }
    return std::nullopt;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

pid_t StartGame(const std::string& game, const std::vector<std::string>& arguments, const fs::path& errors) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen(errors.c_str(), "w", stderr);
        std::vector<char*> argv{const_cast<char*>(game.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(game.c_str(), argv.data());
        ::_exit(127);
    }
    return child;
}

struct Options {
    std::string game;
    fs::path content;
    int trials = 200;
    unsigned seed = 1;
};

std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        const std::string v = argv[++i];
        try {
            if (a == "--game")
                o.game = v;
            else if (a == "--content")
                o.content = v;
            else if (a == "--trials")
                o.trials = std::stoi(v);
            else if (a == "--seed")
                o.seed = static_cast<unsigned>(std::stoul(v));
            else
                return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (o.game.empty() || o.content.empty() || o.trials < 1) return std::nullopt;
    return o;
}

std::string Describe(const Counts& counts) {
    std::string s;
    for (const auto& [kind, count] : counts)
        s += (s.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
    return s.empty() ? "nothing" : s;
}

int RunCampaign(int argc, char** argv) {
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::cerr
            << "usage: kill_campaign --game EXE --content DIR [--trials N] [--seed N] [--longest-ms MS]\n";
        return 2;
    }
    const std::optional<int> levels = LevelCount(options->content);
    if (!levels || *levels < 1) {
        std::cerr << "kill_campaign: no totalLevels in " << (options->content / "assets").string() << "\n";
        return 2;
    }
    const fs::path dir =
        fs::temp_directory_path() / ("stackfort-kill-campaign-" + std::to_string(::getpid()));
    const fs::path data = dir / "data";
    const fs::path errors = dir / "stderr.txt";
    fs::remove_all(dir);
    fs::create_directories(data);
    const std::string game = Quote(options->game);
    const std::string dataArg = " --data-dir " + Quote(data.string());

    std::mt19937 random(options->seed);
    std::map<int, int> killsPerLevel;
    int failures = 0;
    int wonBeforeTheKill = 0;
    long worstImbalance = 0;
    long mostAtStake = -1;
    std::string worstCase = "none";
    auto fail = [&](int trial, const std::string& what) {
        ++failures;
        std::cout << "trial " << trial << ": FAILED: " << what << "\n";
    };
    auto startLevel = [&](int level) {
        return sf::test::RunShell(game + " save reset --all" + dataArg).status == 0 &&
               sf::test::RunShell(game + " save set last_level " + std::to_string(level) + dataArg).status ==
                   0;
    };
    auto savedLevel = [&]() {
        std::string why;
        const std::optional<Save> save = ReadSave(data / "settings.sqlite", why);
        return save ? std::atoi(save->Value("last_level").c_str()) : 0;
    };

    const int share = (options->trials + *levels - 1) / *levels;
    int level = 0;
    int longestMs = 0;
    for (int trial = 0; trial < options->trials; ++trial) {
        if (trial % share == 0) {
            level = 1 + trial / share;
            // How long the whole level takes, start to win, with this machine's speed and load.
            const auto start = std::chrono::steady_clock::now();
            const bool ran = startLevel(level) &&
                             sf::test::RunShell(game + " --headless --autoplay --until win --content " +
                                                Quote(options->content.string()) + dataArg)
                                     .status == 0;
            longestMs = static_cast<int>(
                0.8 *
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (!ran) {
                fail(trial, "level " + std::to_string(level) + " could not be played to its win");
                continue;
            }
        }
        if (savedLevel() != level && !startLevel(level)) {
            fail(trial, "could not start level " + std::to_string(level) + " with the save tool");
            continue;
        }
        std::uniform_int_distribution<int> delayMs(10, std::max(20, longestMs));
        const int delay = delayMs(random);
        const pid_t pid = StartGame(options->game,
                                    {"--headless", "--autoplay", "--data-dir", data.string(), "--content",
                                     options->content.string(), "--seed", std::to_string(random() % 1000)},
                                    errors);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            std::ifstream in(errors);
            std::stringstream text;
            text << in.rdbuf();
            fail(trial, "the game ended by itself (status " + std::to_string(status) + "): " + text.str());
            continue;
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);

        std::string why;
        const std::optional<Save> save = ReadSave(data / "settings.sqlite", why);
        if (!save) {
            fail(trial, "the save cannot be read: " + why);
            continue;
        }
        if (save->integrity != "ok") fail(trial, "integrity check: " + save->integrity);
        const sf::test::GameRun show = sf::test::RunShell(game + " save show" + dataArg);
        if (show.status != 0) fail(trial, "save show failed: " + show.out);

        const int killedAt = std::atoi(save->Value("last_level").c_str());
        ++killsPerLevel[killedAt];
        if (killedAt != level) ++wonBeforeTheKill;
        const Ledger ledger(*save);
        const Counts imbalance = ledger.Imbalance();
        long worst = 0;
        for (const auto& [kind, d] : imbalance) worst = std::max(worst, std::abs(d));
        if (!imbalance.empty())
            fail(trial, "the ledger does not balance at level " + std::to_string(killedAt) + " after " +
                            std::to_string(delay) + " ms: collected " + Describe(ledger.collected) +
                            "; carried " + Describe(ledger.carried) + "; at points " +
                            Describe(ledger.atPoints) + "; spent " + Describe(ledger.spent));
        const long atStake = Sum(ledger.carried) + Sum(ledger.atPoints);
        if (worst > worstImbalance || (worstImbalance == 0 && atStake > mostAtStake)) {
            worstImbalance = std::max(worst, worstImbalance);
            mostAtStake = atStake;
            worstCase = "trial " + std::to_string(trial) + ", level " + std::to_string(killedAt) +
                        ", killed after " + std::to_string(delay) + " ms: " + std::to_string(worst) +
                        " items off; " + std::to_string(Sum(ledger.carried)) + " carried, " +
                        std::to_string(Sum(ledger.atPoints)) + " at points, " +
                        std::to_string(Sum(ledger.spent)) + " spent of " +
                        std::to_string(Sum(ledger.collected)) + " collected";
        }
    }

    std::cout << "kill campaign: " << options->trials << " trials on " << *levels << " levels (seed "
              << options->seed << "), " << failures << " failures\n";
    std::cout << "kills per saved level:";
    for (const auto& [saved, kills] : killsPerLevel) std::cout << " " << saved << ": " << kills;
    std::cout << " (" << wonBeforeTheKill << " after the level in play was won)\n";
    std::cout << "largest ledger imbalance: " << worstImbalance << " items\n";
    std::cout << "worst case: " << worstCase << "\n";
    if (failures == 0)
        fs::remove_all(dir);
    else
        std::cout << "the save and the last game's errors are kept in " << dir.string() << "\n";
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return RunCampaign(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "kill_campaign: " << e.what() << "\n";
        return 1;
    }
}
