// The game executable run as players, testers and CI run it: headless autoplay to a win (also by the guided
// bot), the fight of Level 3 (won by the bot; lost by standing still, then rebuilt and won), a restart in the
// middle of a level, a short playtest, and a real window under a virtual display.
#include "app/run_summary.h"
#include "game_process.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using sf::FindSummaryJson;
using sf::RunSummary;
using sf::test::GameRun;

// The arguments reach the shell as written, so callers put paths and JSON in single quotes
// themselves. The returned status is the one pclose gives: 0 means the game exited with code 0,
// while other exit codes have to be unpacked with WEXITSTATUS.
GameRun RunGame(const std::string& arguments) {
    // Appended in place: GCC 12 sees a false out-of-bounds copy in `std::string(...) + " " + arguments`.
    std::string command = STACKFORT_GAME;
    command.append(" ").append(arguments);
    return sf::test::RunShell(command);
}

// A file that does not exist reads as empty text, since the failed stream has nothing to copy. A
// search for an expected event then fails in the calling test, which prints the text it searched.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A save value as `save show` prints it, or empty.
std::string SavedValue(const std::string& shown, const std::string& key) {
    // The key goes into the pattern unescaped, so it must hold no regex characters. The leading
    // (^|\n) ties it to the start of a line, so a longer key that merely ends in the same letters
    // does not match. From "last_level = 4" the second group is "4"; a key that is absent and a
    // key with an empty value both give "".
    std::smatch m;
    const std::regex line("(^|\n)" + key + " = ([^\n]*)");
    return std::regex_search(shown, m, line) ? m[2].str() : std::string();
}

// Counts matches that do not overlap, as each search resumes after the end of the last match.
// `what` must not be empty: its size of 0 would find the same position for ever.
int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Each test has one data folder, and successive runs within the test share it. That is how a test
// quits and resumes: what one run saves or logs, the next run or `save show` finds.
class GameRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's saves.
        dataDir =
            fs::temp_directory_path() / ("stackfort-run-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder is removed but not created, so a test begins with no save at all. A test that
        // puts a file of its own there calls create_directories first.
        fs::remove_all(dataDir);
    }
    void TearDown() override { fs::remove_all(dataDir); }
    // Quoted for the shell, so a temporary path with spaces stays one argument. A path with a
    // single quote in it would end the quoting early.
    std::string DataDir() const { return "--data-dir '" + dataDir.string() + "'"; }
    fs::path dataDir;
};

TEST_F(GameRunTest, HeadlessAutoplayWinsLevelOneAndTheNextLevelIsSaved) {
    const GameRun run = RunGame("--headless --json --autoplay --until win " + DataDir());
    ASSERT_EQ(run.status, 0) << run.out;
    std::string error;
    // The output holds standard output and error together, so the summary is looked up in the
    // whole text. An empty optional stops the test at the ASSERT below, before it is dereferenced,
    // and `error` goes into the failure message.
    const std::optional<RunSummary> sRead = FindSummaryJson(run.out, error);
    ASSERT_TRUE(sRead) << error << "\n" << run.out;
    const RunSummary& s = *sRead;
    // After a win the two fields differ: `level` is already the next one to play, 2, while `scene`
    // still names the one just played, "Level 1".
    EXPECT_EQ(s.level, 2);
    EXPECT_EQ(s.scene, "Level 1");
    EXPECT_LT(s.seconds, 120.0) << "a bot that plays sensibly wins the first level in two minutes";
    EXPECT_EQ(s.depositPointsCompleted, 2) << "the gate and the portal";
    EXPECT_EQ(s.enemiesKilled, 0);
    EXPECT_EQ(s.towers, 0);
    // The percentage is optional, and -1 stands in for an absent one. Comparing with -1 therefore
    // tells "no headquarters" from a lost one, which reads 0.
    EXPECT_EQ(s.headquartersPercent.value_or(-1), -1) << "Level 1 has no headquarters";

    const std::string events = ReadFile(dataDir / "analytics_events.jsonl");
    EXPECT_NE(events.find(R"({"event":"level_start","parameters":{"level_number":1}})"), std::string::npos)
        << events;
    // Unlike the start event above, this text stops right after the result, without the closing
    // braces, so further parameters may follow it in the log.
    EXPECT_NE(events.find(R"("event":"level_finish","parameters":{"level_number":1,"result":"win")"),
              std::string::npos)
        << events;
    const std::string progression = ReadFile(dataDir / "analytics_progression.jsonl");
    EXPECT_NE(progression.find(R"("status":"Complete","progression":"level1")"), std::string::npos)
        << progression;

    const GameRun save = RunGame("save show " + DataDir());
    ASSERT_EQ(save.status, 0) << save.out;
    // Besides the new level number, the three lists must be empty: what was carried, paid or
    // dropped in Level 1 must not turn up in Level 2.
    for (const char* expected :
         {"last_level = 2", R"(player_store = {"Elements":[]})", R"(level_buy_objects = {"Elements":[]})",
          R"(level_drop_objects = {"Elements":[]})"})
        EXPECT_NE(save.out.find(expected), std::string::npos) << expected << "\n" << save.out;
}

