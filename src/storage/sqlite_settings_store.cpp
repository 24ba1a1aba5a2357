#include "storage/sqlite_settings_store.h"

#include "storage/settings_store_error.h"
#include "storage/wal_checkpointer.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace sf {
namespace {

// Bumped when the table layout changes; a file of a later format is refused rather than misread.
constexpr int kFormatVersion = 1;
// Only another process (the save tool run beside the game) ever holds the write lock, and only briefly.
constexpr int kBusyTimeoutMs = 250;

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Leaves a statement ready for its next use and holding no lock, however the call ends.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* get() const { return statement_; }

private:
    sqlite3_stmt* statement_;
};

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

struct SqliteSettingsStore::Impl {
    std::filesystem::path file;
    Database db;  // declared first: closed last, after the statements and the checkpointer's connection
    Statement select;
    Statement upsert;
    Statement remove;
    Statement removeAll;
    std::unique_ptr<WalCheckpointer> checkpointer;
    int checkpointPages = 0;
    mutable std::string lastError;
    int transactionDepth = 0;
    bool transactionOpen = false;    // BEGIN succeeded
    bool transactionFailed = false;  // a write of it failed (or it could not begin): it is rolled back

    Impl(const std::filesystem::path& folder, const SqliteStoreOptions& options)
        : file(folder / kFileName), checkpointPages(options.checkpointPages) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec)
            throw SettingsStoreError("cannot create the data folder " + folder.string() + ": " +
                                     ec.message());

        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(
            file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        db.reset(raw);
        if (rc != SQLITE_OK) throw OpenError();
        // SQLite falls back to reading when the file is write-protected; a store that cannot save is an
        // error.
        if (sqlite3_db_readonly(db.get(), "main") == 1)
            throw SettingsStoreError("cannot open settings store " + file.string() +
                                     ": the file is read-only");
        sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

        if (QueryText("PRAGMA journal_mode=WAL") != "wal")
            throw SettingsStoreError("cannot open settings store " + file.string() +
                                     ": the file system does not support its write-ahead log");
        Execute("PRAGMA synchronous=NORMAL");
        const int version = std::stoi(QueryText("PRAGMA user_version"));
        if (version > kFormatVersion)
            throw SettingsStoreError("settings store " + file.string() +
                                     " was written by a newer version of the game" + " (format " +
                                     std::to_string(version) + "; this build reads format " +
                                     std::to_string(kFormatVersion) + ")");
        Execute("CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
        if (version == 0) Execute("PRAGMA user_version=" + std::to_string(kFormatVersion));

        select = Prepare("SELECT value FROM settings WHERE key = ?1");
        upsert = Prepare(
            "INSERT INTO settings(key, value) VALUES(?1, ?2) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        remove = Prepare("DELETE FROM settings WHERE key = ?1");
        removeAll = Prepare("DELETE FROM settings");

        checkpointer = std::make_unique<WalCheckpointer>(file, options.syncDelay);
        // Our own hook replaces SQLite's automatic checkpoint, which would sync on the committing thread.
        sqlite3_wal_hook(db.get(), &Impl::AfterCommit, this);
    }

    SettingsStoreError OpenError() const {
        const char* message = db ? sqlite3_errmsg(db.get()) : "out of memory";
        return SettingsStoreError("cannot open settings store " + file.string() + ": " + message);
    }

    void Execute(const std::string& sql) {
        if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) throw OpenError();
    }

    std::string QueryText(const char* sql) {
        Statement statement = Prepare(sql);
        if (sqlite3_step(statement.get()) != SQLITE_ROW) throw OpenError();
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        return text ? text : "";
    }

    Statement Prepare(const char* sql) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK)
            throw OpenError();
        return Statement(raw);
    }

    static int AfterCommit(void* self, sqlite3*, const char*, int pagesInLog) {
        auto* impl = static_cast<Impl*>(self);
        if (pagesInLog >= impl->checkpointPages) impl->checkpointer->RequestNow();
        return SQLITE_OK;
    }

    // `key` empty: the action concerned every key.
    void RecordFailure(std::string_view action, std::string_view key) const {
        std::string message(action);
        if (key.empty())
            message.append(" every key");
        else
            message.append(" '").append(key).append("'");
        lastError = message.append(" in settings store ")
                        .append(file.string())
                        .append(" failed: ")
                        .append(sqlite3_errmsg(db.get()));
    }

    // Calls read(statement) with the key's row when there is one; returns whether there was.
    template <class Read>
    bool ReadRow(std::string_view key, Read&& read) const {
        StatementUse use(select.get());
        int rc = BindText(use.get(), 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_step(use.get());
        if (rc == SQLITE_ROW) {
            read(use.get());
            return true;
        }
        if (rc != SQLITE_DONE) RecordFailure("reading", key);
        return false;
    }

    // Runs one statement, as its own transaction unless one is open; bind(statement) binds its parameters.
    template <class Bind>
    void Write(sqlite3_stmt* statement, std::string_view action, std::string_view key, Bind&& bind) {
        // The change is rolled back once any part of it failed; SQLite may already have ended the transaction
        // on such an error, and a write now would commit on its own and tear the change apart.
        if (transactionDepth > 0 && transactionFailed) return;
        StatementUse use(statement);
        int rc = bind(use.get());
        if (rc == SQLITE_OK) rc = sqlite3_step(use.get());
        if (rc == SQLITE_DONE) return;
        RecordFailure(action, key);
        if (transactionDepth > 0) transactionFailed = true;
    }

    void RecordTransactionFailure(std::string_view action) const {
        lastError = std::string(action) + " a transaction in settings store " + file.string() +
                    " failed: " + sqlite3_errmsg(db.get());
    }

    void Begin() {
        if (transactionDepth++ > 0) return;
        transactionFailed = false;
        transactionOpen = sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!transactionOpen) {
            RecordTransactionFailure("beginning");
            transactionFailed = true;
        }
    }

    void Commit() {
        if (transactionDepth == 0 || --transactionDepth > 0) return;
        if (!transactionOpen) return;
        transactionOpen = false;
        if (!transactionFailed && sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return;
        if (!transactionFailed) RecordTransactionFailure("committing");
        if (sqlite3_get_autocommit(db.get()) == 0)
            sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }

    template <class BindValue>
    void Upsert(std::string_view key, BindValue&& bindValue) {
        Write(upsert.get(), "writing", key, [&](sqlite3_stmt* s) {
            const int rc = BindText(s, 1, key);
            return rc == SQLITE_OK ? bindValue(s) : rc;
        });
    }
};

