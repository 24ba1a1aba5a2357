#include "storage/sqlite_settings_store.h"

#include "storage/damaged_store.h"
#include "storage/settings_store_error.h"
#include "storage/wal_checkpointer.h"
#include "storage/wal_ownership.h"

#include "platform/log.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <utility>
#include <variant>
#include <vector>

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

// A value set while the file could not take it: a deletion, a text, an int or a float.
using KeptValue = std::variant<std::monostate, std::string, int32_t, float>;

// One write: of a key, or (`all`) the deletion of every key.
struct WriteOp {
    std::string key;
    KeptValue value;
    bool all = false;
};

WriteOp DeleteEverything() { return {.key = {}, .value = {}, .all = true}; }

[[noreturn]] void Refuse(const std::string& message) { throw SettingsStoreError(message); }

// A folder, a device or a link to one where SQLite's log or shared-memory file belongs makes every
// write fail; it is refused at the open, rather than found out at the first setter.
void RequireRegularOrAbsent(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) return;
    Refuse("cannot open settings store: " + file.string() +
           " is not a file (a folder or device is in its place); remove it so the game can save");
}

// Whether the folder had to be made.
bool RequireFolder(const std::filesystem::path& folder, bool create) {
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec))
        Refuse("the data folder " + folder.string() +
               " is a file, not a folder; move the file away or name another folder with --data-dir");
    if (!create) {
        if (!std::filesystem::is_directory(folder, ec))
            Refuse("cannot read the data folder " + folder.string() + ": it does not exist");
        return false;
    }
    const bool created = std::filesystem::create_directories(folder, ec);
    if (ec) Refuse("cannot create the data folder " + folder.string() + ": " + ec.message());
    return created;
}

void RequireWritable(const std::filesystem::path& folder, const std::filesystem::path& file) {
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        Refuse("cannot save in the data folder " + folder.string() + ": " + std::strerror(errno) +
               "; make it writable or name another folder with --data-dir");
    if (::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), W_OK) != 0)
        Refuse("cannot open settings store " + file.string() + ": the file is read-only (" +
               std::strerror(errno) + "); make it writable again, or move it away to start a new save");
}

// Moves files aside and, unless Keep() is called, puts them back: a failed open leaves every file as it was.
class FilesSetAside {
public:
    FilesSetAside() = default;
    ~FilesSetAside() {
        for (auto it = moved_.rbegin(); it != moved_.rend(); ++it) {
            std::error_code ec;
            std::filesystem::rename(it->second, it->first, ec);
        }
    }
    FilesSetAside(const FilesSetAside&) = delete;
    FilesSetAside& operator=(const FilesSetAside&) = delete;

    void Move(const std::filesystem::path& file) {
        std::filesystem::path aside = file;
        aside += ".stale";
        Move(file, aside);
    }
    void Move(const std::filesystem::path& file, const std::filesystem::path& aside) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) return;
        std::filesystem::rename(file, aside, ec);
        if (ec) Refuse("cannot move " + file.string() + " aside: " + ec.message() + "; move it away by hand");
        moved_.emplace_back(file, aside);
    }
    void Keep() { moved_.clear(); }

private:
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moved_;
};

// Files (and a folder) an open makes; unless Keep() is called they are removed again, so a failed open
// leaves nothing new behind, not even the empty file SQLite creates before a full disk refuses its header.
class NewFiles {
public:
    NewFiles(std::vector<std::filesystem::path> candidates, std::filesystem::path newFolder)
        : folder_(std::move(newFolder)) {
        std::error_code ec;
        for (std::filesystem::path& file : candidates)
            if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
                files_.push_back(std::move(file));
    }
    ~NewFiles() {
        std::error_code ec;
        for (const std::filesystem::path& file : files_) std::filesystem::remove(file, ec);
        if (!folder_.empty()) std::filesystem::remove(folder_, ec);  // only when empty
    }
    NewFiles(const NewFiles&) = delete;
    NewFiles& operator=(const NewFiles&) = delete;