TEST_F(GameRunTest, TheGuidedBotWinsBothTutorialLevelsFollowingOnlyTheirArrows) {
    // The rows must stay in level order. No run names its level; each one plays the level that the
    // win before it saved in the shared folder.
    const struct {
        const char* scene;
        int completed;  // deposit points
        int towers;
    } levels[] = {{"Level 1", 2, 0}, {"Level 2", 3, 1}};
    int level = 1;
    for (const auto& expected : levels) {
        // The frame limit keeps a bot that gets stuck from running on for ever. 36000 frames are
        // the ten game minutes of the message below, at 60 frames a second.
        const GameRun run =
            RunGame("--headless --json --autoplay guided --until win --frames 36000 " + DataDir());
        ASSERT_EQ(run.status, 0) << run.out;
        std::string error;
        const std::optional<RunSummary> sRead = FindSummaryJson(run.out, error);
        ASSERT_TRUE(sRead) << error << "\n" << run.out;
        const RunSummary& s = *sRead;
        EXPECT_EQ(s.scene, expected.scene);
        // The counter moves on as part of the check: it starts at 1, so the first win must give 2
        // and the second 3. An ASSERT, because the next row makes sense only if this level was
        // won.
        ASSERT_EQ(s.level, ++level) << "won within ten game minutes\n" << run.out;
        EXPECT_EQ(s.depositPointsCompleted, expected.completed) << run.out;
        EXPECT_EQ(s.towers, expected.towers) << run.out;
    }
}

// Level 2 started with its keep in ruins and nothing carried: the arrows lead the newcomer to what the
// rebuild needs, back to the ruins, and on through the level.
TEST_F(GameRunTest, TheGuidedBotRebuildsALostKeepFollowingTheArrowsAndWinsLevelTwo) {
    ASSERT_EQ(RunGame("save set last_level 2 " + DataDir()).status, 0);
    // A saved value of 0 is what a lost keep leaves behind, so the run starts in ruins without a
    // fight having to be lost first.
    ASSERT_EQ(RunGame("save set player_base_hp 0 " + DataDir()).status, 0);
    const GameRun run =
        RunGame("--headless --json --autoplay guided --until win --frames 36000 " + DataDir());
    ASSERT_EQ(run.status, 0) << run.out;
    std::string error;
    const std::optional<RunSummary> sRead = FindSummaryJson(run.out, error);
    ASSERT_TRUE(sRead) << error << "\n" << run.out;
    const RunSummary& s = *sRead;
    EXPECT_EQ(s.scene, "Level 2");
    EXPECT_EQ(s.level, 3) << "won within ten game minutes\n" << run.out;
    const std::string progression = ReadFile(dataDir / "analytics_progression.jsonl");
    // The start from the saved 0 logs one loss by itself. A second entry would mean that the
    // rebuilt keep fell again.
    EXPECT_EQ(Occurrences(progression, R"("id":"lose_base")"), 1) << "lost at the start only\n"
                                                                  << progression;
}

