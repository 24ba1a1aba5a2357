// Faults of the data folder and of the disk under the SQLite store: each is refused at the open with a
// message naming the file and what to do, or (a write that fails) kept in memory and retried, and no
// failure changes what was saved.
#include "storage/settings_store_error.h"
#include "storage/sqlite_settings_store.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>

namespace sf {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that the bytes compare exactly. A file that is missing or cannot be opened
// gives an empty string, not an error.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// bytes are in the file before the caller's next step.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file below `folder` with its bytes ("<dir>" for a folder): what a failed open must not change.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // The map sorts by path, so two snapshots compare equal whatever order the directory is listed
    // in. An added or renamed file shows up as well as a changed one.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[entry.path().string()] = entry.is_directory() ? "<dir>" : ReadBytes(entry.path());
    return files;
}

// A failing statement marks the test as failed but does not stop it. The message is allocated by
// SQLite and so must be released by it; on success it is null, which sqlite3_free accepts.
void Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << sql << ": " << message;
    sqlite3_free(message);
}

// Gives "ok" for a sound database and otherwise the first problem SQLite reports. "cannot open"
// also covers a file that opens but on which the check cannot run. The text is copied before the
// statement is finalized, because it belongs to the statement. The handle is closed after a failed
// open too, as SQLite may have allocated it.
std::string IntegrityOf(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return result;
}

// The database file and log a store leaves when it is killed after a write of `level`: both copied while
// the connection is open, before its close folds the log into the file.
struct KilledStore {
    std::string database;
    std::string wal;
};

