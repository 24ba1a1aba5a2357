// What content costs: compiling a folder at start-up, loading a compiled scene, and evaluating a curve.
// The scene load is measured against building the same objects by hand (the raw runtime).
#include "content/content_loader.h"
#include "content/type_registry.h"
#include "engine/current_world.h"
#include "platform/animation_curve.h"
#include "platform/fields.h"
#include "platform/scene.h"
#include "runtime/runtime.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace sf {
namespace {

// Measures compiling content from text, loading the compiled scene, building that scene in code,
// and evaluating a curve. SceneOf writes the files and BenchTypes supplies the component type they
// name. Both load benchmarks load a scene called "S" and then run one frame, so their times
// compare only while SceneOf and the hand-written scene make the same objects. ObjectsIn counts
// those objects and must follow any change to them.
class Walker : public Component {
public:
    static constexpr auto Fields() {
        // These names are the keys SceneOf writes in the JSON, so rename them in both places.
        // `sf::` is needed because a plain `Fields` here would find this member function.
        return sf::Fields(Field{"speed", &Walker::speed}, Field{"target", &Walker::target},
                          Field{"path", &Walker::path}, Field{"tint", &Walker::tint});
    }
    float speed = 1.0f;
    Ref<GameObject> target;
    std::vector<Vec3> path;
    Color tint{1.0f};
};

/// "W12": appended, as GCC 12 at -O2 warns falsely (-Wrestrict) on "W" + std::to_string(12).
std::string Numbered(const char* prefix, int i) {
    std::string name(prefix);
    return name.append(std::to_string(i));
}

/// A scene of `count` objects, each a child-bearing walker aimed at the one before it, plus one placement of
/// a three-object template per ten objects.
std::vector<ContentSource> SceneOf(int count) {
    std::string objects;
    for (int i = 0; i < count; ++i) {
        if (!objects.empty()) objects += ",";
        objects +=
            R"({"name": "W)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i) +
            R"(, 0, 0], "components": [{"type": "Walker", "speed": 2, "tint": "#ff8000", "target": ")" +
            (i == 0 ? std::string(".") : Numbered("W", i - 1)) +
            R"(", "path": [[0, 0, 0], [1, 0, 1]]}], "children": [{"name": "Body"}]})";
        // True for i = 0, 10, 20 and so on, so 100 walkers get ten placements, P0 to P90. The
        // override sets the speed of the child Top alone; the placement's root keeps Walker's
        // defaults.
        if (i % 10 == 0)
            objects += R"(, {"template": "Post", "name": "P)" + std::to_string(i) +
                       R"(", "overrides": {"Top": {"Walker": {"speed": 3}}}})";
    }
    return {{"project.json", R"({"layers": {"Default": 0}})"},
            {"templates/post.json", R"({"templates": [{"name": "Post", "components": [{"type": "Walker"}],
                "children": [{"name": "Top", "components": [{"type": "Walker", "target": "Post"}]}]}]})"},
            {"scenes/s.json", R"({"scene": "S", "objects": [)" + objects + "]}"}};
}

// A walker and its Body make two objects, and a placement two more (the Post and its Top). Adding
// 9 rounds the placements up: 100 gives 200 + 10 * 2 = 220, and 101 gives 202 + 11 * 2 = 224.
int ObjectsIn(int count) { return count * 2 + (count + 9) / 10 * 2; }

// Filled on the first call and shared by later ones, so registering Walker falls in one iteration
// at most.
TypeRegistry& BenchTypes() {
    static TypeRegistry types = [] {
        TypeRegistry t;
        t.AddComponent<Walker>();
        return t;
    }();
    return types;
}

