// Loading the largest level of the bundled content the way the game starts it: a fresh runtime reads and
// builds the content, builds the scene (its objects wake; colliders join physics), builds the navigation
// mesh, and runs the first frame (start hooks, the first physics step, ...). The largest level is the scene
// with the most objects, so levels added later are picked up without a change here.
#include "engine/frame_stats.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace sf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// The scene with the most objects once loaded, or "" when the content does not load.
std::string LargestScene(std::size_t& objects) {
    bench::HeadlessGame start;
    const LoadedContent& content = start.LoadContent();
    if (!content.Ok()) return {};
    std::string largest;
    objects = 0;
    for (const std::string& scene : content.scenes) {
        start.world().LoadSceneNow(scene);
        if (start.world().ObjectCount() > objects) {
            objects = start.world().ObjectCount();
            largest = scene;
        }
    }
    return largest;
}

void BM_LargestLevelLoad(benchmark::State& state) {
    std::size_t objects = 0;
    const std::string scene = LargestScene(objects);
    if (scene.empty()) {
        state.SkipWithError("the bundled content did not load");
        return;
    }
    std::map<std::string, std::vector<double>> parts;
    std::vector<double> totals;
    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        bench::HeadlessGame start;
        Clock::time_point at = Clock::now();
        start.LoadContent();
        parts["content_ms"].push_back(MillisSince(at));

        // The scene load counted as one frame of stats: navigation's mesh build and physics' own work come
        // out as their sections, the objects and their wake hooks as the rest.
        FrameStats loading;
        start.world().SetFrameStats(&loading);
        loading.BeginFrame(0.0f);
        at = Clock::now();
        start.world().LoadSceneNow(scene);
        const double sceneMs = MillisSince(at);
        loading.EndFrame();
        const double navigationMs = loading.Section(FrameSection::Navigation).meanMs;
        const double physicsLoadMs = loading.Section(FrameSection::Physics).meanMs;
        parts["navigation_mesh_ms"].push_back(navigationMs);
        parts["objects_ms"].push_back(sceneMs - navigationMs - physicsLoadMs);

        FrameStats first;
        start.world().SetFrameStats(&first);
        at = Clock::now();
        start.world().RunFrame(kFrame);
        parts["first_frame_ms"].push_back(MillisSince(at));
        parts["physics_ms"].push_back(physicsLoadMs + first.Section(FrameSection::Physics).meanMs);
        parts["start_hooks_ms"].push_back(first.Section(FrameSection::Starts).meanMs);
        start.world().SetFrameStats(nullptr);
        const double total = MillisSince(begin);
        totals.push_back(total);
        state.SetIterationTime(total * 1e-3);
    }
    const auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    for (auto& [name, values] : parts) state.counters[name] = median(values);
    state.counters["median_ms"] = median(totals);
    state.counters["objects"] = static_cast<double>(objects);
    state.SetLabel(scene);
}
BENCHMARK(BM_LargestLevelLoad)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
