// A frame of the heavy battle on the bundled content: the level's camera and screen over 500 walking grunts
// with their hit-point bars, 40 crossbow towers, 200 shots in flight and 300 loose drops.
// - BM_HeavyBattleFrameBuild: the CPU cost of building the frame (draw lists with what the view cannot show
//   left out, instancing groups, widgets, world canvases), with the draws kept and the instanced draw calls
//   they take (mean and most in a frame). The world runs between the measured builds, so every build sees a
//   frame's changes with the caches a frame leaves behind.
// - BM_HeavyBattleWindow: whole frames (simulation, build, drawing, present) in a window; needs a display
//   (`xvfb-run -a`), and reports frames per second, how many frames were presented and the medians of the
//   build and of the drawing (GL calls and present) from the frame stats.
#include "allocation_counter.h"
#include "combat/walkable_enemy.h"
#include "device/render_error.h"
#include "device/window.h"
#include "engine/current_world.h"
#include "engine/frame_stats.h"
#include "headless_game.h"
#include "heavy_battle.h"
#include "percentile.h"
#include "platform/scene.h"
#include "render/frame_builder.h"
#include "render/render_system.h"
#include "render/renderer.h"
#include "runtime/runtime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace sf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr Vec2 kScreen{1080.0f, 1920.0f};

class NoResources : public FrameResources {
public:
    SpriteId SpriteFor(const Sprite&) override { return SpriteId{1}; }
    ScreenEffectId EffectFor(const ScreenMaterial&) override { return ScreenEffectId{1}; }
};

/// One lane of the heavy battle (bench/common/heavy_battle.h) with the level's camera rig and screen, the
/// camera looking down the lane from behind the keep, in a headless game with the bundled content loaded.
class Battle {
public:
    Battle() {
        if (!game_.LoadContent().Ok()) return;
        World& world = game_.world();
        world.RegisterScene("Battle", [this] {
            bench::BuildHeavyBattleField(0.0f, bench::kHeavyBattleLaneWidth);
            Instantiate(game_.Template("Camera Rig"), {0.0f, 18.0f, -16.0f},
                        EulerDegrees({40.0f, 0.0f, 0.0f}));
            Instantiate(game_.Template("Level Screen"), {0.0f, 0.0f, 0.0f}, Quat{1, 0, 0, 0});
            bench::BuildHeavyBattleLane(game_, 0.0f);
        });
        world.LoadSceneNow("Battle");
    }
    bool Ok() const { return game_.Ok(); }

private:
    bench::HeadlessGame game_;
};

/// Reports the median and p99 of `millis` as counters.
void ReportSpread(benchmark::State& state, std::vector<double>& millis) {
    state.counters["median_ms"] = bench::Percentile(millis, 0.5);
    state.counters["p99_ms"] = bench::Percentile(millis, 0.99);
}

void BM_HeavyBattleFrameBuild(benchmark::State& state) {
    Battle battle;
    if (!battle.Ok() || !bench::AllocationCounterIsLive()) {
        state.SkipWithError("content did not load, or the allocation counter is not live");
        return;
    }
    World& world = detail::CurrentWorld();
    FrameBuilder builder{detail::CurrentWorld()};
    NoResources resources;
    for (int frame = 0; frame < 120; ++frame) {
        world.RunFrame(kFrame);
        builder.Build(kScreen, resources);
    }
    std::vector<double> millis;
    millis.reserve(static_cast<std::size_t>(state.max_iterations));
    uint64_t allocations = 0;
    std::size_t draws = 0, widgets = 0;
    long calls = 0;
    int mostCalls = 0;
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
        const int frameCalls = builder.DrawCalls();  // grouped here, outside the timed build
        calls += frameCalls;
        mostCalls = std::max(mostCalls, frameCalls);
        millis.push_back(spent.count());
        state.SetIterationTime(spent.count() * 1e-3);
    }
    ReportSpread(state, millis);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(millis.size());
    state.counters["draws"] = static_cast<double>(draws);
    state.counters["draw_calls"] = static_cast<double>(calls) / static_cast<double>(millis.size());
    state.counters["most_draw_calls"] = mostCalls;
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
    detail::CurrentWorld().display().vSyncCount = 0;
    RenderSystem shown(detail::CurrentWorld(), *window, *renderer, STACKFORT_CONTENT_DIR);
    World& world = detail::CurrentWorld();
    world.AddSubsystem(shown);
    world.SetStatsSection(shown, FrameSection::RenderDraw);
    for (int frame = 0; frame < 30; ++frame) {
        shown.PollInput();
        world.RunFrame(kFrame);
    }
    std::vector<double> millis;
    millis.reserve(static_cast<std::size_t>(state.max_iterations));
    const uint64_t framesBefore = detail::CurrentWorld().clock().frames;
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
    const uint64_t frames = detail::CurrentWorld().clock().frames - framesBefore;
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