TEST_F(GameRunTest, PlaytestPrintsOneTableRowPerLevelFromItsRuns) {
    const GameRun run = RunGame("playtest --levels 1 --seeds 2 --jobs 2");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("| level | wins | median s to win | worst s to win | deaths | headquarters lost | "
                           "enemies killed | towers built |"),
              std::string::npos)
        << run.out;
    std::smatch row;
    // The cells follow the header checked above: level 1, both seeds won, then the median and
    // worst times as the two captures. The last four must be exactly 0.0, as Level 1 has no
    // deaths, no headquarters, no kills and no towers to report.
    ASSERT_TRUE(std::regex_search(
        run.out, row,
        std::regex(R"(\| 1 \| 2/2 \| ([0-9.]+) \| ([0-9.]+) \| 0\.0 \| 0\.0 \| 0\.0 \| 0\.0 \|)")))
        << run.out;
    const double median = std::stod(row[1]);
    const double worst = std::stod(row[2]);
    EXPECT_GT(median, 5.0) << "a level takes the bot some game time";
    EXPECT_LE(median, worst);
    EXPECT_LT(worst, 120.0);
    EXPECT_EQ(run.out.find("| 2 |"), std::string::npos) << "only the level asked for\n" << run.out;

    // The test's folder was never created here, so the content path leads nowhere. The exit code
    // must be 2, which WEXITSTATUS takes out of the status pclose returned.
    const GameRun badContent = RunGame("playtest --content '" + dataDir.string() + "'");
    EXPECT_EQ(WEXITSTATUS(badContent.status), 2) << badContent.out;
    EXPECT_NE(badContent.out.find("nothing was played"), std::string::npos) << badContent.out;
}

TEST_F(GameRunTest, HeadlessAutoplayWinsLevelThreeBuildingTowersAndKillingEnemies) {
    // The save is the way to choose a level: the game run below starts at the `last_level` it
    // finds there.
    ASSERT_EQ(RunGame("save set last_level 3 " + DataDir()).status, 0);
    const GameRun run = RunGame("--headless --json --autoplay --until win " + DataDir());
    ASSERT_EQ(run.status, 0) << run.out;
    std::string error;
    const std::optional<RunSummary> sRead = FindSummaryJson(run.out, error);
    ASSERT_TRUE(sRead) << error << "\n" << run.out;
    const RunSummary& s = *sRead;
    EXPECT_EQ(s.scene, "Level 3");
    EXPECT_EQ(s.level, 4);
    EXPECT_GT(s.enemiesKilled, 0) << run.out;
    EXPECT_GE(s.towers, 2) << "the pre-built tower and at least one the bot paid for\n" << run.out;
    EXPECT_EQ(s.headquartersPercent.value_or(-1), 100) << "a won level leaves the headquarters whole";

    const std::string progression = ReadFile(dataDir / "analytics_progression.jsonl");
    EXPECT_NE(progression.find(R"("id":"build_tower")"), std::string::npos) << progression;
    EXPECT_NE(progression.find(R"("status":"Complete","progression":"level3")"), std::string::npos)
        << progression;
    EXPECT_EQ(SavedValue(RunGame("save show " + DataDir()).out, "last_level"), "4");
}

TEST_F(GameRunTest, StandingStillLosesTheHeadquartersAndAutoplayRebuildsItFromThatSaveAndWins) {
    ASSERT_EQ(RunGame("save set last_level 3 " + DataDir()).status, 0);
    fs::create_directories(dataDir);
    const fs::path still = dataDir / "still.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the game opens it. A script line is a time and the two stick axes, so "0 0 0"
    // leaves the stick centred from the start.
    std::ofstream(still) << "# the stick at rest the whole time\n0 0 0\n";
    const GameRun idle =
        RunGame("--headless --json --script '" + still.string() + "' --until seconds:300 " + DataDir());
    ASSERT_EQ(idle.status, 0) << idle.out;
    std::string error;
    const std::optional<RunSummary> lostRead = FindSummaryJson(idle.out, error);
    ASSERT_TRUE(lostRead) << error << "\n" << idle.out;
    const RunSummary& lost = *lostRead;
    EXPECT_EQ(lost.scene, "Level 3");
    // 0 is a headquarters that was lost; the -1 of value_or would mean that the level had none,
    // and would fail here.
    EXPECT_EQ(lost.headquartersPercent.value_or(-1), 0) << idle.out;
    EXPECT_EQ(lost.towers, 1) << "only the pre-built one";
    const std::string progression = ReadFile(dataDir / "analytics_progression.jsonl");
    EXPECT_EQ(Occurrences(progression, R"("id":"lose_base")"), 1) << progression;
    // These two values are what the second half of the test rests on: the next run must find Level
    // 3 still unfinished and its headquarters at 0.
    const std::string saved = RunGame("save show " + DataDir()).out;
    EXPECT_EQ(SavedValue(saved, "player_base_hp"), "0") << saved;
    EXPECT_EQ(SavedValue(saved, "last_level"), "3") << saved;

    // The portal refuses items while the headquarters is lost, so a win means it was rebuilt first.
    const GameRun rebuild = RunGame("--headless --json --autoplay --until win " + DataDir());
    ASSERT_EQ(rebuild.status, 0) << rebuild.out;
    const std::optional<RunSummary> wonRead = FindSummaryJson(rebuild.out, error);
    ASSERT_TRUE(wonRead) << error << "\n" << rebuild.out;
    const RunSummary& won = *wonRead;
    EXPECT_EQ(won.level, 4) << rebuild.out;
    // The log grows over the runs in one folder, so it still holds the loss of the idle run: 1
    // from there and 1 from this start make the 2 expected below.
    const std::string after = ReadFile(dataDir / "analytics_progression.jsonl");
    EXPECT_EQ(Occurrences(after, R"("id":"lose_base")"), 2) << "lost again at the start, from the saved 0\n"
                                                            << after;
    EXPECT_NE(after.find(R"("status":"Complete","progression":"level3")"), std::string::npos) << after;
    EXPECT_EQ(SavedValue(RunGame("save show " + DataDir()).out, "last_level"), "4");
}

