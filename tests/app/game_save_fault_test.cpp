// The game and its save tool on a data folder that is faulty in the ways a phone's can be: each run either
// refuses with a message naming the file and what to do, leaving the save as it was, or (a full disk in
// play) plays on, tells the player once, and exits non-zero because its last write failed.
#include "game_process.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

using sf::test::GameRun;

// `prefix` runs before the game in the same shell (a ulimit) or wraps it (a user switch).
GameRun RunGame(const std::string& prefix, const std::string& arguments) {
    return sf::test::RunShell("bash -c '" + prefix + " " + std::string(STACKFORT_GAME) + " " + arguments +
                              "'");
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The log another database left when it was killed: copied while its connection is open.
std::string ForeignLog(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path file = folder / "settings.sqlite";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0",
                            "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                            "PRAGMA user_version=1", "INSERT INTO settings VALUES('last_level', 7)"})
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    std::string log = ReadBytes(file.string() + "-wal");
    sqlite3_close(db);
    return log;
}

class GameSaveFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "stackfort-faults-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::permissions(root_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(Data(), fs::perms::all, ec);
        fs::remove_all(root_, ec);
    }
    fs::path Data() const { return root_ / "data"; }
    std::string DataArg() const { return "--data-dir " + Data().string(); }
    // A save at level 2 with a big filler, so another database's log would shrink it.
    void Save() {
        ASSERT_EQ(RunGame("", "save set last_level 2 " + DataArg()).status, 0);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((Data() / "settings.sqlite").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "INSERT INTO settings VALUES('filler', zeroblob(300000))", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // Runs as an unprivileged user when the test runs as root, who may write anywhere.
    static std::string AsPlayer() {
        return ::getuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    }
    fs::path root_;
};

TEST_F(GameSaveFaultTest, AFaultyDataFolderIsRefusedNamingTheFileAndTheSaveIsKept) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& data)> plant;
        bool asPlayer;
        const char* named;  // within the data folder; empty: the folder
        const char* advice;
    };
    const std::vector<Case> cases = {
        {"a folder at the shared-memory file",
         [](const fs::path& d) { fs::create_directory(d / "settings.sqlite-shm"); }, false,
         "settings.sqlite-shm", "remove it"},
        {"an unwritable folder",
         [](const fs::path& d) {
             fs::permissions(d, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
         },
         true, "", "make it writable"},
        {"a read-only settings file",
         [](const fs::path& d) {
             fs::permissions(d, fs::perms::all);
             fs::permissions(d / "settings.sqlite", fs::perms::owner_read | fs::perms::others_read);
         },
         true, "settings.sqlite", "make it writable again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::permissions(Data(), fs::perms::all, ec);
        fs::remove_all(Data());
        Save();
        c.plant(Data());
        const std::string saved = ReadBytes(Data() / "settings.sqlite");
        const GameRun run =
            RunGame(c.asPlayer ? AsPlayer() : "", "--headless --autoplay --frames 60 " + DataArg());
        EXPECT_NE(run.status, 0) << run.out;
        const fs::path named = *c.named ? Data() / c.named : Data();
        EXPECT_NE(run.out.find(named.string() + (*c.named ? "" : ":")), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.advice), std::string::npos) << run.out;
        EXPECT_TRUE(ReadBytes(Data() / "settings.sqlite") == saved) << "the save changed";
    }

    fs::remove_all(Data());
    { std::ofstream(Data()) << "not a folder"; }
    const GameRun run = RunGame("", "--headless --frames 10 " + DataArg());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.out.find(Data().string() + " is a file, not a folder"), std::string::npos) << run.out;
    EXPECT_EQ(ReadBytes(Data()), "not a folder");
}

