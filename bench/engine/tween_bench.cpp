// The tween engine's cost per running tween, and what starting a tween allocates once the pools are warm.
#include "allocation_counter.h"
#include "engine/current_world.h"
#include "engine/tween_engine.h"
#include "engine/world.h"
#include "platform/scene.h"
#include "platform/tween.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace sf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Painted : Component {
    Color tint{1.0f};
};

/// What the game runs most: endless relative bobs and spins on drops, flow objects and arrows.
void StartMove(Transform& t, Painted&) {
    Tween::LocalMoveY(t, 1.0f, 2.0f).SetRelative().SetEase(Ease::Linear).SetLoops(-1);
}

/// A mix: bobs, full turns, scale pulses and colour fades, each endless.
void StartMixed(Transform& t, Painted& p, int i) {
    switch (i % 4) {
        case 0: StartMove(t, p); break;
        case 1:
            Tween::Rotate(t, Vec3{0.0f, 360.0f, 0.0f}, 4.0f).SetRelative().SetEase(Ease::Linear).SetLoops(-1);
            break;
        case 2: Tween::Scale(t, 1.2f, 0.3f).SetEase(Ease::OutBack).SetLoops(-1); break;
        default: Tween::ColorTo(p.tint, p.objectId(), {1.0f, 0.0f, 0.0f, 1.0f}, 0.3f).SetLoops(-1); break;
    }
}

template <class Start>
void Populate(int count, Start start) {
    detail::CurrentWorld().Reset();
    for (int i = 0; i < count; ++i) {
        GameObject& o = CreateObject("o");
        start(o.transform(), o.AddComponent<Painted>(), i);
    }
    detail::CurrentWorld().Tweens().Update(kFrame);  // starts them all
}

void RunUpdates(benchmark::State& state, int count) {
    TweenEngine& tweens = detail::CurrentWorld().Tweens();
    for (auto _ : state) tweens.Update(kFrame);
    if (tweens.RunningCount() != static_cast<std::size_t>(count)) state.SkipWithError("tweens were lost");
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    detail::CurrentWorld().Reset();
}

void BM_RunningMoveTweens(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    Populate(n, [](Transform& t, Painted& p, int) { StartMove(t, p); });
    RunUpdates(state, n);
}
BENCHMARK(BM_RunningMoveTweens)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);

void BM_RunningMixedTweens(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    Populate(n, StartMixed);
    RunUpdates(state, n);
}
BENCHMARK(BM_RunningMixedTweens)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);

/// Endless two-step bob sequences, as drops and arrows run them; counted per sequence (two tweens each).
void BM_RunningBobSequences(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    Populate(n, [](Transform& t, Painted&, int) {
        Tween::Sequence()
            .Append(Tween::LocalMoveY(t, 1.0f, 2.0f).SetRelative().SetEase(Ease::Linear))
            .Append(Tween::LocalMoveY(t, -1.0f, 2.0f).SetRelative().SetEase(Ease::Linear))
            .SetLoops(-1);
    });
    RunUpdates(state, n);
}
BENCHMARK(BM_RunningBobSequences)->Arg(5000)->Unit(benchmark::kMicrosecond);

/// Starts what a hit or a pickup starts (a relative move with a completion capturing two pointers, a shake,
/// and a sequence with a joined tween and a callback), and runs them to their end so the slots come back.
/// The state range picks the callback: 0 captures two pointers (stored inline), 1 captures 40 bytes (the
/// control: std::function must go to the heap, so the counter has to see it).
void BM_StartTweenAllocations(benchmark::State& state) {
    World world;
    if (!bench::AllocationCounterIsLive()) {
        state.SkipWithError("allocation counter is not live");
        return;
    }
    const bool bigCapture = state.range(0) == 1;
    detail::CurrentWorld().Reset();
    GameObject& object = CreateObject("target");
    Transform& t = object.transform();
    Painted& p = object.AddComponent<Painted>();
    int completions = 0;
    std::array<int*, 5> padding{};
    auto startBurst = [&] {
        if (bigCapture) {
            Tween::MoveY(t, 1.0f, 0.05f).SetRelative().OnComplete([&completions, padding] {
                completions += padding[0] == nullptr ? 1 : 0;
            });
        } else {
            Tween::MoveY(t, 1.0f, 0.05f).SetRelative().OnComplete([&completions, &p] {
                completions += p.tint.x > 0.0f;
            });
        }
        Tween::ShakeScale(t, 0.05f, 0.2f);
        Tween::Sequence()
            .Append(Tween::MoveX(t, 1.0f, 0.05f))
            .Join(Tween::ColorTo(p.tint, p.objectId(), Color{0.5f}, 0.05f))
            .AppendCallback([&completions] { ++completions; });
    };
    auto runOut = [] {
        for (int frame = 0; frame < 4; ++frame) detail::CurrentWorld().Tweens().Update(kFrame);
    };
    for (int i = 0; i < 64; ++i) startBurst();  // warm-up: the pools grow to more than a burst needs
    runOut();

    uint64_t allocations = 0;
    uint64_t bursts = 0;
    for (auto _ : state) {
        const uint64_t before = bench::AllocationCount();
        startBurst();
        allocations += bench::AllocationCount() - before;
        ++bursts;
        state.PauseTiming();
        runOut();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(completions);
    state.counters["allocations_per_burst"] = static_cast<double>(allocations) / static_cast<double>(bursts);
    detail::CurrentWorld().Reset();
}
BENCHMARK(BM_StartTweenAllocations)->Arg(0)->Arg(1)->ArgName("big_capture");

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
