// Unloading a scene: every object's hooks, routines and list entries go in time linear in the object count.
#include "engine/world.h"
#include "platform/scene.h"

#include <benchmark/benchmark.h>

namespace sf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kChildrenPerRoot = 3;

// Has both a tick and a teardown hook, so unloading it means more work than an Idle, which
// overrides neither.
struct Spinner : Component {
    float angle = 0.0f;
    void Tick(float dt) override { angle += dt; }
    void OnTeardown() override { angle = 0.0f; }
};

struct Idle : Component {};

void BM_UnloadScene(benchmark::State& state) {
    World world;
    const int objects = static_cast<int>(state.range(0));
    world.Reset();
    world.RegisterScene("Full", [objects] {
        for (int i = 0; i < objects; i += kChildrenPerRoot + 1) {
            GameObject& root = CreateObject("root");
            root.AddComponent<Spinner>();
            for (int c = 0; c < kChildrenPerRoot; ++c)
                CreateObject("child", &root.transform()).AddComponent<Idle>();
        }
    });
    world.RegisterScene("Empty", [] {});
    for (auto _ : state) {
        state.PauseTiming();
        world.LoadSceneNow("Full");
        world.RunFrame(kFrame);  // starts, so the tick lists hold every spinner
        state.ResumeTiming();
        world.LoadSceneNow("Empty");
    }
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(objects),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    world.Reset();
}
BENCHMARK(BM_UnloadScene)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
