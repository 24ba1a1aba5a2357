// A frame of the heavy battle on the bundled content: the level's camera and screen over 500 walking grunts
// with their hit-point bars, 40 crossbow towers, 200 shots in flight and 300 loose drops.
// - BM_HeavyBattleFrameBuild: the CPU cost of building the frame (draw lists, instancing groups, widgets,
//   world canvases). The world runs between the measured builds, so every build sees a frame's changes with
//   the caches a frame leaves behind.
// - BM_HeavyBattleWindow: whole frames (simulation, build, drawing, present) in a window; needs a display
//   (`xvfb-run -a`), and reports frames per second, how many frames were presented and the medians of the
//   build and of the drawing (GL calls and present) from the frame stats.
#include "allocation_counter.h"
#include "analytics/recording_analytics.h"
#include "app/game_types.h"
#include "combat/bullet.h"
#include "combat/player_base.h"
#include "combat/walkable_enemy.h"
#include "content/content_loader.h"
#include "content/type_registry.h"
#include "device/render_error.h"
#include "device/window.h"
#include "engine/frame_stats.h"
#include "engine/runtime.h"
#include "platform/haptics.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "render/camera_system.h"
#include "render/frame_builder.h"
#include "render/render_system.h"
#include "render/renderer.h"
#include "storage/memory_settings_store.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace sf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr Vec2 kScreen{1080.0f, 1920.0f};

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

class NoResources : public FrameResources {
public:
    SpriteId SpriteFor(const Sprite&) override { return SpriteId{1}; }
    ScreenEffectId EffectFor(const ScreenMaterial&) override { return ScreenEffectId{1}; }
};

/// The game's services in memory, the bundled content loaded and the camera rig running.
class Battle {
public:
    Battle() {
        ServiceSet& services = runtime_.services();
        services.SetSettings(&settings_);
        services.SetEvents(&events_);
        services.SetProgression(&progression_);
        services.SetHaptics(&haptics_);
        RegisterGameTypes(types_);
        content_ = LoadContentFolder(STACKFORT_CONTENT_DIR, types_);
        runtime_.world().AddSubsystem(cameras_);
        Random::Seed(1);
        if (content_.Ok()) Build();
    }
    ~Battle() {
        runtime_.world().Reset();
        runtime_.world().RemoveSubsystem(cameras_);
    }
    bool Ok() const { return content_.Ok(); }

private:
    const GameObject& Template(const char* name) const { return *content_.Template(name); }

    // A 40 m x 140 m field: the keep at the south end, the grunts spread along it walking south between two
    // rows of towers, arrows homing on the farthest grunts, drops in a heap by the keep. Grunts cannot die,
    // so the crowd stays the same while it is measured. The camera looks down the lane from behind the keep.
    void Build() {
        World& world = runtime_.world();
        world.RegisterScene("Battle", [this] {
            GameObject& ground = CreateObject("Ground");
            ground.transform().SetPosition({0.0f, -0.5f, 60.0f});
            ground.transform().SetLocalScale({40.0f, 1.0f, 140.0f});
            ground.AddComponent<BoxCollider>();
            ground.AddComponent<NavMeshWalkableBox>();
            CreateObject("Navigation").AddComponent<NavMeshSurface>().cellSize = 0.3f;
            Instantiate(Template("Camera Rig"), {0.0f, 18.0f, -16.0f}, EulerDegrees({40.0f, 0.0f, 0.0f}));
            Instantiate(Template("Level Screen"), {0.0f, 0.0f, 0.0f}, Quat{1, 0, 0, 0});

            PlayerBase& keep = Instantiate(*Template("Headquarters").GetComponent<PlayerBase>(), {0, 0, -8},
                                           Quat{1, 0, 0, 0});
            for (int i = 0; i < 40; ++i)
                Instantiate(Template("Crossbow Tower I"),
                            {i % 2 == 0 ? -4.0f : 4.0f, 0.0f, 3.0f * static_cast<float>(i / 2)},
                            Quat{1, 0, 0, 0});
            const WalkableEnemy& grunt = *Template("Grunt").GetComponent<WalkableEnemy>();
            std::vector<WalkableEnemy*> crowd;
            for (int i = 0; i < 500; ++i) {
                const Vec3 at{-15.0f + 1.5f * static_cast<float>(i % 20), 0.0f,
                              10.0f + 4.5f * static_cast<float>(i / 20)};
                WalkableEnemy& enemy = Instantiate(grunt, at, Quat{1, 0, 0, 0});
                SetField<WalkableEnemy>(enemy, "hp", 1e9f);
                enemy.SetTarget(keep);
                crowd.push_back(&enemy);
            }
            const Bullet& arrow = *Template("Arrow").GetComponent<Bullet>();
            for (int i = 0; i < 200; ++i) {
                Bullet& shot = Instantiate(arrow, {-10.0f + 0.1f * static_cast<float>(i), 2.0f, -4.0f},
                                           Quat{1, 0, 0, 0});
                SetField(shot, "moveSpeed", 0.5f);
                shot.SetTarget(*crowd[crowd.size() - 1 - static_cast<std::size_t>(i)], 1.0f);
            }
            for (int i = 0; i < 300; ++i)
                Instantiate(Template("Wood Drop"), {-18.0f + 0.12f * static_cast<float>(i), 0.0f, -12.0f},
                            Quat{1, 0, 0, 0});
        });
        world.LoadSceneNow("Battle");
    }

