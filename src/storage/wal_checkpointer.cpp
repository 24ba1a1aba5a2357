/*
 * Turns checkpoint requests from the committing thread into spaced passive checkpoints. Requests
 * only set flags and wake the loop in Run, which sleeps through its delays on the condition
 * variable, so a stop request can cut any of them short. After construction only that loop uses
 * the connection, until the destructor has joined the thread and closes it.
 */
#include "storage/wal_checkpointer.h"

#include "storage/settings_store_error.h"

#include <sqlite3.h>

namespace sf {

WalCheckpointer::WalCheckpointer(const std::filesystem::path& file, std::chrono::milliseconds syncDelay)
    : syncDelay_(syncDelay) {
    const int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still hand back a handle, which holds the message and must be closed;
        // it is null only when SQLite could not allocate one.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        throw SettingsStoreError("cannot open settings store " + file.string() +
                                 " for checkpoints: " + message);
    }
    thread_ = std::thread([this] { Run(); });
}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    sqlite3_close(db_);
}

void WalCheckpointer::Wake(std::atomic<bool>& flag) {
    if (flag.load(std::memory_order_acquire)) return;
    {
        std::lock_guard lock(mutex_);
        // Setting the flag under the mutex keeps it from slipping in between the loop's test and
        // its sleep, where the wake-up would be lost.
        flag.store(true, std::memory_order_release);
    }
    wake_.notify_one();
}

void WalCheckpointer::RequestSoon() { Wake(pending_); }

void WalCheckpointer::RequestNow() {
    // An urgent flag alone starts no round, because the loop's first wait looks only at pending_.
    Wake(urgent_);
    Wake(pending_);
}

int WalCheckpointer::CompletedCount() const { return completed_.load(); }

void WalCheckpointer::Run() {
    auto last = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || pending_; });
        if (stop_) return;
        // With a 2000 ms delay and the last round ending at 0, a request at 10 ms runs at 2000 ms,
        // or at 50 ms if urgent; one at 5000 ms runs at once.
        wake_.wait_until(lock, last + kMinimumGap, [this] { return stop_; });
        if (stop_) return;
        wake_.wait_until(lock, last + syncDelay_, [this] { return stop_ || urgent_; });
        if (stop_) return;
        // Cleared before the checkpoint, so that a commit made while it runs can request another
        // round.
        pending_ = false;
        urgent_ = false;
        lock.unlock();
        // Busy (another process checkpointing) or an I/O error leaves the log for the next round; the
        // committed data is safe in the log either way.
        const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        last = std::chrono::steady_clock::now();
        if (rc == SQLITE_OK) ++completed_;
        lock.lock();
    }
}

}  // namespace sf
