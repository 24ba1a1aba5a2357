// What a frame of the fight costs, headless, on the bundled content: Level 3 in full battle as a player who
// stands still sees it, and heavy battles far beyond any level (500 walking enemies, 40 towers, 200 shots in
// flight and 300 loose drops, times the scale). Each reports the median and p99 of its frames in
// milliseconds and the heap allocations per frame; the larger heavy battles also their median over the 1x
// one (`ratio`), which stays near the scale while the cost per entity is flat.
#include "allocation_counter.h"
#include "combat/bullet.h"
#include "combat/player_base.h"
#include "combat/walkable_enemy.h"
#include "core/save_data_manager.h"
#include "engine/current_world.h"
#include "headless_game.h"
#include "heavy_battle.h"
#include "percentile.h"
#include "platform/navigation.h"
#include "platform/scene.h"
#include "runtime/runtime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace sf {
namespace {

using bench::HeadlessGame;

constexpr float kFrame = 1.0f / 60.0f;

struct FrameFigures {
    double medianMs = 0.0;
    double p99Ms = 0.0;
};

/// Runs the benchmark's frames one by one, timing each, and reports the median, p99 and allocations per
/// frame.
FrameFigures MeasureFrames(benchmark::State& state) {
    std::vector<double> millis;
    millis.reserve(static_cast<std::size_t>(state.max_iterations));
    const uint64_t allocationsBefore = bench::AllocationCount();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        detail::CurrentWorld().RunFrame(kFrame);
        const auto spent =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
        millis.push_back(spent.count());
        state.SetIterationTime(spent.count() * 1e-3);
    }
    const uint64_t allocations = bench::AllocationCount() - allocationsBefore;
    const FrameFigures figures{.medianMs = bench::Percentile(millis, 0.5),
                               .p99Ms = bench::Percentile(millis, 0.99)};
    state.counters["median_ms"] = figures.medianMs;
    state.counters["p99_ms"] = figures.p99Ms;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(millis.size());
    return figures;
}

// Level 3 as a player who stands still at the start sees it after 130 s: waves of five grunts, the one tower
// and the keep firing, goblins massed at the keep's walls striking it (it falls at about 210 s).
void BM_Level3Battle(benchmark::State& state) {
    HeadlessGame game;
    if (!game.LoadContent().Ok() || !bench::AllocationCounterIsLive()) {
        state.SkipWithError("content did not load, or the allocation counter is not live");
        return;
    }
    SaveDataManager::SetLastLevel(3);
    detail::CurrentWorld().LoadSceneNow("Level 3");
    for (int frame = 0; frame < 130 * 60; ++frame) detail::CurrentWorld().RunFrame(kFrame);
    MeasureFrames(state);
    int enemies = 0;
    for (const WalkableEnemy* enemy : FindObjectsOfType<WalkableEnemy>()) enemies += enemy != nullptr;
    state.counters["walking_enemies"] = enemies;
    state.counters["shots"] = static_cast<double>(FindObjectsOfType<Bullet>().size());
    const PlayerBase* keep = FindObjectOfType<PlayerBase>();
    state.counters["keep_hp"] = keep != nullptr ? static_cast<double>(keep->CurrentHp()) : -1.0;
}
BENCHMARK(BM_Level3Battle)->Iterations(1200)->UseManualTime()->Unit(benchmark::kMillisecond);

// The heavy battle (bench/common/heavy_battle.h), one lane per unit of scale, so that density and path
// lengths stay the same as the counts grow.
constexpr std::size_t kArrowsAtPeak = 100;
constexpr std::size_t kHitsAtPeak = 60;
constexpr std::size_t kBombsAtPeak = 4;  // the keep's

/// The median frame of the 1x scene, once it has run in this process: the larger scenes report their
/// median over it.
double g_heavyMedianAt1x = 0.0;

void BM_HeavyBattle(benchmark::State& state) {
    HeadlessGame game;
    if (!game.LoadContent().Ok() || !bench::AllocationCounterIsLive()) {
        state.SkipWithError("content did not load, or the allocation counter is not live");
        return;
    }
    const int lanes = static_cast<int>(state.range(0));
    detail::CurrentWorld().RegisterScene("Heavy battle", [&game, lanes] {
        const float width = bench::kHeavyBattleLaneWidth * static_cast<float>(lanes);
        bench::BuildHeavyBattleField(width / 2.0f, width);
        for (int lane = 0; lane < lanes; ++lane)
            bench::BuildHeavyBattleLane(game,
                                        bench::kHeavyBattleLaneWidth * (static_cast<float>(lane) + 0.5f));
        // What the towers' fire makes and drops all through the fight, as many as a lane holds at its peak
        // beyond what the scene already made, so its highs are reached while loading, not while measured.
        World& world = detail::CurrentWorld();
        const auto perLane = [lanes](std::size_t copies) { return copies * static_cast<std::size_t>(lanes); };
        world.Prewarm(game.Template("Arrow"), perLane(kArrowsAtPeak));
        world.Prewarm(game.Template("Arrow Hit"), perLane(kHitsAtPeak));
        world.Prewarm(game.Template("Damage Number"), perLane(kHitsAtPeak));
        world.Prewarm(game.Template("Bomb"), perLane(kBombsAtPeak));
        world.Prewarm(game.Template("Bomb Blast"), perLane(kBombsAtPeak));
    });
    detail::CurrentWorld().LoadSceneNow("Heavy battle");
    for (int frame = 0; frame < 120; ++frame) detail::CurrentWorld().RunFrame(kFrame);
    const FrameFigures figures = MeasureFrames(state);
    if (lanes == 1) g_heavyMedianAt1x = figures.medianMs;
    if (lanes > 1 && g_heavyMedianAt1x > 0.0) state.counters["ratio"] = figures.medianMs / g_heavyMedianAt1x;

    int walking = 0;
    for (const WalkableEnemy* enemy : FindObjectsOfType<WalkableEnemy>()) {
        const NavMeshAgent* agent = enemy->gameObject().GetComponent<NavMeshAgent>();
        walking += agent != nullptr && agent->IsOnNavMesh();
    }
    state.counters["walking_enemies"] = walking;
    state.counters["shots"] = static_cast<double>(FindObjectsOfType<Bullet>().size());
}
BENCHMARK(BM_HeavyBattle)
    ->Name("HeavyBattle")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