    MemorySettingsStore settings_;
    RecordingEventAnalytics events_;
    RecordingProgressionAnalytics progression_;
    NullHaptics haptics_;
    CameraSystem cameras_;
    TypeRegistry types_;
    LoadedContent content_;
    Runtime runtime_;  // last, so it ends first, while what it points at still exists
};

/// Reports the median and p99 of `millis` (sorted here) as counters.
void ReportSpread(benchmark::State& state, std::vector<double>& millis) {
    std::sort(millis.begin(), millis.end());
    const auto at = [&](double q) {
        return millis[static_cast<std::size_t>(q * static_cast<double>(millis.size() - 1))];
    };
    state.counters["median_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
}

void BM_HeavyBattleFrameBuild(benchmark::State& state) {
    Battle battle;
    if (!battle.Ok() || !bench::AllocationCounterIsLive()) {
        state.SkipWithError("content did not load, or the allocation counter is not live");
        return;
    }
    World& world = Runtime::Current().world();
    FrameBuilder builder;
    NoResources resources;
    for (int frame = 0; frame < 120; ++frame) {
        world.RunFrame(kFrame);
        builder.Build(kScreen, resources);
    }
    std::vector<double> millis;
    millis.reserve(static_cast<std::size_t>(state.max_iterations));
    uint64_t allocations = 0;
    std::size_t draws = 0, widgets = 0;
    for (auto _ : state) {
        world.RunFrame(kFrame);
        const uint64_t allocationsBefore = bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        const RenderFrame& frame = builder.Build(kScreen, resources);
        const auto spent =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
        allocations += bench::AllocationCount() - allocationsBefore;
        draws = frame.draws.size();
        widgets = frame.ui->Items().size();
        millis.push_back(spent.count());
        state.SetIterationTime(spent.count() * 1e-3);
    }
    ReportSpread(state, millis);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(millis.size());
    state.counters["draws"] = static_cast<double>(draws);
    state.counters["widgets"] = static_cast<double>(widgets);
    state.counters["walking_enemies"] = static_cast<double>(FindObjectsOfType<WalkableEnemy>().size());
}
BENCHMARK(BM_HeavyBattleFrameBuild)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HeavyBattleWindow(benchmark::State& state) {
    Battle battle;
    if (!battle.Ok()) {
        state.SkipWithError("content did not load");
        return;
    }
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    try {
        // As fast as the machine draws: no vertical sync.
        window = std::make_unique<Window>(WindowConfig{.swapInterval = 0});
        renderer = std::make_unique<Renderer>(*window);
    } catch (const RenderError& e) {
        state.SkipWithError(e.what());
        return;
    }
    Runtime::Current().display().vSyncCount = 0;
    RenderSystem shown(*window, *renderer, STACKFORT_CONTENT_DIR);
    World& world = Runtime::Current().world();
    world.AddSubsystem(shown);
    world.SetStatsSection(shown, FrameSection::RenderDraw);
    for (int frame = 0; frame < 30; ++frame) {
        shown.PollInput();
        world.RunFrame(kFrame);
    }
    std::vector<double> millis;
    millis.reserve(static_cast<std::size_t>(state.max_iterations));
    const uint64_t framesBefore = Runtime::Current().clock().frames;
    FrameStats stats;
    world.SetFrameStats(&stats);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        shown.PollInput();
        world.RunFrame(kFrame);
        const auto spent =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
        millis.push_back(spent.count());
        state.SetIterationTime(spent.count() * 1e-3);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const uint64_t frames = Runtime::Current().clock().frames - framesBefore;
    world.SetFrameStats(nullptr);
    world.RemoveSubsystem(shown);
    ReportSpread(state, millis);
    state.counters["build_median_ms"] = stats.Section(FrameSection::RenderBuild).medianMs;
    state.counters["draw_median_ms"] = stats.Section(FrameSection::RenderDraw).medianMs;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["fps"] = static_cast<double>(frames) / seconds;
}
BENCHMARK(BM_HeavyBattleWindow)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