    void Keep() {
        files_.clear();
        folder_.clear();
    }
    bool IsNew(const std::filesystem::path& file) const {
        return std::find(files_.begin(), files_.end(), file) != files_.end();
    }

private:
    std::vector<std::filesystem::path> files_;
    std::filesystem::path folder_;
};

std::filesystem::path WithSuffix(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

bool IsEmptyOrAbsent(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) return true;
    return std::filesystem::is_regular_file(status) && std::filesystem::file_size(file, ec) == 0;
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
    std::function<void()> afterCommit;
    mutable std::string lastError;
    int transactionDepth = 0;
    bool transactionOpen = false;    // BEGIN succeeded
    bool transactionFailed = false;  // a write of it failed (or it could not begin): it is rolled back
    // What the open transaction wrote (the first transactionWriteCount), kept if it is rolled back. The
    // entries past the count are old ones whose strings serve the next writes: the game saves in a
    // transaction at every pickup.
    std::vector<WriteOp> transactionWrites;
    std::size_t transactionWriteCount = 0;
    std::vector<std::string> spareTexts;  // texts of the entries past the count that now hold numbers
    WriteOp textScratch;  // SetString's op, whose strings keep their memory from one save to the next

    // Values the file does not hold yet, newer than what it holds; written together by the next retry.
    std::map<std::string, KeptValue, std::less<>> unsaved;
    bool unsavedDeleteAll = false;
    std::optional<std::chrono::steady_clock::time_point> unsavedSince;
    std::chrono::steady_clock::time_point lastRetry{};

    Impl(const std::filesystem::path& folder, const SqliteStoreOptions& options)
        : file(folder / kFileName),
          checkpointPages(options.checkpointPages),
          afterCommit(options.afterCommit) {
        const bool newFolder = RequireFolder(folder, !options.readOnly);
        const std::filesystem::path wal = WithSuffix(file, "-wal");
        const std::filesystem::path shm = WithSuffix(file, "-shm");
        RequireRegularOrAbsent(wal);
        RequireRegularOrAbsent(shm);
        std::error_code ec;
        const std::string foreign = std::filesystem::exists(wal, ec) ? ForeignWalReason(file, wal) : "";
        if (options.readOnly) {
            OpenForReading(folder, !foreign.empty());
            if (!foreign.empty())
                Log(LogLevel::Warning, "%s is not the log of %s (%s); read without it", wal.c_str(),
                    file.c_str(), foreign.c_str());
            return;
        }
        RequireWritable(folder, file);
        FilesSetAside aside;
        if (!foreign.empty()) {
            aside.Move(wal);
            aside.Move(shm);
        }
        // A damaged file is never written into: it goes aside with its log, and a new one starts from
        // what it still holds.
        NewFiles made({file, wal, shm}, newFolder ? folder : std::filesystem::path());
        const std::optional<Damage> damage = CheckForDamage();
        const std::filesystem::path keptAs = damage ? DamagedName(file) : std::filesystem::path();
        if (damage) aside.Move(file, keptAs);
        // The check's reading may have made an empty log and index beside the file: those are not its (and a
        // store that keeps a rollback journal must not find a log beside it).
        for (const auto& [part, suffix] : {std::pair{wal, "-wal"}, std::pair{shm, "-shm"}}) {
            if (made.IsNew(part))
                std::filesystem::remove(part, ec);
            else if (damage)
                aside.Move(part, WithSuffix(keptAs, suffix));
        }
        try {
            OpenForWriting(options);
            if (damage) Restore(damage->rows);
        } catch (const SettingsStoreError&) {
            // Closed before the files go back: the last connection to close would checkpoint them.
            Close();
            throw;
        }
        made.Keep();
        aside.Keep();
        if (!foreign.empty())
            Log(LogLevel::Warning,
                "%s is not the log of %s (%s); moved it to %s.stale unapplied, the save is as last synced",
                wal.c_str(), file.c_str(), foreign.c_str(), wal.c_str());
        if (damage) Log(LogLevel::Warning, "%s", DamageNotice(file, *damage, keptAs).c_str());
    }

    // Opens the file for reading only, so nothing is written into it before it is known to be sound.
    std::optional<Damage> CheckForDamage() const {
        if (IsEmptyOrAbsent(file)) return std::nullopt;
        sqlite3* raw = nullptr;
        const int rc =
            sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        const Database reader(raw);
        return rc == SQLITE_OK ? FindDamage(reader.get()) : std::nullopt;
    }

    void Restore(const std::vector<SalvagedRow>& rows) {
        Execute("BEGIN IMMEDIATE");
        if (!RestoreRows(db.get(), rows)) throw OpenError();
        Execute("COMMIT");
    }

    void Close() {
        checkpointer.reset();
        select.reset();
        upsert.reset();
        remove.reset();
        removeAll.reset();
        db.reset();
    }

    void OpenForWriting(const SqliteStoreOptions& options) {
        const bool wal = options.journal == SqliteJournal::WriteAheadLog;
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(file.c_str(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                       wal ? nullptr : "unix-none");
        db.reset(raw);
        if (rc != SQLITE_OK) throw OpenError();
        // SQLite falls back to reading when the file is write-protected; a store that cannot save is an
        // error.
        if (sqlite3_db_readonly(db.get(), "main") == 1)
            Refuse("cannot open settings store " + file.string() +
                   ": the file is read-only; make it writable again, or move it away to start a new save");
        sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

        if (!wal) {
            // Exclusive: the one connection keeps its log index in its own memory, so a file last written
            // with the log opens without shared memory, and turns back to a rollback journal here (SQLite
            // applies the log first).
            Execute("PRAGMA locking_mode=EXCLUSIVE");
            if (QueryText("PRAGMA journal_mode=DELETE") != "delete")
                Refuse("cannot open settings store " + file.string() + ": it cannot leave write-ahead mode");
            Execute("PRAGMA synchronous=FULL");
        } else if (QueryText("PRAGMA journal_mode=WAL") != "wal") {
            Refuse("cannot open settings store " + file.string() +
                   ": the file system does not support its write-ahead log");
        } else {
            Execute("PRAGMA synchronous=NORMAL");
        }
        const int version = CheckVersion();
        Execute("CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
        if (version == 0) Execute("PRAGMA user_version=" + std::to_string(kFormatVersion));
        PrepareStatements();
        if (!wal) return;

        checkpointer = std::make_unique<WalCheckpointer>(file, options.syncDelay);
        // Our own hook replaces SQLite's automatic checkpoint, which would sync on the committing thread.
        sqlite3_wal_hook(db.get(), &Impl::AfterCommit, this);
    }

    // Nothing may be created here, not even SQLite's shared-memory file in a folder the game cannot write:
    // such a folder, or a file beside a log that is not its own, is read as it stands (immutable, which
    // never looks at the log), and a missing store as an empty one.
    void OpenForReading(const std::filesystem::path& folder, bool skipLog) {
        // An empty file is a save never written (SQLite makes the file before its first page): no keys.
        const bool present = !IsEmptyOrAbsent(file);
        const bool asItStands = skipLog || ::access(folder.c_str(), W_OK | X_OK) != 0;
        std::string uri = present ? "file:" + UriPath(file) + (asItStands ? "?immutable=1" : "?mode=ro")
                                  : std::string("file::memory:");
        sqlite3* raw = nullptr;
        const int flags = (present ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                          SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
        const int rc = sqlite3_open_v2(uri.c_str(), &raw, flags, nullptr);
        db.reset(raw);
        if (rc != SQLITE_OK) throw OpenError();
        sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
        std::optional<Damage> damage = present ? FindDamage(db.get()) : std::nullopt;
        if (damage) {
            // Shown as the game would start from it; the file itself stays as it is.
            Close();
            sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
            db.reset(raw);
            if (db == nullptr) throw OpenError();
        }
        CheckVersion();
        if (!present || damage)
            Execute("CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
        if (damage) {
            if (!RestoreRows(db.get(), damage->rows)) throw OpenError();
            Log(LogLevel::Warning, "%s", DamageNotice(file, *damage, {}).c_str());
        }
        PrepareStatements();
    }

    static std::string UriPath(const std::filesystem::path& path) {
        std::string escaped;
        for (const char c : std::filesystem::absolute(path).string()) {
            if (c == '%' || c == '?' || c == '#') {
                constexpr const char* kHex = "0123456789ABCDEF";
                const auto byte = static_cast<unsigned char>(c);
                escaped += '%';
                escaped += kHex[byte >> 4];
                escaped += kHex[byte & 15];
            } else {
                escaped += c;
            }
        }
        return escaped;
    }

    int CheckVersion() {
        const int version = std::stoi(QueryText("PRAGMA user_version"));
        if (version > kFormatVersion)
            Refuse("settings store " + file.string() + " was written by a newer version of the game" +
                   " (format " + std::to_string(version) + "; this build reads format " +
                   std::to_string(kFormatVersion) + ")");
        return version;
    }

    void PrepareStatements() {
        select = Prepare("SELECT value FROM settings WHERE key = ?1");
        upsert = Prepare(
            "INSERT INTO settings(key, value) VALUES(?1, ?2) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        remove = Prepare("DELETE FROM settings WHERE key = ?1");
        removeAll = Prepare("DELETE FROM settings");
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

    void RecordFailure(const WriteOp& op) const {
        std::string message(std::holds_alternative<std::monostate>(op.value) ? "deleting" : "writing");
        if (op.all)
            message.append(" every key");
        else
            message.append(" '").append(op.key).append("'");
        lastError = message.append(" in settings store ")
                        .append(file.string())
                        .append(" failed: ")
                        .append(sqlite3_errmsg(db.get()));
    }

    // The value a key has in memory only: nullptr when the file's is current.
    const KeptValue* Kept(std::string_view key) const {
        static const KeptValue kDeleted;
        if (const auto it = unsaved.find(key); it != unsaved.end()) return &it->second;
        return unsavedDeleteAll ? &kDeleted : nullptr;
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
        if (rc != SQLITE_DONE) {
            lastError = "reading '" + std::string(key) + "' in settings store " + file.string() +
                        " failed: " + sqlite3_errmsg(db.get());
        }
        return false;
    }

    // Runs the statement of one write; true when it went through.
    bool Apply(const WriteOp& op) {
        sqlite3_stmt* statement = op.all                                             ? removeAll.get()
                                  : std::holds_alternative<std::monostate>(op.value) ? remove.get()
                                                                                     : upsert.get();
        StatementUse use(statement);
        int rc = op.all ? SQLITE_OK : BindText(use.get(), 1, op.key);
        if (rc == SQLITE_OK) {
            if (const auto* text = std::get_if<std::string>(&op.value))
                rc = BindText(use.get(), 2, *text);
            else if (const auto* whole = std::get_if<int32_t>(&op.value))
                rc = sqlite3_bind_int(use.get(), 2, *whole);
            else if (const auto* real = std::get_if<float>(&op.value))
                rc = sqlite3_bind_double(use.get(), 2, static_cast<double>(*real));
        }
        if (rc == SQLITE_OK) rc = sqlite3_step(use.get());
        return rc == SQLITE_DONE;
    }

    void Keep(WriteOp op) {
        if (!unsavedSince) unsavedSince = std::chrono::steady_clock::now();
        if (op.all) {
            unsaved.clear();
            unsavedDeleteAll = true;
            return;
        }
        unsaved.insert_or_assign(std::move(op.key), std::move(op.value));
    }

    void Committed() const {
        if (afterCommit) afterCommit();
    }

    bool HasUnsaved() const { return unsavedDeleteAll || !unsaved.empty(); }

    // A write that cannot reach the file, or would land before older values still waiting for it, waits in
    // memory: the retry writes every waiting value in one transaction, in the order the game set them.
    void Write(const WriteOp& op) {
        if (transactionDepth > 0) {
            if (!transactionFailed) {
                if (Apply(op)) {
                    RememberInTransaction(op);
                    return;
                }
                RecordFailure(op);
                FailTransaction();
            }
            Keep(op);
            return;
        }
        if (!HasUnsaved()) {
            if (Apply(op)) {
                Committed();
                return;
            }
            RecordFailure(op);
            lastRetry = std::chrono::steady_clock::now();
        }
        Keep(op);
        RetrySoon();
    }

    void RememberInTransaction(const WriteOp& op) {
        if (transactionWriteCount == transactionWrites.size()) {
            transactionWrites.push_back(op);
        } else {
            WriteOp& kept = transactionWrites[transactionWriteCount];
            kept.key.assign(op.key);
            const auto* text = std::get_if<std::string>(&op.value);
            auto* keptText = std::get_if<std::string>(&kept.value);
            if (text && keptText) {
                keptText->assign(*text);
            } else {
                // A text an entry gives up for a number waits for the next entry that takes a text: the same
                // entry holds a count in one save and a list in the next.
                if (keptText && spareTexts.size() < transactionWrites.size())
                    spareTexts.push_back(std::move(*keptText));
                if (text && !spareTexts.empty()) {
                    std::string reused = std::move(spareTexts.back());
                    spareTexts.pop_back();
                    reused.assign(*text);
                    kept.value = std::move(reused);
                } else {
                    kept.value = op.value;
                }
            }
            kept.all = op.all;
        }
        ++transactionWriteCount;
    }

    // The writes already made in the transaction are rolled back at its end, so memory keeps them.
    void FailTransaction() {
        transactionFailed = true;
        for (std::size_t i = 0; i < transactionWriteCount; ++i) Keep(std::move(transactionWrites[i]));
        transactionWrites.clear();
        transactionWriteCount = 0;
    }

    void RetrySoon() {
        if (HasUnsaved() && std::chrono::steady_clock::now() - lastRetry >= kRetryInterval) Retry();
    }

    bool Retry() {
        if (!HasUnsaved()) return true;
        if (transactionDepth > 0) return false;
        lastRetry = std::chrono::steady_clock::now();
        if (sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            RecordTransactionFailure("beginning");
            return false;
        }
        bool written = !unsavedDeleteAll || Apply(DeleteEverything());
        for (auto it = unsaved.begin(); written && it != unsaved.end(); ++it)
            written = Apply({.key = it->first, .value = it->second});
        if (written && sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            unsaved.clear();
            unsavedDeleteAll = false;
            unsavedSince.reset();
            Committed();
            return true;
        }
        RecordTransactionFailure(written ? "committing" : "writing unsaved values in");
        if (sqlite3_get_autocommit(db.get()) == 0)
            sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

    void RecordTransactionFailure(std::string_view action) const {
        lastError = std::string(action) + " a transaction in settings store " + file.string() +
                    " failed: " + sqlite3_errmsg(db.get());
    }

    void Begin() {
        if (transactionDepth++ > 0) return;
        transactionWriteCount = 0;
        // Values still waiting must reach the file before this change, or the retry would overwrite it.
        transactionFailed = HasUnsaved();
        transactionOpen = false;
        if (transactionFailed) return;
        transactionOpen = sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!transactionOpen) {
            RecordTransactionFailure("beginning");
            transactionFailed = true;
        }
    }

    void Commit() {
        if (transactionDepth == 0 || --transactionDepth > 0) return;
        const bool open = transactionOpen;
        transactionOpen = false;
        if (open && !transactionFailed &&
            sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            transactionWriteCount = 0;
            Committed();
            return;
        }
        if (open && !transactionFailed) {
            RecordTransactionFailure("committing");
            FailTransaction();
        }
        if (open && sqlite3_get_autocommit(db.get()) == 0)
            sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        if (!HasUnsaved()) return;
        lastRetry = std::chrono::steady_clock::now() - kRetryInterval;
        RetrySoon();
    }
};

SqliteSettingsStore::SqliteSettingsStore(const std::filesystem::path& dataFolder,
                                         const SqliteStoreOptions& options)
    : impl_(std::make_unique<Impl>(dataFolder, options)) {}

SqliteSettingsStore::~SqliteSettingsStore() = default;

bool SqliteSettingsStore::HasKey(std::string_view key) const {
    if (const KeptValue* kept = impl_->Kept(key)) return !std::holds_alternative<std::monostate>(*kept);
    return impl_->ReadRow(key, [](sqlite3_stmt*) {});
}

std::string SqliteSettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::string value(defaultValue);
    ReadText(key, value);
    return value;
}

void SqliteSettingsStore::ReadString(std::string_view key, std::string& out) const {
    out.clear();
    ReadText(key, out);
}

// Leaves `out` as it is when the key holds no text.
void SqliteSettingsStore::ReadText(std::string_view key, std::string& out) const {
    if (const KeptValue* kept = impl_->Kept(key)) {
        if (const auto* text = std::get_if<std::string>(kept)) out.assign(*text);
        return;
    }
    impl_->ReadRow(key, [&](sqlite3_stmt* row) {
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) return;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        out.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
    });
}

int32_t SqliteSettingsStore::GetInt(std::string_view key, int32_t defaultValue) const {
    if (const KeptValue* kept = impl_->Kept(key)) {
        const auto* whole = std::get_if<int32_t>(kept);
        return whole ? *whole : defaultValue;
    }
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
    if (const KeptValue* kept = impl_->Kept(key)) {
        const auto* real = std::get_if<float>(kept);
        // As in the file, where SQLite keeps a NaN as NULL.
        return real && !std::isnan(*real) ? *real : defaultValue;
    }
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
    WriteOp& op = impl_->textScratch;
    op.key.assign(key);
    if (auto* text = std::get_if<std::string>(&op.value))
        text->assign(value);
    else
        op.value = std::string(value);
    impl_->Write(op);
}

void SqliteSettingsStore::SetInt(std::string_view key, int32_t value) {
    impl_->Write({.key = std::string(key), .value = value});
}

void SqliteSettingsStore::SetFloat(std::string_view key, float value) {
    impl_->Write({.key = std::string(key), .value = value});
}

void SqliteSettingsStore::DeleteKey(std::string_view key) {
    impl_->Write({.key = std::string(key), .value = {}});
}
void SqliteSettingsStore::DeleteAll() { impl_->Write(DeleteEverything()); }

void SqliteSettingsStore::Flush() {
    impl_->RetrySoon();
    if (impl_->checkpointer) impl_->checkpointer->RequestSoon();
}

void SqliteSettingsStore::BeginTransaction() { impl_->Begin(); }
void SqliteSettingsStore::CommitTransaction() { impl_->Commit(); }
bool SqliteSettingsStore::RetryNow() { return impl_->Retry(); }

std::optional<std::chrono::steady_clock::time_point> SqliteSettingsStore::UnsavedSince() const {
    return impl_->unsavedSince;
}

const std::filesystem::path& SqliteSettingsStore::File() const { return impl_->file; }
const std::string& SqliteSettingsStore::LastError() const { return impl_->lastError; }
int SqliteSettingsStore::CheckpointCount() const {
    return impl_->checkpointer ? impl_->checkpointer->CompletedCount() : 0;
}

}  // namespace sf