// Level 3 with its portal already paid: the player walks into it at once and the game runs on behind the win
// panel for five minutes, while the camp would go on sending waves at the keep.
TEST_F(GameRunTest, AWinEndsTheFightAndTheNextLevelStartsWithAWholeHeadquarters) {
    ASSERT_EQ(RunGame("save set last_level 3 " + DataDir()).status, 0);
    // Single quotes carry the JSON through the shell with its double quotes intact. The list names
    // the portal as already bought, so nothing has to be gathered before the player can walk in.
    ASSERT_EQ(RunGame("save set level_buy_objects '{\"Elements\":[\"portal-3\"]}' " + DataDir()).status, 0);
    fs::create_directories(dataDir);
    const fs::path script = dataDir / "to-the-portal.txt";
    // The stick is held at (0, -1) from time 0 and let go at 1.5. The script then has no more
    // input for the rest of the 300 seconds.
    std::ofstream(script) << "0 0 -1\n1.5 0 0\n";
    const GameRun won =
        RunGame("--headless --script '" + script.string() + "' --until seconds:300 " + DataDir());
    ASSERT_EQ(won.status, 0) << won.out;
    const std::string saved = RunGame("save show " + DataDir()).out;
    EXPECT_EQ(SavedValue(saved, "last_level"), "4") << saved;
    // The save holds 1 for a whole headquarters; the next run below reports the same state as 100
    // percent.
    EXPECT_EQ(SavedValue(saved, "player_base_hp"), "1") << saved;
    const std::string progression = ReadFile(dataDir / "analytics_progression.jsonl");
    EXPECT_EQ(Occurrences(progression, R"("id":"lose_base")"), 0) << progression;

    // Three frames are enough to load the level and print a summary, so the numbers show the state
    // at the start and not the result of play.
    const GameRun next = RunGame("--headless --json --frames 3 " + DataDir());
    std::string error;
    const std::optional<RunSummary> startRead = FindSummaryJson(next.out, error);
    ASSERT_TRUE(startRead) << error << "\n" << next.out;
    const RunSummary& start = *startRead;
    EXPECT_EQ(start.scene, "Level 4");
    EXPECT_EQ(start.headquartersPercent.value_or(-1), 100) << next.out;
}

