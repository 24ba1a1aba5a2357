#pragma once
#include "platform/settings_store.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sf {

/// How a commit reaches the file.
enum class SqliteJournal {
    /// The write-ahead log, synced by a background thread (see SqliteSettingsStore).
    WriteAheadLog,
    /// SQLite's rollback journal, synced as each commit ends, without file locks (one process only) and
    /// without a thread: for a browser, whose file system has no shared memory or locks and which runs no
    /// threads. A power cut or a kill loses no committed value.
    Rollback,
};

struct SqliteStoreOptions {
    SqliteJournal journal = SqliteJournal::WriteAheadLog;
    /// Called after every commit that reached the file (the browser build copies the file into lasting
    /// storage from there); may be empty.
    std::function<void()> afterCommit{};
    /// Log length, in pages, at which a checkpoint starts at once rather than after `syncDelay`.
    int checkpointPages = 256;
    /// How long after a flush the log is synced into the database file. A power cut can lose at most the
    /// writes of this window (plus the checkpoint's own duration); a killed process loses none.
    std::chrono::milliseconds syncDelay{2000};
    /// Opens for reading only (the save tool's `show`): nothing is created, written or set aside, and a
    /// folder the game cannot write in still reads. A missing file in an existing folder reads as an
    /// empty store; a missing folder is an error.
    bool readOnly = false;
};

/// The device's settings store: one SQLite database, `settings.sqlite` in the data folder, in WAL mode
/// with synchronous=NORMAL (or, where options.journal asks, a rollback journal with synchronous=FULL).
///
/// Every setter outside a transaction is one transaction, committed before it returns: once a setter has
/// returned, its value survives a kill of the process. A commit appends to the log without a disk sync; the
/// syncs happen in checkpoints on a background thread (see WalCheckpointer), so the calling thread never
/// waits for the disk. A power cut loses at most the last moments and never tears a value: each key reads as
/// its old or its new value.
///
/// A write that fails (disk full, I/O error) keeps its value in memory, where reads see it, and is retried
/// with every later write or flush (at most every `kRetryInterval`), all unsaved values in one transaction,
/// so the file only ever holds whole changes. The app asks UnsavedSince() to tell the player.
/// Main thread only (the checkpoint thread has its own connection).
class SqliteSettingsStore final : public SettingsStore {
public:
    static constexpr const char* kFileName = "settings.sqlite";

    /// Opens the store in `dataFolder`, creating the folder and the database when missing. Throws
    /// SettingsStoreError naming the file when it cannot be created or opened, is not a database, or was
    /// written by a newer format.
    ///
    /// A `-wal` file beside the database that cannot be its log (ForeignWalReason) is moved aside, with its
    /// `-shm`, to `<name>.stale` and a warning, before SQLite could apply it. A failed open leaves every
    /// file as it was.
    explicit SqliteSettingsStore(const std::filesystem::path& dataFolder,
                                 const SqliteStoreOptions& options = {});
    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    bool HasKey(std::string_view key) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    void ReadString(std::string_view key, std::string& out) const override;
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    void SetString(std::string_view key, std::string_view value) override;
    void SetInt(std::string_view key, int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    /// Schedules a sync of the log into the database file within `syncDelay`; returns at once.
    void Flush() override;
    /// BEGIN IMMEDIATE ... COMMIT: a kill before the commit leaves the log's uncommitted frames, which SQLite
    /// ignores. A failed write, or a begin that cannot take the write lock, rolls the whole change back.
    void BeginTransaction() override;
    void CommitTransaction() override;

    static constexpr std::chrono::milliseconds kRetryInterval{250};
    /// Writes the values kept in memory now; true when none is left unsaved.
    bool RetryNow();
    /// When the oldest value still unsaved failed to write; nullopt when everything set is in the file.
    std::optional<std::chrono::steady_clock::time_point> UnsavedSince() const;

    const std::filesystem::path& File() const;
    /// The most recent failed read or write, naming the key and the file; empty when none failed.
    const std::string& LastError() const;
    /// Checkpoints completed by the background thread (tests watch the syncs happen).
    int CheckpointCount() const;

private:
    void ReadText(std::string_view key, std::string& out) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sf
