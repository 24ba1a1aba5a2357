// Our sphere overlap query against raw Bullet answering the same question on the same bodies, and the cost
// of a step in a game-sized world. Run with --benchmark_repetitions=10 for medians.
#include "allocation_counter.h"
#include "physics/physics_world.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

namespace sf::bench {
namespace {

// Scatters boxes, spheres and capsules, loads the same list into two worlds and asks each for the
// bodies within reach of the same 256 points. The worlds fill themselves in their constructors and
// the allocation counter is first read after that, so the reported allocations belong to the timed
// loop. At equal body counts, found_per_query shows whether the two sides answer alike. The step
// benchmark at the end builds a world of its own and shares only the arena size and the counter
// with them.
constexpr float kArena = 100.0f;      // a 100 m x 100 m level
constexpr float kQueryRadius = 6.0f;  // a tower's reach
constexpr int kQueries = 256;

struct Placed {
    Shape shape;
    Pose pose;
};

// The fixed seed gives both benchmarks the same bodies for the same count. Braced lists evaluate
// left to right, which fixes the draws as x, z, angle; plain call arguments would leave that order
// open. For 250 bodies, i % 3 gives 84 boxes, 83 spheres and 83 capsules.
std::vector<Placed> Scatter(int count) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> across(0.0f, kArena);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::vector<Placed> placed;
    for (int i = 0; i < count; ++i) {
        Shape shape = i % 3 == 0   ? Shape::Box({0.5f, 0.5f, 0.5f})
                      : i % 3 == 1 ? Shape::Sphere(0.4f)
                                   : Shape::Capsule(0.35f, 1.8f);
        placed.push_back({shape, {{across(rng), 0.5f, across(rng)}, glm::angleAxis(angle(rng), kUp)}});
    }
    return placed;
}

std::vector<Vec3> QueryCentres() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> across(0.0f, kArena);
    std::vector<Vec3> centres;
    for (int i = 0; i < kQueries; ++i) centres.push_back({across(rng), 0.5f, across(rng)});
    return centres;
}

// btQuaternion takes w last, unlike glm's w-first constructor, so the parts are passed by name.
btTransform ToBt(const Pose& p) {
    return btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                       btVector3(p.position.x, p.position.y, p.position.z));
}

/// The same bodies in a plain Bullet collision world, queried the way Bullet offers: contactTest with a
/// sphere object, collecting each touched object once into a fixed array.
struct RawBullet {
    // Declaration order matters: the world keeps pointers to the dispatcher, broadphase and
    // configuration, so they must be built before it and destroyed after it. Shapes likewise
    // outlive the objects that point at them.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btSphereShape probeShape{kQueryRadius};
    btCollisionObject probe;

    explicit RawBullet(const std::vector<Placed>& placed) {
        for (const Placed& p : placed) {
            const Shape& s = p.shape;
            // The height here includes both caps, while btCapsuleShape wants only the cylinder
            // between them: 1.8 - 2 * 0.35 = 1.1.
            if (s.kind == ShapeKind::Box)
                shapes.push_back(std::make_unique<btBoxShape>(
                    btVector3(s.halfExtents.x, s.halfExtents.y, s.halfExtents.z)));
            else if (s.kind == ShapeKind::Sphere)
                shapes.push_back(std::make_unique<btSphereShape>(s.radius));
            else
                shapes.push_back(std::make_unique<btCapsuleShape>(s.radius, s.height - 2.0f * s.radius));
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shapes.back().get());
            // The pose goes in before the object is added, because adding computes its broadphase
            // box from the current transform.
            object->setWorldTransform(ToBt(p.pose));
            world.addCollisionObject(object.get());
            objects.push_back(std::move(object));
        }
        probe.setCollisionShape(&probeShape);
        world.updateAabbs();
    }
    // The objects are destroyed before the world, whose own destructor walks whatever is still
    // registered, so they have to be taken out first.
    ~RawBullet() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    struct Collect final : btCollisionWorld::ContactResultCallback {
        std::array<const btCollisionObject*, 64> found{};
        int count = 0;
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            // Bullet can also report points where the shapes are close but still apart; a positive
            // distance is that gap, and exactly 0 counts as touching.
            if (point.getDistance() > 0) return 0;
            // The probe can arrive as either side of the pair, so probeObject must be set before
            // the test; left null, this would pick a's object even when that is the probe.
            const btCollisionObject* other =
                a->getCollisionObject() == probeObject ? b->getCollisionObject() : a->getCollisionObject();
            // Bullet reports each contact point; keep each object once.
            for (int i = 0; i < count; ++i)
                if (found[static_cast<std::size_t>(i)] == other) return 0;
            // Once 64 objects are stored, further ones are dropped and count stays at 64. At 4000
            // bodies the density is 0.4 per square metre and a 6 m circle covers about 113, so
            // some 45 centres lie in reach on average and a dense spot can hit the cap.
            if (count < static_cast<int>(found.size())) found[static_cast<std::size_t>(count++)] = other;
            return 0;
        }
        const btCollisionObject* probeObject = nullptr;
    };

    // The probe is never added to the world, so moving it needs no broadphase update; contactTest
    // works out its box from the transform. A fresh Collect restarts the count at zero.
    int Query(Vec3 centre) {
        probe.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(centre.x, centre.y, centre.z)));
        Collect collect;
        collect.probeObject = &probe;
        world.contactTest(&probe, collect);
        return collect.count;
    }
};