// A camp destroyed earlier in the level is removed again at every start, its chief with it: that chief
// vanishes, it is not killed.
TEST_F(GameRunTest, ARestartOfALevelWhoseCampsAreDestroyedCountsNoKill) {
    // The ids carry their own JSON quotes because they are pasted between the brackets of the list
    // below. The row for level 4 gives {"Elements":["camp-west-4","camp-east-4"]}.
    const struct {
        int level;
        const char* destroyed;
    } cases[] = {{2, R"("camp-2")"},
                 {3, R"("camp-north")"},
                 {4, R"("camp-west-4","camp-east-4")"},
                 {6, R"("camp-west-6","camp-east-6","camp-war-6")"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // All rows share the test's one folder, so it is emptied before each of them; otherwise a
        // level would start with the progress of the one before.
        fs::remove_all(dataDir);
        ASSERT_EQ(RunGame("save set last_level " + std::to_string(c.level) + " " + DataDir()).status, 0);
        ASSERT_EQ(RunGame("save set destroyed_enemy_bases '{\"Elements\":[" + std::string(c.destroyed) +
                          "]}' " + DataDir())
                      .status,
                  0);
        // The second pass starts from whatever the first one saved on quitting, so a kill counted
        // or stored by the first restart would show up too.
        for (int restart = 0; restart < 2; ++restart) {
            const GameRun run = RunGame("--headless --json --frames 3 " + DataDir());
            std::string error;
            const std::optional<RunSummary> sRead = FindSummaryJson(run.out, error);
            ASSERT_TRUE(sRead) << error << "\n" << run.out;
            const RunSummary& s = *sRead;
            EXPECT_EQ(s.enemiesKilled, 0) << run.out;
        }
    }
}

TEST_F(GameRunTest, TheParStarCountsTheLevelsPlayTimeOverRestarts) {
    // Level 1 stood on for 20 s, quit, resumed and stood on for 15 s more: the save holds the level's 35 s,
    // though each run's own clock began at 0 (rounded to whole seconds at each quit).
    for (const char* seconds : {"20", "15"}) {
        const GameRun idle = RunGame(std::string("--headless --until seconds:") + seconds + " " + DataDir());
        ASSERT_EQ(idle.status, 0) << idle.out;
    }
    const GameRun idled = RunGame("save show " + DataDir());
    ASSERT_EQ(idled.status, 0) << idled.out;
    // The leading "0" keeps std::stoi from throwing when the key is missing: "" becomes "0" and
    // gives 0, which fails the check below with the output shown. "35" becomes "035", still read
    // as decimal 35.
    const int played = std::stoi("0" + SavedValue(idled.out, "level_play_seconds"));
    // 20 + 15 seconds make 35, and one second is allowed for the rounding. A clock that began
    // again with the second run would give about 15.
    EXPECT_GE(played, 34) << idled.out;
    EXPECT_LE(played, 35) << idled.out;

    // The bot then wins in well under Level 1's par, but the level as a whole took longer: no par star. The
    // same win from a fresh folder earns all three (the campaign test's first level).
    const GameRun win = RunGame("--headless --json --autoplay --until win " + DataDir());
    ASSERT_EQ(win.status, 0) << win.out;
    std::string error;
    const std::optional<RunSummary> summary = FindSummaryJson(win.out, error);
    ASSERT_TRUE(summary) << error << "\n" << win.out;
    EXPECT_EQ(summary->level, 2);
    const GameRun after = RunGame("save show " + DataDir());
    EXPECT_EQ(SavedValue(after.out, "level_stars"), R"({"Elements":[{"Level":1,"Stars":2}]})") << after.out;
    EXPECT_EQ(SavedValue(after.out, "level_play_seconds"), "0") << "the next level's clock starts at 0";

    // Deleting the folder forgets the 35 idle seconds. The same bot then earns 3 stars instead of
    // 2, which shows that the missing star came from the time carried over and not from how the
    // bot plays.
    fs::remove_all(dataDir);
    const GameRun fresh = RunGame("--headless --json --autoplay --until win " + DataDir());
    ASSERT_EQ(fresh.status, 0) << fresh.out;
    const GameRun freshSave = RunGame("save show " + DataDir());
    EXPECT_EQ(SavedValue(freshSave.out, "level_stars"), R"({"Elements":[{"Level":1,"Stars":3}]})")
        << freshSave.out;
}

TEST_F(GameRunTest, ARestartMidLevelRestoresCarriedItemsAndCompletedPoints) {
    // Seeded and stepped by a fixed delta, so the run is the same every time: by 16 s of play the gate is
    // open and the player carries what it gathered since.
    const GameRun first = RunGame("--headless --json --autoplay --until seconds:16 " + DataDir());
    ASSERT_EQ(first.status, 0) << first.out;
    std::string error;
    const std::optional<RunSummary> beforeRead = FindSummaryJson(first.out, error);
    ASSERT_TRUE(beforeRead) << error << "\n" << first.out;
    const RunSummary& before = *beforeRead;
    ASSERT_EQ(before.scene, "Level 1");
    // Both checks are ASSERTs because the comparison after the restart needs something to compare:
    // with 0 points and 0 items, a restart that lost everything would pass as well.
    ASSERT_GE(before.depositPointsCompleted, 1);
    ASSERT_GT(before.itemsCarried, 0);

    // No bot and no script this time, and only three frames, so the counts are those the save
    // restored, with nothing gathered or handed over since.
    const GameRun second = RunGame("--headless --json --frames 3 " + DataDir());
    ASSERT_EQ(second.status, 0) << second.out;
    const std::optional<RunSummary> afterRead = FindSummaryJson(second.out, error);
    ASSERT_TRUE(afterRead) << error << "\n" << second.out;
    const RunSummary& after = *afterRead;
    EXPECT_EQ(after.scene, "Level 1");
    EXPECT_EQ(after.itemsCarried, before.itemsCarried);
    EXPECT_EQ(after.depositPointsCompleted, before.depositPointsCompleted);
}

TEST_F(GameRunTest, BadArgumentsAndBadScriptsAreRefusedWithAMessage) {
    const GameRun frames = RunGame("--frames lots");
    EXPECT_NE(frames.status, 0);
    EXPECT_NE(frames.out.find("--frames wants a whole number >= 0, not 'lots'"), std::string::npos)
        << frames.out;

    fs::create_directories(dataDir);
    std::ofstream(dataDir / "walk.txt") << "0 0 1\n2 2 0\n";
    const GameRun script =
        RunGame("--headless --script '" + (dataDir / "walk.txt").string() + "' " + DataDir());
    EXPECT_NE(script.status, 0);
    EXPECT_NE(script.out.find("walk.txt:2: each axis must lie in [-1, 1]"), std::string::npos) << script.out;
}

// An output the command line asks for that cannot be written fails the run, naming the file and why.
TEST_F(GameRunTest, AnOutputThatCannotBeWrittenFailsTheRun) {
    // The folder "missing" is never created, so opening the file fails. /dev/full, used below, can
    // be opened but refuses every write as if the disk were full, which covers the failure that
    // shows only when the data is written.
    const std::string missing = (dataDir / "missing" / "shot.png").string();
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"--frames 3 --screenshot '" + missing + "'",
         missing + ": cannot write the PNG file: No such file or directory"},
        {"--frames 3 --screenshot /dev/full",
         "/dev/full: cannot write the PNG file: No space left on device"},
        {"--frames 30 --until frames:2 --screenshot '" + (dataDir / "shot.png").string() + "'",
         "no screenshot written to " + (dataDir / "shot.png").string()},
        {"--headless --frames 3 --record /dev/full",
         "cannot write the recording /dev/full: No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const GameRun run = RunGame(c.arguments + " " + DataDir());
        // The exit code means something only if the process ended by itself, hence WIFEXITED
        // first. Asking for exactly 1 keeps a crash from passing as a refusal.
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    }
}

