#include "storage/sqlite_settings_store.h"
#include "storm_values.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#ifndef STORM_WRITER_PATH
#error "STORM_WRITER_PATH names the settings_store_writer program"
#endif
#ifndef STACKFORT_TEST_TIME_SCALE
#error "STACKFORT_TEST_TIME_SCALE stretches the kill window (tests/CMakeLists.txt)"
#endif

namespace sf {
namespace {

struct WriterRun {
    std::vector<uint32_t> acknowledged;  // writes whose setter had returned, in order
    int status = 0;
};

// When a writer's kill window opens: at its start, so that kills also land while it opens the store, or at
// its first acknowledged write, so that they land among the writes however slowly the program starts (a
// sanitizer build on a busy machine can take longer to start than the whole window).
enum class WindowFrom { Start, FirstWrite };

// Reads one acknowledgement, waiting at most `timeout`; false at the end of the pipe or when none came in
// time.
bool ReadAcknowledgement(int fd, uint32_t& sequence, std::chrono::milliseconds timeout) {
    std::size_t filled = 0;
    while (filled < sizeof sequence) {
        pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
        if (::poll(&ready, 1, static_cast<int>(timeout.count())) != 1) return false;
        const ssize_t n = ::read(fd, reinterpret_cast<char*>(&sequence) + filled, sizeof sequence - filled);
        if (n <= 0) return false;
        filled += static_cast<std::size_t>(n);
    }
    return true;
}

// Starts the writer, kills it with SIGKILL `lifetime` after the window opens, and collects every
// acknowledgement it sent.
WriterRun WriteUntilKilled(const std::filesystem::path& folder, uint32_t firstSequence,
                           std::chrono::microseconds lifetime, WindowFrom from) {
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const std::string first = std::to_string(firstSequence);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execl(STORM_WRITER_PATH, STORM_WRITER_PATH, folder.c_str(), first.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    WriterRun run;
    uint32_t sequence = 0;
    if (from == WindowFrom::FirstWrite) {
        const auto startLimit = std::chrono::milliseconds(20000 * STACKFORT_TEST_TIME_SCALE);
        const bool wrote = ReadAcknowledgement(pipeFds[0], sequence, startLimit);
        EXPECT_TRUE(wrote) << "the writer wrote nothing";
        if (wrote) run.acknowledged.push_back(sequence);
    }
    std::this_thread::sleep_for(lifetime);
    ::kill(child, SIGKILL);

    while (ReadAcknowledgement(pipeFds[0], sequence, std::chrono::milliseconds(-1)))
        run.acknowledged.push_back(sequence);
    ::close(pipeFds[0]);
    ::waitpid(child, &run.status, 0);
    return run;
}

// What a slot holds: absent, or the sequence of the write it came from. A torn value fails the test.
std::optional<uint32_t> ReadSlot(const SqliteSettingsStore& store, int slot) {
    const std::string key = storm::KeyOf(slot);
    if (!store.HasKey(key)) return std::nullopt;
    switch (storm::KindOf(slot)) {
        case storm::Kind::String: {
            const auto sequence = storm::DecodeString(store.GetString(key));
            EXPECT_TRUE(sequence.has_value()) << key << " holds a torn value";
            return sequence;
        }
        case storm::Kind::Int: return static_cast<uint32_t>(store.GetInt(key, -1));
        case storm::Kind::Float: return static_cast<uint32_t>(store.GetFloat(key, -1.0f));
    }
    return std::nullopt;
}

TEST(SettingsStoreKill, EveryKeyHoldsItsOldOrNewValueAndNoReturnedWriteIsLost) {
    // At least kRuns kills, and more (up to kMaxRuns) while too few writes have been acknowledged, as in
    // sanitizer builds, whose writer writes several times slower. One kill in four counts its window from the
    // writer's start.
    constexpr int kRuns = 30;
    constexpr int kMaxRuns = 300;
    constexpr std::size_t kEnoughAcknowledged = 1000;
    test::TempFolder folder;
    std::mt19937 random(20261223);
    // Under emulation the writer takes longer than the whole window to start; the time scale widens it.
    std::uniform_int_distribution<int> lifetimeUs(0, 60000 * STACKFORT_TEST_TIME_SCALE);

    std::array<std::optional<uint32_t>, storm::kSlots> known{};  // what each slot held after the last run
    uint32_t nextSequence = 0;
    std::size_t totalAcknowledged = 0;
    for (int runIndex = 0;
         runIndex < kRuns || (totalAcknowledged <= kEnoughAcknowledged && runIndex < kMaxRuns); ++runIndex) {
        SCOPED_TRACE("run " + std::to_string(runIndex));
        const WindowFrom from = runIndex % 4 == 0 ? WindowFrom::Start : WindowFrom::FirstWrite;
        const WriterRun run = WriteUntilKilled(folder.Path(), nextSequence,
                                               std::chrono::microseconds(lifetimeUs(random)), from);
        ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL)
            << "the writer stopped by itself";
        totalAcknowledged += run.acknowledged.size();

        // Each slot must hold its last acknowledged write, or the one write that was under way at the kill.
        std::array<std::optional<uint32_t>, storm::kSlots> lastAcknowledged = known;
        for (const uint32_t sequence : run.acknowledged) lastAcknowledged[storm::SlotOf(sequence)] = sequence;
        const uint32_t inFlight = run.acknowledged.empty() ? nextSequence : run.acknowledged.back() + 1;

        SqliteSettingsStore store(folder.Path());
        for (int slot = 0; slot < storm::kSlots; ++slot) {
            const std::optional<uint32_t> held = ReadSlot(store, slot);
            const bool isOld = held == lastAcknowledged[slot];
            const bool isInFlight = held == inFlight && storm::SlotOf(inFlight) == slot;
            EXPECT_TRUE(isOld || isInFlight)
                << "slot " << slot << " holds " << (held ? std::to_string(*held) : "nothing") << ", expected "
                << (lastAcknowledged[slot] ? std::to_string(*lastAcknowledged[slot]) : "nothing");
            known[slot] = held;
        }
        nextSequence = inFlight + 1;
    }
    // The kills must have landed while writing, or the test proved nothing.
    EXPECT_GT(totalAcknowledged, kEnoughAcknowledged);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / SqliteSettingsStore::kFileName).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
}

}  // namespace
}  // namespace sf