KilledStore KilledAfterWriting(const fs::path& folder, int pageSize, int level) {
    const fs::path file = folder / SqliteSettingsStore::kFileName;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The page size must be set before WAL mode is turned on, since it cannot change afterwards.
    // On a database that already has content it has no effect here.
    Exec(db, "PRAGMA page_size=" + std::to_string(pageSize));
    Exec(db, "PRAGMA journal_mode=WAL");
    // Turns off automatic checkpoints, so the writes below stay in the log and are there to be
    // copied.
    Exec(db, "PRAGMA wal_autocheckpoint=0");
    Exec(db, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
    Exec(db, "PRAGMA user_version=1");
    Exec(db, "INSERT OR REPLACE INTO settings VALUES('last_level', " + std::to_string(level) + ")");
    KilledStore killed{ReadBytes(file), ReadBytes(file.string() + "-wal")};
    sqlite3_close(db);
    return killed;
}

// The data folder lies one level below the temporary root, so a test can delete it, replace it
// with a file or put another database next to it.
class StoreFaultTest : public ::testing::Test {
protected:
    test::TempFolder root;
    fs::path Folder() const { return root / "data"; }
    fs::path File() const { return Folder() / SqliteSettingsStore::kFileName; }
    fs::path Wal() const { return Folder() / "settings.sqlite-wal"; }

    // A save at level 2 that spans many pages, closed cleanly (no log left).
    void WriteLargeSave() {
        // 100 values of 3000 bytes make 300,000 bytes, at least 74 pages of 4096 bytes. That is
        // far more than the one-row database whose log is planted beside it.
        SqliteSettingsStore store(Folder());
        store.SetInt("last_level", 2);
        for (int i = 0; i < 100; ++i) store.SetString("filler" + std::to_string(i), std::string(3000, 'f'));
    }
};

// A log that SQLite would apply over the save, though another database wrote it, is set aside unapplied.
TEST_F(StoreFaultTest, ALogOfAnotherDatabaseIsSetAsideNeverApplied) {
    struct Case {
        const char* name;
        bool largeSave;  // else no database beside the log
        int otherPageSize;
        const char* reason;
    };
    // In the first case the page size matches, so the size gives the log away: a commit in the log
    // records how many pages the database has, and the small one's count would cut off most of the
    // save. In the second the page size differs, and in the third there is nothing for the log to
    // belong to.
    const std::vector<Case> cases = {
        {"a smaller database's log", true, 4096, "would cut the database"},
        {"a log of another page size", true, 1024, "its pages are 1024 bytes"},
        {"a log without its database", false, 4096, "no database beside it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Folder());
        fs::remove_all(root / "other");
        fs::create_directories(root / "other");
        // The save is written and closed before the log is planted, since opening the store is the
        // step under test.
        if (c.largeSave) WriteLargeSave();
        fs::create_directories(Folder());
        const std::string foreign = KilledAfterWriting(root / "other", c.otherPageSize, 7).wal;
        WriteBytes(Wal(), foreign);
        const std::string saved = c.largeSave ? ReadBytes(File()) : "";

        testing::internal::CaptureStderr();
        {
            SqliteSettingsStore store(Folder());
            // The foreign log holds level 7, so reading 7 would mean it had been applied. The
            // save's own 2 is expected, or the default -1 where there was no database.
            EXPECT_EQ(store.GetInt("last_level", -1), c.largeSave ? 2 : -1);
            EXPECT_EQ(store.HasKey("filler99"), c.largeSave);
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(Wal().string() + " is not the log of " + File().string()), std::string::npos)
            << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        // Compared inside EXPECT_TRUE so that a failure does not print the binary contents.
        EXPECT_TRUE(ReadBytes(Wal().string() + ".stale") == foreign) << "set aside as it was";
        if (c.largeSave) {
            EXPECT_EQ(IntegrityOf(File()), "ok");
            EXPECT_GE(fs::file_size(File()), saved.size());
        }

        SqliteSettingsStore store(Folder());
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("last_level")) << "a reset still works";
        EXPECT_EQ(store.LastError(), "");
    }
}

TEST_F(StoreFaultTest, ItsOwnLogAfterAKillIsApplied) {
    WriteLargeSave();
    const KilledStore killed = KilledAfterWriting(Folder(), 4096, 9);
    // Closing the connection in KilledAfterWriting has already folded level 9 into the file.
    // Putting the copied bytes back returns the file to level 2, so a 9 can be read from nowhere
    // but the log.
    WriteBytes(File(), killed.database);
    WriteBytes(Wal(), killed.wal);
    SqliteSettingsStore store(Folder());
    EXPECT_EQ(store.GetInt("last_level"), 9);
    EXPECT_TRUE(store.HasKey("filler99"));
    EXPECT_FALSE(fs::exists(Wal().string() + ".stale"));
}

TEST_F(StoreFaultTest, AnOpenThatFailsAfterSettingALogAsideLeavesEveryFileAsItWas) {
    WriteLargeSave();
    fs::create_directories(root / "other");
    WriteBytes(Wal(), KilledAfterWriting(root / "other", 4096, 7).wal);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(File().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // Written into the file directly (no log: rollback mode on this connection only).
        Exec(db, "PRAGMA user_version=5");
        sqlite3_close(db);
    }
    const auto before = Snapshot(Folder());
    EXPECT_THROW(SqliteSettingsStore store(Folder()), SettingsStoreError);
    // Equal snapshots mean that the log is under its own name again and no ".stale" copy remains.
    EXPECT_EQ(Snapshot(Folder()), before);
}

// Runs `open` in a child process, as an unprivileged user when `asNobody` (root may write anywhere), and
// returns the open's error message, or "opened".
std::string OpenInChild(bool asNobody, const std::function<void()>& open) {
    // The result comes back through a pipe because the child's memory is separate. The child
    // leaves through _exit, so it does not run the test program's own shutdown. The parent closes
    // its write end, without which the read loop would wait forever for the end of the data.
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::string result = "opened";
        // The group is dropped before the user, because a process that has given up root may no
        // longer change its group.
        if (asNobody && ::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            result = "cannot drop privileges";
        else
            try {
                open();
            } catch (const SettingsStoreError& e) {
                result = e.what();
            }
        (void)!::write(fds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
    ::close(fds[0]);
    // Waits so that no finished child is left behind. The status is not examined: a child that
    // dies before writing gives an empty message, which does not match "opened" or any expected
    // text.
    int status = 0;
    ::waitpid(child, &status, 0);
    return message;
}

TEST_F(StoreFaultTest, FaultsOfTheDataFolderAreRefusedNamingTheFileAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder)> plant;
        bool asNobody;
        std::string named;  // relative to the data folder; empty: the folder itself
        const char* advice;
    };
    const std::vector<Case> cases = {
        {"a folder that is a file",
         [](const fs::path& f) { fs::remove_all(f), WriteBytes(f, "not a folder"); }, false, "",
         "move the file away"},
        {"a folder at the shared-memory file",
         [](const fs::path& f) { fs::create_directory(f / "settings.sqlite-shm"); }, false,
         "settings.sqlite-shm", "remove it"},
        {"a folder at the log", [](const fs::path& f) { fs::create_directory(f / "settings.sqlite-wal"); },
         false, "settings.sqlite-wal", "remove it"},
        {"a folder the game cannot write in",
         [](const fs::path& f) {
             // The owner keeps full rights while others may list and enter the folder but not
             // write, so the fault exists for the child's user alone.
             fs::permissions(f, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
         },
         true, "", "make it writable"},
        {"a read-only settings file",
         [](const fs::path& f) {
             // The folder is opened to everyone first, so the read-only file is the one thing in
             // the way.
             fs::permissions(f, fs::perms::all);
             fs::permissions(f / SqliteSettingsStore::kFileName,
                             fs::perms::owner_read | fs::perms::others_read);
         },
         true, "settings.sqlite", "make it writable again"},
    };
    // The child's user must be able to pass through the temporary root, or it would fail there and
    // not at the planted fault.
    fs::permissions(root.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Folder());
        {
            // The inner scope closes the store, so each fault is planted on a finished save.
            SqliteSettingsStore store(Folder());
            store.SetInt("last_level", 4);
        }
        c.plant(Folder());
        const auto before = Snapshot(root.Path());
        const fs::path folder = Folder();
        const std::string message = OpenInChild(c.asNobody, [&] { SqliteSettingsStore store(folder); });
        const fs::path named = c.named.empty() ? Folder() : Folder() / c.named;
        EXPECT_NE(message.find(named.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.advice), std::string::npos) << message;
        EXPECT_EQ(Snapshot(root.Path()), before);
        // Gives back full rights so that the next round can delete the folder.
        fs::permissions(Folder(), fs::perms::all);
    }
}

TEST_F(StoreFaultTest, AReadingStoreReadsAFolderTheGameCannotWriteIn) {
    {
        SqliteSettingsStore store(Folder());
        store.SetInt("last_level", 4);
    }
    fs::permissions(root.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(Folder(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const auto before = Snapshot(root.Path());
    const fs::path folder = Folder();
    const std::string message = OpenInChild(true, [&] {
        SqliteSettingsStore store(folder, {.readOnly = true});
        // A wrong value is thrown as an error because a failed expectation in the child would not
        // reach the parent. "opened" therefore means that the value was right too.
        if (store.GetInt("last_level") != 4)
            throw SettingsStoreError("read " + std::to_string(store.GetInt("last_level")));
    });
    EXPECT_EQ(message, "opened");
    // Reading must leave no trace, not even a log or shared-memory file beside the database.
    EXPECT_EQ(Snapshot(root.Path()), before);
}

// A damaged file is reported in one line and never written into: a reading store shows what it still holds
// and changes nothing; a writing one keeps it aside byte for byte and starts a sound file from that.
TEST_F(StoreFaultTest, ADamagedSaveIsKeptAsideUntouchedAndTheStoreStartsFromWhatStillReads) {
    struct Case {
        const char* name;
        bool largeSave;  // else a level and two settings
        std::function<void(std::string& bytes)> damage;
        const char* survivor;  // a key that still reads after the damage; null: none does
    };
    const std::vector<Case> cases = {
        {"a small save cut short", false, [](std::string& bytes) { bytes.resize(6000); }, nullptr},
        {"a large save without its last page", true,
         [](std::string& bytes) { bytes.resize(bytes.size() - 4096); }, "filler0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Folder());
        if (c.largeSave) {
            WriteLargeSave();
        } else {
            SqliteSettingsStore store(Folder());
            store.SetInt("last_level", 3);
            store.SetString("settings_sound", "off");
            store.SetString("settings_haptics", "off");
        }
        std::string damaged = ReadBytes(File());
        if (!c.largeSave) {
            ASSERT_EQ(damaged.size(), 8192u);
        }
        c.damage(damaged);
        WriteBytes(File(), damaged);
        ASSERT_NE(IntegrityOf(File()), "ok");

        const auto before = Snapshot(root.Path());
        testing::internal::CaptureStderr();
        const std::string survivor = c.survivor ? c.survivor : "last_level";
        EXPECT_EQ(SqliteSettingsStore(Folder(), {.readOnly = true}).HasKey(survivor), c.survivor != nullptr);
        const std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_NE(shown.find("the save " + File().string() + " is damaged"), std::string::npos) << shown;
        EXPECT_EQ(Snapshot(root.Path()), before) << "a reading store changes nothing";

        const fs::path kept = Folder() / "settings.sqlite.damaged";
        for (const fs::path& keptAs : {kept, Folder() / "settings.sqlite.damaged.2"}) {
            WriteBytes(File(), damaged);
            // The reading open above leaves SQLite's empty log and index; a start without them keeps none.
            fs::remove(Wal());
            fs::remove(Folder() / "settings.sqlite-shm");
            testing::internal::CaptureStderr();
            {
                SqliteSettingsStore store(Folder());
                EXPECT_EQ(store.HasKey(survivor), c.survivor != nullptr);
                store.SetInt("player_hp", 1);
            }
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
            EXPECT_NE(log.find("kept it untouched as " + keptAs.string()), std::string::npos) << log;
            EXPECT_TRUE(ReadBytes(keptAs) == damaged) << "kept as it was";
            EXPECT_FALSE(fs::exists(keptAs.string() + "-shm")) << "nothing the store made is kept beside it";
            EXPECT_EQ(IntegrityOf(File()), "ok");
        }
        testing::internal::CaptureStderr();
        SqliteSettingsStore store(Folder());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the new file is sound";
        EXPECT_EQ(store.HasKey(survivor), c.survivor != nullptr);
        EXPECT_EQ(store.GetInt("player_hp"), 1);
    }
}

// An empty settings file (SQLite makes it before its first page) is a save with nothing in it, for reading
// as for writing; and an open that fails leaves no new file or folder behind.
TEST_F(StoreFaultTest, AnEmptyFileIsAnEmptySaveAndAFailedOpenLeavesNothingNew) {
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "reading" : "writing");
        fs::remove_all(Folder());
        fs::create_directories(Folder());
        WriteBytes(File(), "");
        SqliteSettingsStore store(Folder(), {.readOnly = readOnly});
        EXPECT_FALSE(store.HasKey("last_level"));
        EXPECT_EQ(store.LastError(), "");
    }
    for (const bool folderExists : {false, true}) {
        SCOPED_TRACE(folderExists ? "in a folder" : "in a new folder");
        fs::remove_all(Folder());
        if (folderExists) fs::create_directories(Folder());
        const auto before = Snapshot(root.Path());
        const fs::path folder = Folder();
        const std::string message = OpenInChild(false, [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 0;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            SqliteSettingsStore store(folder);
        });
        EXPECT_NE(message.find("cannot open settings store " + File().string()), std::string::npos)
            << message;
        EXPECT_EQ(Snapshot(root.Path()), before);
    }
}

// Under a small file-size limit (a full disk), in a child process: writes that fail are kept in memory,
// read back, and reach the file whole once the limit is lifted.
TEST_F(StoreFaultTest, WritesThatFailAreKeptRetriedAndNeverTorn) {
    // 200,000 bytes cannot fit under the limit of 64 * 1024 = 65,536 set below, so this write is
    // certain to fail.
    const std::string big(200000, 'b');
    const std::string message = OpenInChild(false, [&] {
        // Going over the file-size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it lets the write return an error as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        SqliteSettingsStore store(Folder());
        store.SetString("a", "old");
        store.SetString("b", "old");
        const auto fail = [](const std::string& what) { throw SettingsStoreError(what); };
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t unlimited = limit.rlim_cur;
        // Just the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again later without special rights.
        limit.rlim_cur = 64 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);

        store.SetString("big", big);
        if (!store.UnsavedSince()) fail("a write under the limit went through");
        if (store.LastError().find(store.File().string()) == std::string::npos)
            fail("no cause: " + store.LastError());
        if (store.GetString("big") != big) fail("the unsaved value does not read back");
        {
            // Two writes grouped in one transaction also have to be kept when the disk refuses
            // them.
            SettingsTransaction change(store);
            store.SetString("a", "new");
            store.SetString("b", "new");
        }
        // A delete followed by a new value for the same key: the order of the unsaved changes must
        // be kept, so that "newer" wins both now and after the retry.
        store.DeleteKey("a");
        store.SetString("a", "newer");
        if (store.GetString("a") != "newer" || store.GetString("b") != "new") fail("reads miss the unsaved");
        if (store.RetryNow()) fail("a retry under the limit went through");
        // The failed attempts must not have left a half-written database behind.
        if (IntegrityOf(store.File()) != "ok") fail("the file is damaged");

        limit.rlim_cur = unlimited;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        if (!store.RetryNow() || store.UnsavedSince()) fail("the retry failed: " + store.LastError());
    });
    EXPECT_EQ(message, "opened");
    // A new store in the parent shares no memory with the child, so these values can come from the
    // disk alone.
    SqliteSettingsStore store(Folder());
    EXPECT_EQ(store.GetString("big"), big);
    EXPECT_EQ(store.GetString("a"), "newer");
    EXPECT_EQ(store.GetString("b"), "new");
    EXPECT_EQ(IntegrityOf(File()), "ok");
}

}  // namespace
}  // namespace sf