TEST_F(GameSaveFaultTest, ShowReadsAFolderThePlayerCannotWriteIn) {
    Save();
    fs::permissions(Data(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const GameRun run = RunGame(AsPlayer(), "save show " + DataArg());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("last_level = 2"), std::string::npos) << run.out;
}

TEST_F(GameSaveFaultTest, AnotherDatabasesLogIsSetAsideAndTheSaveAndAResetStillWork) {
    Save();
    const std::string foreign = ForeignLog(root_ / "other");
    { std::ofstream(Data() / "settings.sqlite-wal", std::ios::binary) << foreign; }
    GameRun run = RunGame("", "save show " + DataArg());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("last_level = 2"), std::string::npos) << run.out;

    { std::ofstream(Data() / "settings.sqlite-wal", std::ios::binary) << foreign; }
    run = RunGame("", "save reset --all " + DataArg());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("is not the log of " + (Data() / "settings.sqlite").string()), std::string::npos)
        << run.out;
    EXPECT_TRUE(ReadBytes(Data() / "settings.sqlite-wal.stale") == foreign);
    run = RunGame("", "save show " + DataArg());
    EXPECT_NE(run.out.find("last_level = (not set"), std::string::npos) << run.out;
}

// A save cut short is named as damaged by `save show` and by the game, which keeps it aside byte for byte and
// plays from a new file; an empty file is an empty save for both, without a word.
TEST_F(GameSaveFaultTest, ADamagedSaveIsReportedAndKeptAsideAndAnEmptyOneIsANewSave) {
    const fs::path file = Data() / "settings.sqlite";
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "an empty file" : "a file cut short");
        fs::remove_all(Data());
        ASSERT_EQ(RunGame("", "save set last_level 3 " + DataArg()).status, 0);
        std::string bytes = ReadBytes(file);
        ASSERT_EQ(bytes.size(), 8192u);
        bytes.resize(empty ? 0 : 6000);
        { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; }
        const std::string notice = "the save " + file.string() + " is damaged";

        const GameRun show = RunGame("", "save show " + DataArg());
        EXPECT_EQ(show.status, 0) << show.out;
        EXPECT_EQ(Count(show.out, notice), empty ? 0 : 1) << show.out;
        EXPECT_NE(show.out.find("last_level = (not set"), std::string::npos) << show.out;
        EXPECT_TRUE(ReadBytes(file) == bytes) << "show changes nothing";

        const GameRun game = RunGame("", "--headless --frames 2 " + DataArg());
        EXPECT_EQ(game.status, 0) << game.out;
        EXPECT_EQ(Count(game.out, notice), empty ? 0 : 1) << game.out;
        EXPECT_EQ(fs::exists(Data() / "settings.sqlite.damaged"), !empty);
        if (!empty) {
            EXPECT_TRUE(ReadBytes(Data() / "settings.sqlite.damaged") == bytes) << "kept as it was";
        }
        EXPECT_EQ(Count(RunGame("", "save show " + DataArg()).out, notice), 0) << "the new file is sound";
    }
}

// A file-size limit stands for a full disk: the writes fail, the game plays on and says so once. The run
// lasts long enough for the bot to complete Level 2's second deposit point, whose save overflows the limit in
// play.
TEST_F(GameSaveFaultTest, AFullDiskInPlayIsReportedOnceAndFailsTheRunWithoutTearingTheSave) {
    Save();
    const GameRun run = RunGame("ulimit -f 64;", "--headless --autoplay --frames 2100 " + DataArg());
    EXPECT_NE(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("deposit points completed"), std::string::npos) << "played to the end:\n"
                                                                           << run.out;
    EXPECT_EQ(Count(run.out, "warning: progress not saved"), 1) << run.out;
    EXPECT_NE(run.out.find((Data() / "settings.sqlite").string()), std::string::npos) << run.out;

    const GameRun show = RunGame("", "save show " + DataArg());
    EXPECT_EQ(show.status, 0) << show.out;
    EXPECT_EQ(show.out.find("refused"), std::string::npos) << show.out;
}

}  // namespace
