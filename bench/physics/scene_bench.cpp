// The physics scene on a heavy level: what one physics step costs with the scene sync around it, what the
// game-facing query costs over the world's own, and that a steady frame allocates nothing.
#include "allocation_counter.h"
#include "engine/current_world.h"
#include "physics/physics_scene.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "runtime/runtime.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace sf::bench {
namespace {

constexpr float kArena = 100.0f;
constexpr float kStep = 0.02f;

/// Moves its object a little every physics tick, as a navigation agent moves a walking enemy.
class Wander : public Component {
public:
    float speed = 1.0f;
    void PhysicsTick(float step) override {
        Vec3 p = transform().Position();
        p.x += speed * step;
        if (p.x > kArena - 2.0f || p.x < 2.0f) speed = -speed;
        transform().SetPosition(p);
    }
};

/// Drives a kinematic body through MovePosition every physics tick, as the player's movement does.
class Steer : public Component {
public:
    Rigidbody* body = nullptr;
    void PhysicsTick(float step) override {
        Vec3 p = body->Position();
        p.x = p.x > kArena - 2.0f ? 2.0f : p.x + 5.0f * step;
        body->MovePosition(p);
    }
};

/// 500 walkers, 300 loose drops, 40 towers, 20 deposit points, a player and the ground.
class HeavyLevel {
public:
    explicit HeavyLevel(bool walkersMove) {
        World& world = detail::CurrentWorld();
        world.Reset();
        world.SetFrameSettings({.fixedStepSeconds = kStep});
        Layers::Define(8, "Enemy");
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> across(2.0f, kArena - 2.0f);

        auto& ground = CreateObject("ground").AddComponent<BoxCollider>();
        ground.size = {kArena * 2, 1, kArena * 2};
        ground.transform().SetPosition({kArena * 0.5f, -0.5f, kArena * 0.5f});
        for (int i = 0; i < 500; ++i) {
            GameObject& walker = CreateObject("walker");
            walker.SetLayer(8);
            walker.transform().SetPosition({across(rng), 0.9f, across(rng)});
            auto& capsule = walker.AddComponent<CapsuleCollider>();
            capsule.radius = 0.35f;
            capsule.height = 1.8f;
            if (walkersMove) walker.AddComponent<Wander>().speed = i % 2 == 0 ? 1.0f : -1.0f;
            walkers.push_back(&walker.transform());
        }
        for (int i = 0; i < 300; ++i) {
            GameObject& drop = CreateObject("drop");
            drop.transform().SetPosition({across(rng), 0.3f, across(rng)});
            drop.AddComponent<BoxCollider>().size = Vec3(0.4f);
            drop.AddComponent<Rigidbody>();
        }
        for (int i = 0; i < 40; ++i) {
            GameObject& tower = CreateObject("tower");
            tower.transform().SetPosition({across(rng), 2, across(rng)});
            tower.AddComponent<BoxCollider>().size = {2, 4, 2};
            towers.push_back(tower.transform().Position());
        }
        for (int i = 0; i < 20; ++i) {
            GameObject& point = CreateObject("point");
            point.transform().SetPosition({across(rng), 1, across(rng)});
            auto& zone = point.AddComponent<BoxCollider>();
            zone.size = {3, 2, 3};
            zone.isTrigger = true;
        }
        GameObject& player = CreateObject("player");
        player.transform().SetPosition({2, 0.9f, 50});
        auto& capsule = player.AddComponent<CapsuleCollider>();
        capsule.radius = 0.4f;
        capsule.height = 1.8f;
        auto& body = player.AddComponent<Rigidbody>();
        body.isKinematic = true;
        player.AddComponent<Steer>().body = &body;

        for (int i = 0; i < 300; ++i) world.RunFrame(kStep);  // drops settle and sleep; buffers warm up
    }
    ~HeavyLevel() { detail::CurrentWorld().Reset(); }
    HeavyLevel(const HeavyLevel&) = delete;
    HeavyLevel& operator=(const HeavyLevel&) = delete;

