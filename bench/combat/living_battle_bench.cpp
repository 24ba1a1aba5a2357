// The living heavy battle (bench/common/living_battle.h): camps' waves walking into the towers' fire, dying,
// dropping wood and being replaced, a player on patrol who fights and picks up (what nobody picks up is
// cleared after ten seconds, see LootSweep), the camera following it, and
// every frame as the game runs it: the app's loop around the world's frame, the run's kill tally and the
// frame built for the screen (headless: built, not drawn). 6,000 measured frames of 1/60 s, each timed
// alone, once the battle has stopped rising (see WarmUp); reported are the median, p99, p99.9 and maximum,
// the heap allocations in the measured frames, the mean milliseconds of the largest sections and the draw
// calls the frames take, the seconds of battle before the measured frames (`warmup_s`), and what lived
// meanwhile: enemies on average, deaths and spawns a second, shots in flight and loose drops on average
// (sampled once a second, outside the timed frames). The larger scenes also report their median over the
// 1x one of the same process (`ratio`).
#include "allocation_counter.h"
#include "app/game_loop.h"
#include "app/kill_tally.h"
#include "app/unseen_frames.h"
#include "combat/bullet.h"
#include "combat/enemy.h"
#include "engine/frame_stats.h"
#include "headless_game.h"
#include "items/drop.h"
#include "living_battle.h"
#include "percentile.h"
#include "platform/clock.h"
#include "platform/ref.h"
#include "platform/scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace sf {
namespace {

using bench::HeadlessGame;

constexpr float kFrame = 1.0f / 60.0f;
constexpr Vec2 kScreen{1080.0f, 1920.0f};

/// Enemies that have started, as the waves make them.
class SpawnCount {
public:
    SpawnCount() { Enemy::OnStarted.AddListener<&SpawnCount::Count>(this); }
    ~SpawnCount() { Enemy::OnStarted.RemoveListener<&SpawnCount::Count>(this); }
    SpawnCount(const SpawnCount&) = delete;
    SpawnCount& operator=(const SpawnCount&) = delete;
    long Spawns() const { return spawns_; }

private:
    void Count(Enemy&) { ++spawns_; }
    long spawns_ = 0;
};

int LooseDrops() {
    int loose = 0;
    for (const Drop* drop : FindObjectsOfType<Drop>()) loose += drop->transform().Parent() == nullptr;
    return loose;
}

/// What lives in the battle, summed over the samples.
struct Census {
    double enemies = 0.0, shots = 0.0, drops = 0.0;
    int samples = 0;

    void Take() {
        enemies += static_cast<double>(Enemy::Started().size());
        shots += static_cast<double>(FindObjectsOfType<Bullet>().size());
        drops += LooseDrops();
        ++samples;
    }
};

/// The battle before the measured frames. For its first minute or more it rises: the first waves are still
/// walking the 130 m to the towers, then loot starts to lie, and every new high of what lives at once (the
/// enemies, their loot, the player's stack) grows some list for the first time, which is the start of a
/// battle, not its steady state. So the battle runs in stretches of thirty seconds, sampled once a second,
/// until a stretch sets no new high of enemies or of loose drops (no higher than any stretch before), or
/// for five minutes at most. (Stretches of ten seconds ended the warm-up of two and four lanes while their
/// highs still came every half minute or so.)
class WarmUp {
public:
    static constexpr int kStretchFrames = 1800;
    static constexpr int kMaxStretches = 10;

    /// Runs `frame` (which sweeps the loot) until the battle has stopped rising; returns the frames run.
    template <typename Frame>
    static int Run(Frame&& frame) {
        Highs before;
        int frames = 0;
        for (int stretch = 0; stretch < kMaxStretches; ++stretch) {
            Highs highs;
            for (int i = 0; i < kStretchFrames; ++i, ++frames) {
                frame(frames);
                if (frames % 60 == 0) highs.Take();
            }
            const bool rising = highs.enemies > before.enemies || highs.drops > before.drops;
            before.enemies = std::max(before.enemies, highs.enemies);
            before.drops = std::max(before.drops, highs.drops);
            if (!rising) break;
        }
        return frames;
    }

private:
    struct Highs {
        int enemies = 0, drops = 0;
        void Take() {
            enemies = std::max(enemies, static_cast<int>(Enemy::Started().size()));
            drops = std::max(drops, LooseDrops());
        }
    };
};

/// Loot that has lain where it fell for ten seconds is cleared between frames, as if picked up (its
/// destruction is timed with the next frame): the player patrols the first lane only, and without this the
/// other lanes' loot would pile up all through the run, so that no two stretches of it cost the same.
/// Lying loot bobs up and down, so where it lies is read on the ground.
class LootSweep {
public:
    static constexpr int kEveryFrames = 600;