TEST_F(GameRunTest, AWindowUnderAVirtualDisplayShowsTheLevel) {
    const fs::path shot = dataDir / "shot.png";
    // Without --headless the game opens a real window, so this test needs a display to run on.
    const GameRun run =
        RunGame("--frames 90 --screenshot '" + shot.string() + "' " + DataDir() + " --autoplay");
    ASSERT_EQ(run.status, 0) << run.out;
    int w = 0, h = 0, channels = 0;
    // The last argument asks for 3 bytes a pixel whatever the file holds, and the loop below
    // counts on that; `channels` receives the file's own number.
    unsigned char* pixels = stbi_load(shot.string().c_str(), &w, &h, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "no screenshot at " << shot;
    std::map<uint32_t, int> colours;
    // Each pixel is packed into one number as red, green, blue, so that equal colours share a key:
    // (1, 2, 3) becomes 0x010203.
    for (int i = 0; i < w * h; ++i)
        ++colours[(uint32_t{pixels[3 * i]} << 16) | (uint32_t{pixels[3 * i + 1]} << 8) | pixels[3 * i + 2]];
    stbi_image_free(pixels);
    int commonest = 0;
    for (const auto& [colour, count] : colours) commonest = std::max(commonest, count);
    EXPECT_GT(colours.size(), 200u) << "lit shapes, text and sprites give many colours";
    // Multiplying before dividing keeps the whole-number arithmetic from rounding 95/100 down to
    // 0. The product fits an int for frames of up to about 22 million pixels.
    EXPECT_LT(commonest, w * h * 95 / 100) << "no one colour fills the frame (grass may cover most of it)";
}

}  // namespace
