// The engine's own cost per frame: ticking components, waiting routines, and what a steady frame allocates.
#include "allocation_counter.h"
#include "engine/current_world.h"
#include "engine/frame_stats.h"
#include "engine/world.h"
#include "platform/event.h"
#include "platform/scene.h"

#include <benchmark/benchmark.h>

namespace sf {
namespace {

// Times whole frames of the current world under different loads, and counts heap allocations per
// frame and per routine start. Populate resets the world, fills it with objects carrying Mover,
// Sleeper or Pulse, and runs one frame so that first-frame work stays out of the loop. The
// allocation benchmarks then warm up further and divide the growth of a running count by the
// frames or starts they made.
constexpr float kFrame = 1.0f / 60.0f;

struct Mover : Component {
    float phase = 0.0f;
    void Tick(float dt) override {
        phase += dt;
        transform().SetLocalPosition({phase, 0.0f, 0.0f});
    }
};

struct Sleeper : Component {
    Routine Sleep() {
        // 1000 seconds is about 60,000 frames of kFrame, so for that long the routine only waits
        // and a frame pays just for having it there.
        for (;;) co_await WaitForSeconds{1000.0f};
    }
};

// Each Pulse both raises the shared event and listens to it. With 500 of them, a frame makes 500
// Invoke calls reaching 500 listeners each, or 250,000 OnChanged calls, and `heard` grows by 500
// in each Pulse. `changed` is borrowed and is used without a null check.
struct Pulse : Component {
    Event<bool>* changed = nullptr;
    int heard = 0;
    void OnChanged(bool) { ++heard; }
    Routine EveryFrame() {
        for (;;) {
            changed->Invoke(true);
            co_await WaitForFrame{};
        }
    }
};

void Populate(int count, auto&& add) {
    detail::CurrentWorld().Reset();
    for (int i = 0; i < count; ++i) add(CreateObject("o"));
    detail::CurrentWorld().RunFrame(kFrame);  // starts
}

void BM_FrameWithTickingComponents(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    Populate(n, [](GameObject& o) { o.AddComponent<Mover>(); });
    for (auto _ : state) detail::CurrentWorld().RunFrame(kFrame);
    // The rate is n times the iterations over the elapsed time, and kInvert turns that into time
    // per component: 10,000 components in a 200 us frame give 20 ns.
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    detail::CurrentWorld().Reset();
}
BENCHMARK(BM_FrameWithTickingComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

// What timing the frame's sections costs: a small frame (100 ticking components) with the stats off (0) and
// on (1, counting allocations too, as --stats does).
void BM_FrameStatsCost(benchmark::State& state) {
    World world;
    Populate(100, [](GameObject& o) { o.AddComponent<Mover>(); });
    FrameStats stats(&bench::AllocationCount);
    if (state.range(0) != 0) detail::CurrentWorld().SetFrameStats(&stats);
    for (auto _ : state) detail::CurrentWorld().RunFrame(kFrame);
    // Detaches the stats while they still exist, since the world was given the address of a local.
    detail::CurrentWorld().SetFrameStats(nullptr);
    detail::CurrentWorld().Reset();
}
BENCHMARK(BM_FrameStatsCost)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FrameWithWaitingRoutines(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    Populate(n, [](GameObject& o) {
        auto& s = o.AddComponent<Sleeper>();
        (void)s.StartRoutine(s.Sleep());
    });
    for (auto _ : state) detail::CurrentWorld().RunFrame(kFrame);
    detail::CurrentWorld().Reset();
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A steady frame: components tick, routines resume every frame and raise an event with listeners.
// Nothing is created or destroyed, so nothing should reach the heap.
void BM_SteadyFrameAllocations(benchmark::State& state) {
    World world;
    if (!bench::AllocationCounterIsLive()) {
        // A counter that is not live could report no allocations, which would read as a perfect
        // result.
        state.SkipWithError("allocation counter is not live");
        return;
    }
    Event<bool> changed;
    Populate(500, [&](GameObject& o) {
        o.AddComponent<Mover>();
        auto& p = o.AddComponent<Pulse>();
        // Set before StartRoutine, because EveryFrame dereferences it in its first step.
        p.changed = &changed;
        changed.AddListener<&Pulse::OnChanged>(&p);
        (void)p.StartRoutine(p.EveryFrame());
    });
    for (int i = 0; i < 10; ++i)
        detail::CurrentWorld().RunFrame(kFrame);  // warm-up: scratch space grows once
    const uint64_t before = bench::AllocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        detail::CurrentWorld().RunFrame(kFrame);
        ++frames;
    }
    // The count is cumulative, so only its growth since `before` matters. A single late allocation
    // still shows: 1 in 1,000 frames gives 0.001.
    state.counters["allocations_per_frame"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
    // Done while `changed` is still in scope, as the Pulses hold its address.
    detail::CurrentWorld().Reset();
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

// Starting a routine once the frame pool is warm.
void BM_StartRoutineAllocations(benchmark::State& state) {
    World world;
    Populate(1, [](GameObject& o) { o.AddComponent<Sleeper>(); });
    auto* sleeper = FindObjectOfType<Sleeper>();
    // Each routine is stopped before the next starts, so the warm-up repeats exactly what the loop
    // measures, with one Sleep routine at a time.
    for (int i = 0; i < 64; ++i)
        detail::CurrentWorld().Routines().Stop(sleeper->StartRoutine(sleeper->Sleep()));
    const uint64_t before = bench::AllocationCount();
    uint64_t starts = 0;
    for (auto _ : state) {
        detail::CurrentWorld().Routines().Stop(sleeper->StartRoutine(sleeper->Sleep()));
        ++starts;
    }
    state.counters["allocations_per_start"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(starts);
    detail::CurrentWorld().Reset();
}
BENCHMARK(BM_StartRoutineAllocations);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
