// What procedural animation and particle effects cost per frame, and that a steady frame of them allocates
// nothing.
#include "allocation_counter.h"
#include "engine/current_world.h"
#include "engine/world.h"
#include "platform/animator.h"
#include "platform/particles.h"
#include "platform/scene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace sf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

Animator& MakeFigure(float x) {
    GameObject& root = CreateObject("Enemy");
    root.transform().SetPosition({x, 0.0f, 0.0f});
    GameObject& body = CreateObject("Body", &root.transform());
    auto part = [&](const char* name, Vec3 at) -> GameObject& {
        GameObject& o = CreateObject(name, &body.transform());
        o.transform().SetLocalPosition(at);
        return o;
    };
    Animator& a = root.AddComponent<Animator>();
    a.body = body;
    a.head = part("Head", {0.0f, 0.6f, 0.0f});
    a.leftArm = part("LeftArm", {-0.35f, 0.4f, 0.0f});
    a.rightArm = part("RightArm", {0.35f, 0.4f, 0.0f});
    a.leftLeg = part("LeftLeg", {-0.15f, 0.0f, 0.0f});
    a.rightLeg = part("RightLeg", {0.15f, 0.0f, 0.0f});
    a.SetBool("IsRun", true);
    return a;
}

/// A looping smoke column: about 60 live particles once warm.
ParticleSystem& MakeSmoke(float x) {
    GameObject& o = CreateObject("Smoke");
    o.transform().SetPosition({x, 0.0f, 0.0f});
    ParticleSystem& e = o.AddComponent<ParticleSystem>();
    e.looping = true;
    e.burstCount = 0;
    e.rateOverTime = 60.0f;
    e.startLifetime = 1.0f;
    e.gravityModifier = -0.2f;
    e.shape = ParticleShape::Cone;
    return e;
}

// Walking enemies that strike now and then: the animator's whole pose every frame.
void BM_AnimatorFrame(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    detail::CurrentWorld().Reset();
    std::vector<Animator*> figures;
    for (int i = 0; i < n; ++i) figures.push_back(&MakeFigure(static_cast<float>(i)));
    detail::CurrentWorld().RunFrame(kFrame);
    uint64_t frame = 0;
    for (auto _ : state) {
        figures[frame % figures.size()]->SetTrigger("Attack");
        detail::CurrentWorld().RunFrame(kFrame);
        ++frame;
    }
    state.counters["ns_per_animator"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    detail::CurrentWorld().Reset();
}
BENCHMARK(BM_AnimatorFrame)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Simulating and drawing particles: the frame plus collecting every particle's draw.
void BM_ParticleFrame(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    detail::CurrentWorld().Reset();
    for (int i = 0; i < n; ++i) MakeSmoke(static_cast<float>(i));
    for (int i = 0; i < 90; ++i) detail::CurrentWorld().RunFrame(kFrame);  // every column full
    DrawList draws;
    std::size_t particles = 0;
    for (auto _ : state) {
        detail::CurrentWorld().RunFrame(kFrame);
        draws.Clear();
        CollectParticleDraws(detail::CurrentWorld().particleEffects(), draws);
        particles = draws.Items().size();
    }
    state.counters["particles"] = static_cast<double>(particles);
    state.counters["ns_per_particle"] =
        benchmark::Counter(static_cast<double>(particles),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    detail::CurrentWorld().Reset();
}
BENCHMARK(BM_ParticleFrame)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// A steady frame of both: figures run and strike, smoke columns emit and let particles die, draws are
// collected. Nothing is created or destroyed, so nothing should reach the heap.
void BM_SteadyFrameAllocations(benchmark::State& state) {
    World world;
    if (!bench::AllocationCounterIsLive()) {
        state.SkipWithError("allocation counter is not live");
        return;
    }
    detail::CurrentWorld().Reset();
    std::vector<Animator*> figures;
    for (int i = 0; i < 200; ++i) figures.push_back(&MakeFigure(static_cast<float>(i)));
    std::vector<ParticleSystem*> smoke;
    for (int i = 0; i < 40; ++i) smoke.push_back(&MakeSmoke(static_cast<float>(i)));
    DrawList draws;
    auto frame = [&](uint64_t i) {
        figures[i % figures.size()]->SetTrigger("Attack");
        ParticleSystem& s = *smoke[i % smoke.size()];
        if (i % 2 == 0)
            s.Stop();  // stopping and playing again reuses the pool
        else
            s.Play();
        detail::CurrentWorld().RunFrame(kFrame);
        draws.Clear();
        CollectParticleDraws(detail::CurrentWorld().particleEffects(), draws);
    };
    for (uint64_t i = 0; i < 120; ++i) frame(i);  // warm-up: pools and the draw list grow once
    const uint64_t before = bench::AllocationCount();
    uint64_t frames = 0;
    for (auto _ : state) frame(frames++);
    state.counters["allocations_per_frame"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
    detail::CurrentWorld().Reset();
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
