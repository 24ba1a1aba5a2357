#pragma once
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

struct sqlite3;

namespace sf {

/// Copies a WAL database's committed log into the database file on a thread of its own, through a
/// connection of its own, so the thread that commits never waits for the disk syncs a checkpoint does.
///
/// A checkpoint here is passive: it never waits for the committing connection and never blocks it.
/// Once one completes, every transaction committed before it started survives a power cut.
class WalCheckpointer {
public:
    /// Opens the second connection; throws SettingsStoreError naming `file` when it cannot.
    WalCheckpointer(const std::filesystem::path& file, std::chrono::milliseconds syncDelay);
    /// Stops the thread; a checkpoint under way finishes first.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    /// Checkpoint once `syncDelay` has passed since the last one, so a burst of writes costs one sync.
    void RequestSoon();
    /// Checkpoint as soon as the thread is free (the log has grown long).
    void RequestNow();
    /// Checkpoints completed so far.
    int CompletedCount() const;

private:
    void Run();

    sqlite3* db_ = nullptr;
    std::chrono::milliseconds syncDelay_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool urgent_ = false;
    bool stop_ = false;
    int completed_ = 0;
    std::thread thread_;
};

}  // namespace sf
