/*
 * Runs one set of typed tests through the SettingsStore interface against the memory store, the
 * SQLite store and the SQLite store on a rollback journal. The tests after those take the SQLite
 * store directly: they reopen it on the same folder, read or change its file through a plain
 * sqlite3 connection, or fork a child that kills itself. Where values must come from the file and
 * not from memory, the first store lives in an inner scope, so that it is closed before the next
 * one opens. The last test covers the write and flush counters of the memory store.
 */
#include "storage/memory_settings_store.h"
#include "storage/settings_store_error.h"
#include "storage/sqlite_settings_store.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <thread>

namespace sf {
namespace {

using namespace std::chrono_literals;

// Both stores must behave the same, so game code tested on the memory store behaves so on the device.
template <class Store>
struct StoreMaker;

template <>
struct StoreMaker<MemorySettingsStore> {
    std::unique_ptr<SettingsStore> Make() { return std::make_unique<MemorySettingsStore>(); }
};

template <>
struct StoreMaker<SqliteSettingsStore> {
    // Held by the maker because the store works on files in this folder for as long as it is open.
    test::TempFolder folder;
    std::unique_ptr<SettingsStore> Make() { return std::make_unique<SqliteSettingsStore>(folder.Path()); }
};

// The same SQLite store on a rollback journal, as the browser build keeps it.
struct RollbackSqliteStore {};

// An empty tag type: both SQLite variants are the same class, so the typed suite needs a second
// type to pick the StoreMaker with the rollback option.
template <>
struct StoreMaker<RollbackSqliteStore> {
    test::TempFolder folder;
    std::unique_ptr<SettingsStore> Make() {
        return std::make_unique<SqliteSettingsStore>(folder.Path(),
                                                     SqliteStoreOptions{.journal = SqliteJournal::Rollback});
    }
};

// GoogleTest builds a new fixture for each test, so each one starts from an empty store in its own
// folder and no key leaks from one test into another.
template <class Store>
class SettingsStoreContract : public ::testing::Test {
protected:
    // Must stay declared before the store: the store's initializer calls Make() on it, and members
    // are destroyed in reverse order, so the store closes before its temporary folder goes.
    StoreMaker<Store> maker;
    std::unique_ptr<SettingsStore> store = maker.Make();
};

using StoreTypes = ::testing::Types<MemorySettingsStore, SqliteSettingsStore, RollbackSqliteStore>;
TYPED_TEST_SUITE(SettingsStoreContract, StoreTypes);

TYPED_TEST(SettingsStoreContract, AbsentKeysYieldTheCallersDefault) {
    // The test body belongs to a class template, so the inherited member is found only through
    // "this->".
    SettingsStore& s = *this->store;
    EXPECT_FALSE(s.HasKey("missing"));
    EXPECT_EQ(s.GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(s.GetInt("missing", 7), 7);
    EXPECT_EQ(s.GetFloat("missing", 0.25f), 0.25f);
}

TYPED_TEST(SettingsStoreContract, EachKindReadsBackExactly) {
    SettingsStore& s = *this->store;
    // The explicit length keeps the bytes after the NUL: 4 for "with", 1 for the NUL, 8 for "nul
    // and " with its two spaces, and 2 for the UTF-8 letter make 15. Without it the string would
    // end at "with".
    const std::string text = std::string("with\0nul and \xc3\xa9", 15);
    s.SetString("text", text);
    s.SetString("empty", "");
    s.SetInt("int_min", std::numeric_limits<int32_t>::min());
    s.SetInt("int_max", std::numeric_limits<int32_t>::max());
    s.SetFloat("float", 0.1f);
    // Exact comparison is fair here: SQLite keeps a real as an 8-byte double, into which any
    // float, the smallest denormal and the infinities included, widens and comes back unchanged.
    s.SetFloat("denormal", std::numeric_limits<float>::denorm_min());
    s.SetFloat("infinite", -std::numeric_limits<float>::infinity());
    EXPECT_EQ(s.GetString("text", "x"), text);
    EXPECT_TRUE(s.HasKey("empty"));
    // The default "x" tells a stored empty string from an absent key, which would read as "x".
    EXPECT_EQ(s.GetString("empty", "x"), "");
    EXPECT_EQ(s.GetInt("int_min", 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(s.GetInt("int_max", 0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(s.GetFloat("float", 0.0f), 0.1f);
    EXPECT_EQ(s.GetFloat("denormal", 0.0f), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(s.GetFloat("infinite", 0.0f), -std::numeric_limits<float>::infinity());
}

TYPED_TEST(SettingsStoreContract, AValueOfAnotherKindReadsAsTheDefault) {
    SettingsStore& s = *this->store;
    // SQLite itself would convert the text "12" to the number 12 on an integer read, so getting -1
    // shows that the stored kind decides and no conversion takes place.
    s.SetString("key", "12");
    EXPECT_EQ(s.GetInt("key", -1), -1);
    EXPECT_EQ(s.GetFloat("key", -1.0f), -1.0f);
    s.SetInt("key", 12);  // a setter replaces the kind too
    EXPECT_EQ(s.GetInt("key", -1), 12);
    EXPECT_EQ(s.GetString("key", "default"), "default");
    // The kinds stay apart between the two number types as well: the integer 12 does not read as
    // 12.0.
    EXPECT_EQ(s.GetFloat("key", -1.0f), -1.0f);
}

TYPED_TEST(SettingsStoreContract, ANanIsKeptAsAKeyThatReadsAsTheDefault) {
    SettingsStore& s = *this->store;
    // SQLite has no NaN and turns one bound as a double into NULL. The key must still count as
    // present, while its value falls back to the default, so a caller never computes with a NaN.
    s.SetFloat("hp", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(s.HasKey("hp"));
    EXPECT_EQ(s.GetFloat("hp", 1.0f), 1.0f);
}

TYPED_TEST(SettingsStoreContract, DeletingRemovesOneKeyOrAll) {
    SettingsStore& s = *this->store;
    s.SetInt("a", 1);
    s.SetInt("b", 2);
    s.DeleteKey("a");
    // Deleting a key that was never set is allowed and must leave the other keys alone.
    s.DeleteKey("never-set");
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_EQ(s.GetInt("b", 0), 2);
    s.DeleteAll();
    EXPECT_FALSE(s.HasKey("b"));
    s.SetInt("a", 3);  // the store goes on working after a full delete
    EXPECT_EQ(s.GetInt("a", 0), 3);
}

TYPED_TEST(SettingsStoreContract, WritesInATransactionReadBackAtOnceAndPairsNest) {
    SettingsStore& s = *this->store;
    s.SetInt("a", 1);
    {
        // The guard begins a transaction here and commits it when its scope ends, so the braces in
        // this test set the order of the commits.
        const SettingsTransaction outer(s);
        s.SetInt("a", 2);
        {
            // A nested pair joins the outer transaction: the end of this scope must not end the
            // outer one, whose later reads and delete still run inside it.
            const SettingsTransaction inner(s);
            s.SetString("b", "two");
        }
        EXPECT_EQ(s.GetInt("a", 0), 2);
        EXPECT_EQ(s.GetString("b"), "two") << "the inner commit changes nothing yet";
        s.DeleteKey("c");
    }
    EXPECT_EQ(s.GetInt("a", 0), 2);
    EXPECT_EQ(s.GetString("b"), "two");
    s.SetInt("a", 3);  // writes go on outside a transaction
    EXPECT_EQ(s.GetInt("a", 0), 3);
}

class SqliteStoreTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    std::filesystem::path File() const { return folder / SqliteSettingsStore::kFileName; }
};

TEST_F(SqliteStoreTest, ValuesSurviveReopening) {
    {
        SqliteSettingsStore store(folder.Path());
        store.SetString("s", "text");
        store.SetInt("i", -5);
        store.SetFloat("f", 0.75f);
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
    }
    // The first store is closed by now, so these values can come only from the file.
    SqliteSettingsStore store(folder.Path());
    EXPECT_EQ(store.GetString("s"), "text");
    EXPECT_EQ(store.GetInt("i"), -5);
    EXPECT_EQ(store.GetFloat("f"), 0.75f);
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_EQ(store.LastError(), "");
}

// A file the game wrote with its log opens on a rollback journal with every value, and is then written with
// no log, no shared memory and no background thread; each commit is announced once it is in the file.
TEST_F(SqliteStoreTest, ARollbackStoreTakesOverALogFileAndAnnouncesEachCommit) {
    {
        SqliteSettingsStore store(folder.Path());
        store.SetString("json", R"([{"id":"a","count":3}])");
        store.SetInt("level", 2);
    }
    int commits = 0;
    {
        // The callback counts into a local declared before the store, which therefore outlives
        // each call. The count goes 0 after the reads, 1 after the single write and 2 after the
        // transaction, whose two writes make one commit.
        SqliteSettingsStore store(folder.Path(),
                                  {.journal = SqliteJournal::Rollback, .afterCommit = [&] { ++commits; }});
        EXPECT_EQ(store.GetString("json"), R"([{"id":"a","count":3}])");
        EXPECT_EQ(store.GetInt("level"), 2);
        EXPECT_EQ(commits, 0) << "reading commits nothing";
        store.SetInt("level", 3);
        EXPECT_EQ(commits, 1);
        store.BeginTransaction();
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        EXPECT_EQ(commits, 1) << "not before the transaction ends";
        store.CommitTransaction();
        EXPECT_EQ(commits, 2);
        store.Flush();
        EXPECT_EQ(store.CheckpointCount(), 0);
        // Checked while the store is still open: closing the last connection normally removes a
        // log and its shared memory, so a check after the close would pass in log mode too.
        for (const char* suffix : {"-wal", "-shm"}) {
            std::filesystem::path beside = File();
            beside += suffix;
            EXPECT_FALSE(std::filesystem::exists(beside)) << beside;
        }
    }
    SqliteSettingsStore reopened(folder.Path(), {.journal = SqliteJournal::Rollback});
    EXPECT_EQ(reopened.GetInt("level"), 3);
    EXPECT_EQ(reopened.GetInt("b"), 2);
    EXPECT_EQ(reopened.LastError(), "");
}

TEST_F(SqliteStoreTest, CreatesAMissingDataFolder) {
    // Two levels are missing, so creating just the last folder would fail.
    const std::filesystem::path nested = folder / "a" / "b";
    SqliteSettingsStore store(nested);
    store.SetInt("k", 1);
    EXPECT_TRUE(std::filesystem::exists(nested / SqliteSettingsStore::kFileName));
    EXPECT_EQ(store.File(), nested / SqliteSettingsStore::kFileName);
}

// Opening must fail loudly, name the file, and leave whatever was there untouched.
TEST_F(SqliteStoreTest, OpenFailuresNameTheFileAndChangeNothing) {
    // One open that must fail, with the path and the reason that its message has to contain.
    struct Case {
        const char* name;
        std::string fileContent;  // written to the store's file first; empty: no file
        std::filesystem::path folder;
        std::string expectedPath;
        std::string expectedReason;
    };
    { std::ofstream(folder / "plain-file") << "I am a file"; }
    // A full 4096 bytes without SQLite's header string, so SQLite sees content that is no
    // database; an empty file would instead open as a new one.
    const std::string garbage(4096, 'G');
    const std::vector<Case> cases = {
        {"not a database", garbage, folder.Path(), File().string(), "file is not a database"},
        {"folder below a file", "", folder / "plain-file" / "sub", (folder / "plain-file" / "sub").string(),
         "cannot create the data folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first case plants a file. It stays there during the second case, whose folder
        // lies elsewhere.
        if (!c.fileContent.empty()) std::ofstream(File(), std::ios::binary) << c.fileContent;
        try {
            SqliteSettingsStore store(c.folder);
            // Reached only when the constructor did not throw; without this line an open that
            // succeeds would let the case pass.
            ADD_FAILURE() << "opened without an error";
        } catch (const SettingsStoreError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expectedPath), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.expectedReason), std::string::npos) << e.what();
        }
        if (!c.fileContent.empty()) {
            std::ifstream in(File(), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.fileContent);
        }
    }
}

TEST_F(SqliteStoreTest, AStoreOfANewerFormatIsRefusedAndKept) {
    {
        SqliteSettingsStore store(folder.Path());
        store.SetString("player_store", "{\"Elements\":[]}");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    // Stands in for a newer game: the store opens files whose user_version is 1, so 2 is the first
    // number it has to refuse.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    try {
        SqliteSettingsStore store(folder.Path());
        ADD_FAILURE() << "opened a newer format";
    } catch (const SettingsStoreError& e) {
        EXPECT_NE(std::string(e.what()).find(File().string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("newer version"), std::string::npos) << e.what();
    }
    // Read through SQLite itself, since the store refuses the file; the saved value must have
    // survived the refused open.
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key='player_store'", -1, &statement,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "{\"Elements\":[]}");
    // The text pointer belongs to the statement, so the comparison has to come before this call.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(SqliteStoreTest, ValuesWrittenOutsideThirtyTwoBitsReadAsTheDefault) {
    {
        SqliteSettingsStore store(folder.Path());
        // Creates the rows, and closes the store, before the UPDATE below; an UPDATE of absent
        // keys would change nothing and still succeed.
        store.SetInt("big", 0);
        store.SetFloat("huge", 0.0f);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE settings SET value = 4294967296 WHERE key = 'big';"
                           "UPDATE settings SET value = 1e300 WHERE key = 'huge';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    SqliteSettingsStore store(folder.Path());
    // 4294967296 is 2^32, whose low 32 bits are all zero: a plain cut to 32 bits would give 0, so
    // the 9 shows that the range is checked.
    EXPECT_EQ(store.GetInt("big", 9), 9);
    // Floats differ from integers here: 1e300 is far above the largest float, about 3.4e38, and
    // reads as infinity instead of the default.
    EXPECT_EQ(store.GetFloat("huge", 0.0f), std::numeric_limits<float>::infinity());
}

TEST_F(SqliteStoreTest, AFlushSyncsTheLogInTheBackgroundWithoutWaiting) {
    // A limit of 1,048,576 pages keeps the length of the log from causing a checkpoint, so the
    // flush is what causes it. The 300 ms delay leaves time to see the count unchanged right after
    // Flush returns.
    SqliteSettingsStore store(folder.Path(), {.checkpointPages = 1 << 20, .syncDelay = 300ms});
    store.SetInt("k", 1);
    const int before = store.CheckpointCount();
    store.Flush();
    // Flush only schedules: nothing has been synced at the moment it returns.
    EXPECT_EQ(store.CheckpointCount(), before);
    // Polls for up to 500 x 10 ms, about 5 seconds, and stops at the first checkpoint, so a slow
    // machine gets time and a fast one does not wait.
    for (int i = 0; i < 500 && store.CheckpointCount() == before; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GT(store.CheckpointCount(), before);
}

TEST_F(SqliteStoreTest, ALongLogIsCheckpointedWithoutAFlush) {
    // The reverse of the test above: with a delay of one hour and no Flush, only the log's length
    // can cause a checkpoint. Each of the 20 commits logs at least one whole page, well past the
    // limit of 4.
    SqliteSettingsStore store(folder.Path(), {.checkpointPages = 4, .syncDelay = 1h});
    for (int i = 0; i < 20; ++i) store.SetString(std::to_string(i), std::string(2000, 'x'));
    for (int i = 0; i < 200 && store.CheckpointCount() == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GT(store.CheckpointCount(), 0);
}

// A child process writes two keys in one transaction and is killed before or after the commit: the store
// then holds both old values or both new ones, never one of each.
TEST_F(SqliteStoreTest, AProcessKilledInsideATransactionLeavesNoneOfItsWrites) {
    for (const bool commitFirst : {false, true}) {
        SCOPED_TRACE(commitFirst ? "killed after the commit" : "killed before the commit");
        {
            // Resets both keys in each round and closes before the fork: an SQLite connection must
            // not be carried into a child process, and a background thread would not exist there.
            SqliteSettingsStore store(folder.Path());
            store.SetString("carried", "old");
            store.SetString("at point", "old");
        }
        const pid_t child = ::fork();
        if (child == 0) {
            // The child opens its own connection. SIGKILL then ends it with no destructor run, so
            // nothing is committed or closed on the way out.
            SqliteSettingsStore store(folder.Path());
            store.BeginTransaction();
            store.SetString("carried", "new");
            store.SetString("at point", "new");
            if (commitFirst) store.CommitTransaction();
            ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Proves that the child reached its kill; an error thrown earlier would end it differently
        // and leave the old values for the wrong reason.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        SqliteSettingsStore store(folder.Path());
        const std::string expected = commitFirst ? "new" : "old";
        EXPECT_EQ(store.GetString("carried"), expected);
        EXPECT_EQ(store.GetString("at point"), expected);
        EXPECT_EQ(store.LastError(), "");
    }
}

// Another program (the save tool) holds the write lock while a change begins: none of the change's writes may
// then commit one by one, or the two keys would disagree. They wait in memory (reads see them) and reach the
// file together once the lock is free.
TEST_F(SqliteStoreTest, AChangeThatCannotBeginKeepsItsKeysTogetherAndSaysWhy) {
    SqliteSettingsStore store(folder.Path());
    store.SetString("carried", "old");
    store.SetString("at point", "old");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // Takes the write lock at once, without writing anything, so the store's own transaction
    // cannot begin.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.BeginTransaction();  // gives up after the busy timeout
    store.SetString("carried", "new");
    store.SetString("at point", "new");
    // Reads what is committed in the file through the other connection, past the values the store
    // keeps in memory; a missing row gives an empty string. The text is copied before the
    // statement that owns it is finalized.
    const auto fileHolds = [&](const char* key) {
        sqlite3_stmt* read = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(other, "SELECT value FROM settings WHERE key = ?1", -1, &read, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(read, 1, key, -1, SQLITE_STATIC);
        std::string value = sqlite3_step(read) == SQLITE_ROW
                                ? reinterpret_cast<const char*>(sqlite3_column_text(read, 0))
                                : "";
        sqlite3_finalize(read);
        return value;
    };
    EXPECT_EQ(fileHolds("carried"), "old");
    EXPECT_EQ(fileHolds("at point"), "old");
    // Releases the lock, but the store has not retried yet: its values are still unsaved in the
    // checks that follow.
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(store.GetString("carried"), "new") << "reads see the values kept in memory";
    EXPECT_TRUE(store.UnsavedSince().has_value());
    EXPECT_NE(
        store.LastError().find("beginning a transaction in settings store " + File().string() + " failed"),
        std::string::npos)
        << store.LastError();

    store.CommitTransaction();  // the lock is free now: the retry writes both
    EXPECT_FALSE(store.UnsavedSince().has_value());
    EXPECT_EQ(fileHolds("carried"), "new");
    EXPECT_EQ(fileHolds("at point"), "new");
    sqlite3_close(other);
}

TEST(MemorySettingsStore, CountsWritesUntilTheyAreFlushed) {
    MemorySettingsStore store;
    store.SetInt("a", 1);
    store.DeleteKey("a");
    // Operations are counted, not changed keys: the set and the delete cancel out, yet make 2.
    EXPECT_EQ(store.UnflushedWrites(), 2);
    store.Flush();
    EXPECT_EQ(store.UnflushedWrites(), 0);
    EXPECT_EQ(store.FlushCount(), 1);
}

}  // namespace
}  // namespace sf
