// CPU cost of turning a scene into a frame (runs every rendered frame, on the phone's main thread).
#include "engine/current_world.h"
#include "render/frame_builder.h"
#include "runtime/runtime.h"

#include "platform/camera.h"
#include "platform/mesh_renderer.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "runtime/runtime.h"

#include <benchmark/benchmark.h>

namespace sf {
namespace {

// Gives the same ids whatever it is asked for, so no resource lookup enters the measured time.
class NoResources : public FrameResources {
public:
    SpriteId SpriteFor(const Sprite&) override { return SpriteId{1}; }
    ScreenEffectId EffectFor(const ScreenMaterial&) override { return ScreenEffectId{}; }
};

// `figures` enemies of five primitive parts each, every one with a world-space hit-point bar, plus a screen
// panel of ten rows: a heavy level scene's presentation.
void BuildScene(int figures) {
    // Starts from an empty world, so the number of objects depends on `figures` alone.
    detail::CurrentWorld().Reset();
    GameObject& camera = CreateObject("Main Camera");
    camera.transform().SetPositionAndRotation({0.0f, 12.0f, -10.0f}, EulerDegrees({50.0f, 0.0f, 0.0f}));
    camera.AddComponent<Camera>();
    for (int i = 0; i < figures; ++i) {
        GameObject& root = CreateObject("Enemy");
        // Rows of 25, one unit apart and centred on x = 0: figure 30 stands at x = 30 % 25 - 12 =
        // -7, z = 30 / 25 = 1.
        root.transform().SetPosition({static_cast<float>(i % 25) - 12.0f, 0.0f, static_cast<float>(i / 25)});
        auto& body = root.AddComponent<MeshRenderer>();
        // Four children only, since the root's own renderer is the fifth part.
        for (int part = 0; part < 4; ++part) {
            GameObject& child = CreateObject("Part", &root.transform());
            child.transform().SetLocalPosition({0.2f * static_cast<float>(part), 0.5f, 0.0f});
            child.AddComponent<MeshRenderer>().sharedColorOf = &body;
        }
        GameObject& canvas = CreateObject("Bar canvas", &root.transform());
        canvas.transform().SetLocalPosition({0.0f, 2.0f, 0.0f});
        canvas.AddComponent<Canvas>().space = Canvas::Space::World;
        CreateObject("Bar", &canvas.transform()).AddComponent<Slider>().value = 0.5f;
    }
    GameObject& panel = CreateObject("Store panel");
    panel.AddComponent<Canvas>();
    panel.AddComponent<StackLayout>();
    for (int i = 0; i < 10; ++i) {
        GameObject& row = CreateObject("Row", &panel.transform());
        row.AddComponent<Image>();
        row.AddComponent<Text>().text = "12";
    }
}

void BM_BuildFrame(benchmark::State& state) {
    Runtime runtime;
    BuildScene(static_cast<int>(state.range(0)));
    FrameBuilder builder{detail::CurrentWorld()};
    NoResources resources;
    builder.Build({1080.0f, 1920.0f}, resources);  // warm the builder's storage
    // DoNotOptimize keeps the compiler from dropping work whose result nothing else reads.
    for (auto _ : state) benchmark::DoNotOptimize(builder.Build({1080.0f, 1920.0f}, resources).draws.data());
    // Counted in a separate build after the loop, so it adds nothing to the timing.
    state.counters["draws"] = static_cast<double>(builder.Build({1080.0f, 1920.0f}, resources).draws.size());
    // The rate flag yields figures times iterations over CPU time, and the invert flag turns that
    // over into seconds per figure: 250 figures at 500 microseconds a build give 2e-6.
    state.counters["per_figure_ns"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Empties the world while `runtime` still exists, as the locals are destroyed only after this.
    detail::CurrentWorld().Reset();
}
// Each size doubles the one before, so a time that more than doubles shows cost growing faster
// than the figure count.
BENCHMARK(BM_BuildFrame)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
