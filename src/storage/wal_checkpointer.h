#pragma once
#include <atomic>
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
    /// Checkpoint as soon as the thread is free (the log has grown long), but not within kMinimumGap of
    /// the last one: under a continuous storm of writes a passive checkpoint never quite catches up, and
    /// the thread should not spin on it.
    void RequestNow();

    static constexpr std::chrono::milliseconds kMinimumGap{50};
    /// Checkpoints completed so far.
    int CompletedCount() const;

private:
    void Run();
    void Wake(std::atomic<bool>& flag);

    sqlite3* db_ = nullptr;
    std::chrono::milliseconds syncDelay_;
    // Set by the committing thread, cleared by the checkpoint thread just before it checkpoints; a request
    // that finds its flag already set needs no lock and no wake-up, as the coming checkpoint covers it.
    std::atomic<bool> pending_{false};
    std::atomic<bool> urgent_{false};
    std::atomic<int> completed_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace sf