    std::vector<Vec3> towers;
    std::vector<Transform*> walkers;
};

/// The physics step alone (sync, simulation, write-back, trigger entries); with the argument set, every
/// walker's transform moves 2 cm before each step, as the navigation agents move them.
void BM_SceneStep_HeavyLevel(benchmark::State& state) {
    Runtime runtime;
    HeavyLevel level(false);
    const bool walkersMove = state.range(0) != 0;
    PhysicsScene& scene = detail::CurrentWorld().GetSubsystem<PhysicsScene>();
    int64_t steps = 0;
    float direction = 1.0f;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        if (walkersMove) {
            direction = steps % 200 < 100 ? 1.0f : -1.0f;
            for (Transform* walker : level.walkers)
                walker->SetPosition(walker->Position() + Vec3(0.02f * direction, 0, 0));
        }
        scene.PhysicsStep(kStep);
        ++steps;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(steps);
    state.counters["counter_live"] = AllocationCounterIsLive() ? 1 : 0;
    state.counters["colliders"] = static_cast<double>(scene.ColliderCount());
}
BENCHMARK(BM_SceneStep_HeavyLevel)->ArgName("walkers_move")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// The scene's own share of a step: 1000 still colliders far apart, so Bullet has next to nothing to do and
/// the time is the per-collider sync (switch state, fields, scale, pose) and the write-back walk.
void BM_SceneStep_SyncOnly(benchmark::State& state) {
    Runtime runtime;
    detail::CurrentWorld().Reset();
    for (int i = 0; i < 1000; ++i) {
        GameObject& object = CreateObject("still");
        const auto column = static_cast<float>(i % 32);
        const auto row = static_cast<float>(i / 32);
        object.transform().SetPosition({column * 4.0f, 0, row * 4.0f});
        object.AddComponent<SphereCollider>();
    }
    PhysicsScene& scene = detail::CurrentWorld().GetSubsystem<PhysicsScene>();
    scene.PhysicsStep(kStep);
    for (auto _ : state) scene.PhysicsStep(kStep);
    state.counters["ns_per_collider"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    detail::CurrentWorld().Reset();
}
BENCHMARK(BM_SceneStep_SyncOnly)->Unit(benchmark::kMicrosecond);

/// Whole frames (physics-tick hooks, the step, trigger hooks, deferred work), nothing created or destroyed.
void BM_Frame_HeavyLevel(benchmark::State& state) {
    Runtime runtime;
    HeavyLevel level(true);
    int64_t frames = 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        detail::CurrentWorld().RunFrame(kStep);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(frames);
    state.counters["counter_live"] = AllocationCounterIsLive() ? 1 : 0;
}
BENCHMARK(BM_Frame_HeavyLevel)->Unit(benchmark::kMicrosecond);

/// Every tower's target search of one tick: Physics::OverlapSphere into Collider* against the world's own
/// query into handles, on the same level.
void BM_TowerSearches(benchmark::State& state) {
    Runtime runtime;
    HeavyLevel level(false);
    const bool gameFacing = state.range(0) != 0;
    const LayerMask enemies = LayerMask::FromNames({"Enemy"});
    std::array<Collider*, 10> colliders{};
    std::array<BodyHandle, 10> handles{};
    int64_t found = 0;
    int64_t searches = 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        for (Vec3 tower : level.towers) {
            found += gameFacing ? Physics::OverlapSphere(tower, 8.0f, colliders, enemies)
                                : detail::CurrentWorld().GetSubsystem<PhysicsScene>().Bodies().OverlapSphere(
                                      tower, 8.0f, enemies, handles);
        }
        searches += static_cast<int64_t>(level.towers.size());
    }
    state.counters["allocs_per_search"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(searches);
    state.counters["found_per_search"] = static_cast<double>(found) / static_cast<double>(searches);
    state.SetItemsProcessed(searches);
}
BENCHMARK(BM_TowerSearches)->ArgName("game_facing")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sf::bench

BENCHMARK_MAIN();