struct OursWorld {
    PhysicsWorld world;
    explicit OursWorld(const std::vector<Placed>& placed) {
        for (const Placed& p : placed) {
            BodyDesc desc;
            desc.shape = p.shape;
            desc.pose = p.pose;
            world.Create(desc);
        }
        world.Step(0.02f);  // settles the broadphase as a running game has it
    }
};

// The caller takes the first reading after its setup. A counter_live of 0 means the counter was
// not working, so an allocation figure of zero then proves nothing.
void ReportAllocations(benchmark::State& state, uint64_t before, int64_t queries) {
    state.counters["allocs_per_query"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(queries);
    state.counters["counter_live"] = AllocationCounterIsLive() ? 1 : 0;
}

void BM_OverlapSphere_Ours(benchmark::State& state) {
    OursWorld ours(Scatter(static_cast<int>(state.range(0))));
    const auto centres = QueryCentres();
    std::array<BodyHandle, 64> results;
    int64_t found = 0;
    int64_t queries = 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        for (Vec3 c : centres) found += ours.world.OverlapSphere(c, kQueryRadius, LayerMask::All(), results);
        // Must match the number of centres, which QueryCentres builds from the same constant.
        queries += kQueries;
    }
    ReportAllocations(state, before, queries);
    state.counters["found_per_query"] = static_cast<double>(found) / static_cast<double>(queries);
    state.SetItemsProcessed(queries);
}

void BM_OverlapSphere_RawBullet(benchmark::State& state) {
    RawBullet raw(Scatter(static_cast<int>(state.range(0))));
    const auto centres = QueryCentres();
    int64_t found = 0;
    int64_t queries = 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        for (Vec3 c : centres) found += raw.Query(c);
        queries += kQueries;
    }
    ReportAllocations(state, before, queries);
    state.counters["found_per_query"] = static_cast<double>(found) / static_cast<double>(queries);
    state.SetItemsProcessed(queries);
}

// One iteration is the whole batch of 256 queries, so the time shown is per batch; items per
// second counts single queries.
BENCHMARK(BM_OverlapSphere_Ours)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapSphere_RawBullet)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

/// One fixed step of a heavy level: 300 loose drops at rest on the ground, 500 walkers (static colliders
/// posed each step, as the navigation agents move them), 40 tower bases, 20 deposit triggers and a kinematic
/// player walking through them. Argument 0 holds the walkers still, to show what their moves cost.
void BM_Step_HeavyLevel(benchmark::State& state) {
    PhysicsWorld world;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> across(2.0f, kArena - 2.0f);
    BodyDesc ground;
    ground.shape = Shape::Box({kArena, 0.5f, kArena});
    // Half extents of 100 around 50 cover -50 to 150 on x and z, and the top face lies at y = 0,
    // where the other bodies stand.
    ground.pose.position = {kArena * 0.5f, -0.5f, kArena * 0.5f};
    world.Create(ground);
    for (int i = 0; i < 300; ++i) {
        BodyDesc drop;
        drop.shape = Shape::Box({0.2f, 0.2f, 0.2f});
        drop.motion = Motion::Dynamic;
        drop.pose.position = {across(rng), 0.2f, across(rng)};
        world.Create(drop);
    }
    std::vector<BodyHandle> walkers;
    std::vector<Vec3> walkerPositions;
    for (int i = 0; i < 500; ++i) {
        BodyDesc walker;
        walker.shape = Shape::Capsule(0.35f, 1.8f);
        walker.layer = 3;
        walker.pose.position = {across(rng), 0.9f, across(rng)};
        walkers.push_back(world.Create(walker));
        // Kept in step with the handles by index, so the timed loop advances its own copy without
        // reading poses back.
        walkerPositions.push_back(walker.pose.position);
    }
    for (int i = 0; i < 40; ++i) {
        BodyDesc tower;
        tower.shape = Shape::Box({1, 2, 1});
        tower.pose.position = {across(rng), 2, across(rng)};
        world.Create(tower);
    }
    for (int i = 0; i < 20; ++i) {
        BodyDesc zone;
        zone.shape = Shape::Box({1.5f, 1, 1.5f});
        zone.isTrigger = true;
        zone.pose.position = {across(rng), 1, across(rng)};
        world.Create(zone);
    }
    BodyDesc playerDesc;
    playerDesc.shape = Shape::Capsule(0.4f, 1.8f);
    playerDesc.motion = Motion::Kinematic;
    playerDesc.pose.position = {1, 0.9f, 50};
    const BodyHandle player = world.Create(playerDesc);
    for (int i = 0; i < 1000; ++i) world.Step(0.02f);  // the drops settle and fall asleep

    float t = 0.0f;
    int64_t steps = 0;
    // Read after the warm-up steps, so their allocations stay out of the count.
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        t += 0.02f;
        for (std::size_t i = 0; i < walkers.size() && state.range(0) != 0; ++i) {
            walkerPositions[i].x += 0.02f * (i % 2 == 0 ? 1.0f : -1.0f);
            world.SetPose(walkers[i], {walkerPositions[i], kIdentity});
        }
        // Moves at 4 m/s, 8 cm a step, from x = 1 towards 99. The fmod wraps after 98 m, about
        // 1225 steps, and puts the player back at the start.
        world.MoveKinematic(player, {{1 + std::fmod(t * 4.0f, kArena - 2.0f), 0.9f, 50}, kIdentity});
        world.Step(0.02f);
        benchmark::DoNotOptimize(world.TriggerEntries().size());
        ++steps;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(steps);
    state.counters["counter_live"] = AllocationCounterIsLive() ? 1 : 0;
}
BENCHMARK(BM_Step_HeavyLevel)->ArgName("walkers_move")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sf::bench

BENCHMARK_MAIN();