void BM_CompileContent(benchmark::State& state) {
    Runtime runtime;
    const std::vector<ContentSource> files = SceneOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The reset is timed along with the compile; the source text is made before the loop and
        // is not.
        detail::CurrentWorld().Reset();
        const LoadedContent content = LoadContent(sf::detail::CurrentWorld(), files, BenchTypes());
        if (!content.Ok()) state.SkipWithError(content.errors.front().ToString().c_str());
        benchmark::DoNotOptimize(content.scenes.size());
    }
    state.SetItemsProcessed(state.iterations() * ObjectsIn(static_cast<int>(state.range(0))));
    detail::CurrentWorld().Reset();
}
BENCHMARK(BM_CompileContent)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LoadCompiledScene(benchmark::State& state) {
    Runtime runtime;
    detail::CurrentWorld().Reset();
    const LoadedContent content =
        LoadContent(sf::detail::CurrentWorld(), SceneOf(static_cast<int>(state.range(0))), BenchTypes());
    // An error reported before the loop keeps its body from running, so "S" is not loaded after a
    // failed compile.
    if (!content.Ok()) state.SkipWithError(content.errors.front().ToString().c_str());
    for (auto _ : state) {
        detail::CurrentWorld().LoadSceneNow("S");
        detail::CurrentWorld().RunFrame(1.0f / 60.0f);  // the holder copy goes at the end of the frame
    }
    state.SetItemsProcessed(state.iterations() * ObjectsIn(static_cast<int>(state.range(0))));
    detail::CurrentWorld().Reset();
}
BENCHMARK(BM_LoadCompiledScene)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

/// The same objects made directly with the runtime's calls, fields set in code: the floor for a scene load.
void BM_BuildSceneByHand(benchmark::State& state) {
    Runtime runtime;
    const int count = static_cast<int>(state.range(0));
    detail::CurrentWorld().Reset();
    // Runs again on each load, so `count` is captured by value, and `walkers` starts empty and its
    // pointers last no longer than that load.
    detail::CurrentWorld().RegisterScene("S", [count] {
        std::vector<GameObject*> walkers;
        for (int i = 0; i < count; ++i) {
            GameObject& o = CreateObject(Numbered("W", i));
            o.transform().SetLocalPosition({static_cast<float>(i), 0.0f, 0.0f});
            CreateObject("Body", &o.transform());
            Walker& w = o.AddComponent<Walker>();
            w.speed = 2.0f;
            w.tint = {1.0f, 0.5f, 0.0f, 1.0f};
            // Matches the targets in the JSON: W0, written there as ".", aims at itself, W1 at W0,
            // W2 at W1.
            w.target = walkers.empty() ? &o : walkers.back();
            w.path = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f}};
            walkers.push_back(&o);
            if (i % 10 == 0) {
                GameObject& post = CreateObject(Numbered("P", i));
                post.AddComponent<Walker>();
                GameObject& top = CreateObject("Top", &post.transform());
                Walker& tw = top.AddComponent<Walker>();
                tw.speed = 3.0f;
                tw.target = &post;
            }
        }
    });
    for (auto _ : state) {
        detail::CurrentWorld().LoadSceneNow("S");
        // Timed because the compiled load times a frame too; without it the two results would not
        // compare.
        detail::CurrentWorld().RunFrame(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * ObjectsIn(count));
    detail::CurrentWorld().Reset();
}
BENCHMARK(BM_BuildSceneByHand)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_EvaluateCurve(benchmark::State& state) {
    Runtime runtime;
    std::vector<Keyframe> keys;
    for (int i = 0; i < state.range(0); ++i)
        keys.push_back({static_cast<float>(i), static_cast<float>(i % 3), 0.5f, -0.5f});
    const AnimationCurve curve(keys);
    float t = 0.0f;
    const float end = static_cast<float>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.Evaluate(t));
        t += 0.37f;
        // Keeps the overshoot instead of going back to 0, so the next lap samples other points:
        // with 3 keys, 2.96 + 0.37 = 3.33 becomes 0.33.
        if (t > end) t -= end;
    }
}
BENCHMARK(BM_EvaluateCurve)->Arg(3)->Arg(64);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
