// What a frame of the fight costs, headless, on the bundled content: Level 3 in full battle as a player who
// stands still sees it, and heavy battles far beyond any level (500 walking enemies, 40 towers, 200 shots in
// flight and 300 loose drops, times the scale). Each reports the median and p99 of its frames in
// milliseconds and the heap allocations per frame; the larger heavy battles also their median over the 1x
// one (`ratio`), which stays near the scale while the cost per entity is flat.
#include "allocation_counter.h"
#include "analytics/recording_analytics.h"
#include "app/game_types.h"
#include "combat/bullet.h"
#include "combat/player_base.h"
#include "combat/walkable_enemy.h"
#include "content/content_loader.h"
#include "content/type_registry.h"
#include "core/game_vault_manager.h"
#include "core/save_data_manager.h"
#include "engine/runtime.h"
#include "platform/haptics.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "render/camera_system.h"
#include "storage/memory_settings_store.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace sf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// Sets a designer-set field by its content name, as content loading does.
template <class C, class V>
void SetField(C& component, std::string_view name, const V& value) {
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    using Member = std::remove_reference_t<decltype(component.*(field.member))>;
                    if constexpr (std::is_assignable_v<Member&, const V&>)
                        if (field.name == name) component.*(field.member) = value;
                }(),
                ...);
        },
        C::Fields());
}

/// The game's services in memory, the content loaded and the camera rig running, as a headless run has them.
class Game {
public:
    Game() {
        ServiceSet& services = runtime_.services();
        services.SetSettings(&settings_);
        services.SetEvents(&events_);
        services.SetProgression(&progression_);
        services.SetHaptics(&haptics_);
        RegisterGameTypes(types_);
        content_ = LoadContentFolder(STACKFORT_CONTENT_DIR, types_);
        runtime_.world().AddSubsystem(cameras_);
        Random::Seed(1);
    }
    ~Game() {
        runtime_.world().Reset();
        runtime_.world().RemoveSubsystem(cameras_);
    }
    bool Ok() const { return content_.Ok(); }
    const GameObject& Template(const std::string& name) const { return *content_.Template(name); }

private:
    MemorySettingsStore settings_;
    RecordingEventAnalytics events_;
    RecordingProgressionAnalytics progression_;
    NullHaptics haptics_;
    CameraSystem cameras_;
    TypeRegistry types_;
    LoadedContent content_;
    Runtime runtime_;  // last, so it ends first, while what it points at still exists
};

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
        Runtime::Current().world().RunFrame(kFrame);
        const auto spent =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
        millis.push_back(spent.count());
        state.SetIterationTime(spent.count() * 1e-3);
    }
    const uint64_t allocations = bench::AllocationCount() - allocationsBefore;
    std::sort(millis.begin(), millis.end());
    const auto at = [&](double q) {
        return millis[static_cast<std::size_t>(q * static_cast<double>(millis.size() - 1))];
    };
    const FrameFigures figures{.medianMs = at(0.5), .p99Ms = at(0.99)};
    state.counters["median_ms"] = figures.medianMs;
    state.counters["p99_ms"] = figures.p99Ms;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(millis.size());
    return figures;
}

// Level 3 as a player who stands still at the start sees it after 130 s: waves of five grunts, the one tower
// and the keep firing, goblins massed at the keep's walls striking it (it falls at about 210 s).
void BM_Level3Battle(benchmark::State& state) {
    Game game;
    if (!game.Ok() || !bench::AllocationCounterIsLive()) {
        state.SkipWithError("content did not load, or the allocation counter is not live");
        return;
    }
    SaveDataManager::SetLastLevel(3);
    Runtime::Current().world().LoadSceneNow("Level 3");
    for (int frame = 0; frame < 130 * 60; ++frame) Runtime::Current().world().RunFrame(kFrame);
    MeasureFrames(state);
    int enemies = 0;
    for (const WalkableEnemy* enemy : FindObjectsOfType<WalkableEnemy>()) enemies += enemy != nullptr;
    state.counters["walking_enemies"] = enemies;
    state.counters["shots"] = static_cast<double>(FindObjectsOfType<Bullet>().size());
    const PlayerBase* keep = FindObjectOfType<PlayerBase>();
    state.counters["keep_hp"] = keep != nullptr ? static_cast<double>(keep->CurrentHp()) : -1.0;
}
BENCHMARK(BM_Level3Battle)->Iterations(1200)->UseManualTime()->Unit(benchmark::kMillisecond);