SqliteSettingsStore::SqliteSettingsStore(const std::filesystem::path& dataFolder, SqliteStoreOptions options)
    : impl_(std::make_unique<Impl>(dataFolder, options)) {}

SqliteSettingsStore::~SqliteSettingsStore() = default;

bool SqliteSettingsStore::HasKey(std::string_view key) const {
    return impl_->ReadRow(key, [](sqlite3_stmt*) {});
}

std::string SqliteSettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::string value(defaultValue);
    impl_->ReadRow(key, [&](sqlite3_stmt* row) {
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) return;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        value.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
    });
    return value;
}

int32_t SqliteSettingsStore::GetInt(std::string_view key, int32_t defaultValue) const {
    int32_t value = defaultValue;
    impl_->ReadRow(key, [&](sqlite3_stmt* row) {
        if (sqlite3_column_type(row, 0) != SQLITE_INTEGER) return;
        const sqlite3_int64 stored = sqlite3_column_int64(row, 0);
        // A value outside 32 bits was not written through this interface; it reads as absent.
        if (stored >= std::numeric_limits<int32_t>::min() && stored <= std::numeric_limits<int32_t>::max())
            value = static_cast<int32_t>(stored);
    });
    return value;
}

float SqliteSettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    float value = defaultValue;
    impl_->ReadRow(key, [&](sqlite3_stmt* row) {
        if (sqlite3_column_type(row, 0) != SQLITE_FLOAT) return;
        const double stored = sqlite3_column_double(row, 0);
        // Converting a double beyond the float range is undefined; such a value reads as an infinity.
        constexpr float kInfinity = std::numeric_limits<float>::infinity();
        if (std::fabs(stored) > static_cast<double>(std::numeric_limits<float>::max()))
            value = stored > 0 ? kInfinity : -kInfinity;
        else
            value = static_cast<float>(stored);
    });
    return value;
}

void SqliteSettingsStore::SetString(std::string_view key, std::string_view value) {
    impl_->Upsert(key, [&](sqlite3_stmt* s) { return BindText(s, 2, value); });
}

void SqliteSettingsStore::SetInt(std::string_view key, int32_t value) {
    impl_->Upsert(key, [&](sqlite3_stmt* s) { return sqlite3_bind_int(s, 2, value); });
}

void SqliteSettingsStore::SetFloat(std::string_view key, float value) {
    // SQLite stores a NaN as NULL, which reads back as the default of any kind.
    impl_->Upsert(key,
                  [&](sqlite3_stmt* s) { return sqlite3_bind_double(s, 2, static_cast<double>(value)); });
}

void SqliteSettingsStore::DeleteKey(std::string_view key) {
    impl_->Write(impl_->remove.get(), "deleting", key, [&](sqlite3_stmt* s) { return BindText(s, 1, key); });
}

void SqliteSettingsStore::DeleteAll() {
    impl_->Write(impl_->removeAll.get(), "deleting", {}, [](sqlite3_stmt*) { return SQLITE_OK; });
}

void SqliteSettingsStore::Flush() { impl_->checkpointer->RequestSoon(); }
void SqliteSettingsStore::BeginTransaction() { impl_->Begin(); }
void SqliteSettingsStore::CommitTransaction() { impl_->Commit(); }

const std::filesystem::path& SqliteSettingsStore::File() const { return impl_->file; }
const std::string& SqliteSettingsStore::LastError() const { return impl_->lastError; }
int SqliteSettingsStore::CheckpointCount() const { return impl_->checkpointer->CompletedCount(); }

}  // namespace sf
