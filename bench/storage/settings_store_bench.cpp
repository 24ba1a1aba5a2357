// What one save costs the main thread: our store's setter (write + flush, as the game calls it) against the
// same upsert on a raw SQLite connection in the same journal mode, timed per call so medians and the p99
// show, including the stalls a checkpoint on the committing thread would cause.
//
// The database files go to $STACKFORT_BENCH_DIR, or to the system's temporary folder; put them on the disk
// you want to measure (tmpfs makes every sync free).
#include "core/save_data_manager.h"
#include "engine/current_world.h"
#include "platform/services.h"
#include "runtime/runtime.h"
#include "storage/sqlite_settings_store.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace sf {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kKey = "player_store";

// A carried store whose first count changes on every call, as it does on a pickup. (SQLite skips the write
// of a value equal to the stored one, so a constant value would measure nothing.)
class PickupValues {
public:
    PickupValues() {
        for (int count = 1; count <= 64; ++count)
            values_.push_back(
                R"({"Elements":[{"Count":)" + std::to_string(count) +
                R"(,"DropName":"Wood"},{"Count":4,"DropName":"Stone"},{"Count":1,"DropName":"Gold"}]})");
    }
    const std::string& Next() { return values_[next_++ % values_.size()]; }

private:
    std::vector<std::string> values_;
    std::size_t next_ = 0;
};

std::filesystem::path FreshFolder(const char* name) {
    const char* root = std::getenv("STACKFORT_BENCH_DIR");
    std::filesystem::path folder =
        std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) /
        "stackfort-bench" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Per-call times in microseconds; reported as counters once the run is over.
class Samples {
public:
    explicit Samples(std::string prefix) : prefix_(std::move(prefix)) { us_.reserve(1 << 20); }
    template <class F>
    void Time(F&& f) {
        const auto start = Clock::now();
        f();
        us_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    double Percentile(double p) {
        if (us_.empty()) return 0.0;
        const auto index = static_cast<std::size_t>(p * static_cast<double>(us_.size() - 1));
        std::nth_element(us_.begin(), us_.begin() + static_cast<std::ptrdiff_t>(index), us_.end());
        return us_[index];
    }
    void Report(benchmark::State& state) {
        state.counters[prefix_ + "median_us"] = Percentile(0.5);
        state.counters[prefix_ + "p99_us"] = Percentile(0.99);
        state.counters[prefix_ + "max_us"] = Percentile(1.0);
    }

private:
    std::string prefix_;
    std::vector<double> us_;
};

// The upsert our store runs, on a bare connection: WAL, synchronous=NORMAL, SQLite's own checkpointing
// (on the committing thread, every 1000 pages) unless told otherwise.
class RawSqlite {
public:
    RawSqlite(const std::filesystem::path& folder, bool autoCheckpoint) {
        sqlite3_open((folder / "raw.sqlite").c_str(), &db_);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        if (!autoCheckpoint) sqlite3_wal_autocheckpoint(db_, 0);
        sqlite3_exec(
            db_, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
            nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_,
                           "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &upsert_, nullptr);
    }
    ~RawSqlite() {
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    void Set(const std::string& key, const std::string& value) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        if (sqlite3_step(upsert_) != SQLITE_DONE) std::abort();
        sqlite3_reset(upsert_);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

void BM_StoreSetter(benchmark::State& state) {
    Runtime runtime;
    SqliteSettingsStore store(FreshFolder("store"));
    PickupValues values;
    Samples samples("");
    for (auto _ : state) {
        const std::string& value = values.Next();
        samples.Time([&] {
            store.SetString(kKey, value);
            store.Flush();
        });
    }
    if (!store.LastError().empty()) state.SkipWithError(store.LastError().c_str());
    samples.Report(state);
    state.counters["checkpoints"] = store.CheckpointCount();
}
BENCHMARK(BM_StoreSetter)->Iterations(100000)->UseRealTime();

void BM_RawSqliteSetter(benchmark::State& state) {
    Runtime runtime;
    RawSqlite raw(FreshFolder("raw"), state.range(0) != 0);
    PickupValues values;
    Samples samples("");
    for (auto _ : state) {
        const std::string& value = values.Next();
        samples.Time([&] { raw.Set(kKey, value); });
    }
    samples.Report(state);
}
BENCHMARK(BM_RawSqliteSetter)->ArgName("autocheckpoint")->Arg(1)->Arg(0)->Iterations(100000)->UseRealTime();

// Both in turn in one loop, so drift in the machine's load hits both alike; the ratio is ours / raw.
// Arguments: SQLite's own checkpointing on the raw connection (1) or not (0), and a pause between calls
// in microseconds. Without a pause the writes never let up, our passive checkpoints never catch up and the
// log keeps growing; with one (as in play, where a pickup is at most a few per second) each checkpoint
// completes and the log starts over.
void BM_StoreVersusRaw(benchmark::State& state) {
    Runtime runtime;
    SqliteSettingsStore store(FreshFolder("versus-store"));
    RawSqlite raw(FreshFolder("versus-raw"), state.range(0) != 0);
    const auto pause = std::chrono::microseconds(state.range(1));
    PickupValues values;
    Samples ours("store_"), bare("raw_");
    bool oursFirst = true;  // the first call after a pause meets cold caches: take turns being it
    for (auto _ : state) {
        const std::string& value = values.Next();
        const auto timeOurs = [&] {
            ours.Time([&] {
                store.SetString(kKey, value);
                store.Flush();
            });
        };
        const auto timeRaw = [&] { bare.Time([&] { raw.Set(kKey, value); }); };
        if (oursFirst) {
            timeOurs();
            timeRaw();
        } else {
            timeRaw();
            timeOurs();
        }
        oursFirst = !oursFirst;
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
    }
    ours.Report(state);
    bare.Report(state);
    state.counters["ratio_median"] = ours.Percentile(0.5) / bare.Percentile(0.5);
    state.counters["ratio_p99"] = ours.Percentile(0.99) / bare.Percentile(0.99);
}
BENCHMARK(BM_StoreVersusRaw)
    ->ArgNames({"autocheckpoint", "pause_us"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Iterations(100000)
    ->UseRealTime();
BENCHMARK(BM_StoreVersusRaw)
    ->ArgNames({"autocheckpoint", "pause_us"})
    ->Args({1, 1000})
    ->Args({0, 1000})
    ->Iterations(3000)
    ->UseRealTime();

// The whole game setter: serialise a carried store of six kinds, write, flush.
void BM_SaveDataManagerSetPlayerStore(benchmark::State& state) {
    Runtime runtime;
    SqliteSettingsStore store(FreshFolder("manager"));
    detail::CurrentWorld().services().SetSettings(&store);
    std::vector<StoreData> carried = {{12, "Wood"}, {4, "Stone"},   {1, "Gold"},
                                      {7, "Iron"},  {3, "Crystal"}, {25, "Coin"}};
    Samples samples("");
    for (auto _ : state) {
        carried[0].Count = 1 + carried[0].Count % 64;
        samples.Time([&] { SaveDataManager::SetPlayerStore(carried); });
    }
    samples.Report(state);
    detail::CurrentWorld().services().Reset();
}
BENCHMARK(BM_SaveDataManagerSetPlayerStore)->Iterations(100000)->UseRealTime();

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