// Lanes side by side, one per unit of scale, so that density and path lengths stay the same as the counts
// grow: each lane is a 40 m x 140 m stretch of one shared field with a keep at its south end, 500 grunts
// spread along it walking south, 40 crossbow towers in two rows beside it, 200 slow arrows homing on its
// farthest grunts and 300 loose drops. Enemies cannot die (their hit points are out of reach), so the crowd
// stays the same while it is measured.
constexpr float kLaneWidth = 40.0f;
constexpr std::size_t kArrowsAtPeak = 100;
constexpr std::size_t kHitsAtPeak = 60;

void BuildLane(const Game& game, float x) {
    PlayerBase& keep =
        Instantiate(*game.Template("Headquarters").GetComponent<PlayerBase>(), {x, 0, -8}, Quat{1, 0, 0, 0});
    for (int i = 0; i < 40; ++i)
        Instantiate(game.Template("Crossbow Tower I"),
                    {x + (i % 2 == 0 ? -4.0f : 4.0f), 0.0f, 3.0f * static_cast<float>(i / 2)},
                    Quat{1, 0, 0, 0});

    // Fields are set on the copies, before their start hooks run: the templates stay as authored.
    const WalkableEnemy& grunt = *game.Template("Grunt").GetComponent<WalkableEnemy>();
    std::vector<WalkableEnemy*> crowd;
    for (int i = 0; i < 500; ++i) {
        const Vec3 at{x - 15.0f + 1.5f * static_cast<float>(i % 20), 0.0f,
                      10.0f + 4.5f * static_cast<float>(i / 20)};
        WalkableEnemy& enemy = Instantiate(grunt, at, Quat{1, 0, 0, 0});
        SetField<WalkableEnemy>(enemy, "hp", 1e9f);
        enemy.SetTarget(keep);
        crowd.push_back(&enemy);
    }
    const Bullet& arrow = *game.Template("Arrow").GetComponent<Bullet>();
    for (int i = 0; i < 200; ++i) {
        Bullet& shot =
            Instantiate(arrow, {x - 10.0f + 0.1f * static_cast<float>(i), 2.0f, -4.0f}, Quat{1, 0, 0, 0});
        SetField(shot, "moveSpeed", 0.5f);
        shot.SetTarget(*crowd[crowd.size() - 1 - static_cast<std::size_t>(i)], 1.0f);
    }
    const GameObject& wood = game.Template("Wood Drop");
    for (int i = 0; i < 300; ++i)
        Instantiate(wood, {x - 18.0f + 0.12f * static_cast<float>(i), 0.0f, -12.0f}, Quat{1, 0, 0, 0});
}

/// The median frame of the 1x scene, once it has run in this process: the larger scenes report their
/// median over it.
double g_heavyMedianAt1x = 0.0;

void BM_HeavyBattle(benchmark::State& state) {
    Game game;
    if (!game.Ok() || !bench::AllocationCounterIsLive()) {
        state.SkipWithError("content did not load, or the allocation counter is not live");
        return;
    }
    const int lanes = static_cast<int>(state.range(0));
    Runtime::Current().world().RegisterScene("Heavy battle", [&game, lanes] {
        const float width = kLaneWidth * static_cast<float>(lanes);
        GameObject& ground = CreateObject("Ground");
        ground.transform().SetPosition({width / 2.0f, -0.5f, 60.0f});
        ground.transform().SetLocalScale({width, 1.0f, 140.0f});
        ground.AddComponent<BoxCollider>();
        ground.AddComponent<NavMeshWalkableBox>();
        CreateObject("Navigation").AddComponent<NavMeshSurface>().cellSize = 0.3f;
        for (int lane = 0; lane < lanes; ++lane)
            BuildLane(game, kLaneWidth * (static_cast<float>(lane) + 0.5f));
        // What the towers' fire makes and drops all through the fight, as many as a lane holds at its peak
        // beyond what the scene already made, so its highs are reached while loading, not while measured.
        World& world = Runtime::Current().world();
        const auto perLane = [lanes](std::size_t copies) { return copies * static_cast<std::size_t>(lanes); };
        world.Prewarm(game.Template("Arrow"), perLane(kArrowsAtPeak));
        world.Prewarm(game.Template("Arrow Hit"), perLane(kHitsAtPeak));
        world.Prewarm(game.Template("Damage Number"), perLane(kHitsAtPeak));
    });
    Runtime::Current().world().LoadSceneNow("Heavy battle");
    for (int frame = 0; frame < 120; ++frame) Runtime::Current().world().RunFrame(kFrame);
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