    void Sweep() {
        for (const auto& [drop, at] : lying_)
            if (Drop* still = drop.Get(); still && glm::distance(Ground(*still), at) < 0.1f)
                Destroy(still->gameObject());
        lying_.clear();
        for (Drop* drop : FindObjectsOfType<Drop>())
            if (drop->transform().Parent() == nullptr) lying_.emplace_back(drop, Ground(*drop));
    }

private:
    static Vec2 Ground(const Drop& drop) {
        const Vec3 at = drop.transform().Position();
        return {at.x, at.z};
    }

    std::vector<std::pair<Ref<Drop>, Vec2>> lying_;
};

double g_livingMedianAt1x = 0.0;

void BM_LivingBattle(benchmark::State& state) {
    const int lanes = static_cast<int>(state.range(0));
    const ContentSource scene = bench::LivingBattleSource(lanes);
    HeadlessGame game;
    if (!game.LoadContent({&scene, 1}).Ok() || !bench::AllocationCounterIsLive()) {
        const std::string why =
            game.Ok() ? "the allocation counter is not live" : game.content().errors.front().ToString();
        state.SkipWithError(why.c_str());
        return;
    }
    World& world = game.world();
    UnseenFrames screen(world, kScreen);
    world.AddSubsystem(screen);
    world.SetStatsSection(screen, FrameSection::RenderBuild);
    GameLoop loop(world, game.cameras(), nullptr, game.settings(), game.haptics());
    const KillTally kills;
    const SpawnCount spawns;
    world.LoadSceneNow(bench::kLivingBattleScene);

    const auto frame = [&loop] {
        InputFrame input = *loop.Poll();
        input.move = bench::LivingBattleStick(Clock::Now());
        loop.Advance(input, kFrame);
    };
    LootSweep sweep;
    const int warmUpFrames = WarmUp::Run([&](int i) {
        frame();
        if (i % LootSweep::kEveryFrames == 0) sweep.Sweep();
    });
    // Where the measured frames' time goes, by section (about a microsecond a frame).
    FrameStats stats(&bench::AllocationCount);
    world.SetFrameStats(&stats);

    std::vector<double> millis;
    millis.reserve(static_cast<std::size_t>(state.max_iterations));
    uint64_t allocations = 0;
    Census census;
    const int killsBefore = kills.Kills();
    const long spawnsBefore = spawns.Spawns();
    for (auto _ : state) {
        const uint64_t allocationsBefore = bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        frame();
        const auto spent =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
        allocations += bench::AllocationCount() - allocationsBefore;
        millis.push_back(spent.count());
        state.SetIterationTime(spent.count() * 1e-3);
        if (millis.size() % 60 == 0) census.Take();
        if (millis.size() % LootSweep::kEveryFrames == 0) sweep.Sweep();
    }
    world.SetFrameStats(nullptr);
    world.RemoveSubsystem(screen);

    const double seconds = static_cast<double>(millis.size()) * static_cast<double>(kFrame);
    state.counters["max_ms"] = *std::max_element(millis.begin(), millis.end());
    const double median = bench::Percentile(millis, 0.5);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = bench::Percentile(millis, 0.99);
    state.counters["p999_ms"] = bench::Percentile(millis, 0.999);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(millis.size());
    const double samples = census.samples > 0 ? census.samples : 1;
    state.counters["enemies"] = census.enemies / samples;
    state.counters["deaths_per_s"] = static_cast<double>(kills.Kills() - killsBefore) / seconds;
    state.counters["spawns_per_s"] = static_cast<double>(spawns.Spawns() - spawnsBefore) / seconds;
    state.counters["shots"] = census.shots / samples;
    state.counters["drops"] = census.drops / samples;
    for (const auto& [section, name] :
         {std::pair{FrameSection::Navigation, "navigation_ms"},
          std::pair{FrameSection::Physics, "physics_ms"}, std::pair{FrameSection::GameTicks, "ticks_ms"},
          std::pair{FrameSection::RenderBuild, "build_ms"}})
        state.counters[name] = stats.Section(section).meanMs;
    state.counters["draw_calls"] = stats.DrawCalls().mean;
    state.counters["warmup_s"] = static_cast<double>(warmUpFrames) * static_cast<double>(kFrame);
    if (lanes == 1) g_livingMedianAt1x = median;
    if (lanes > 1 && g_livingMedianAt1x > 0.0) state.counters["ratio"] = median / g_livingMedianAt1x;
}
BENCHMARK(BM_LivingBattle)
    ->Name("LivingBattle")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(6000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sf
