// Navigation costs on a 100 m x 100 m level: building its mesh, and one crowd tick with hundreds of agents,
// through our crowd and through a bare dtCrowd set up the same way.
#include "allocation_counter.h"
#include "navigation/nav_crowd.h"
#include "navigation/nav_mesh.h"

#include <DetourCrowd.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace sf {
namespace {

constexpr float kStep = 1.0f / 50.0f;
constexpr float kHalf = 50.0f;

// Ground, a 5 x 5 grid of 4 m blocks, two long walls with gaps and a 6 m headquarters in the middle.
NavGeometry Level() {
    NavGeometry level;
    level.AddGroundQuad(Vec3(0.0f), Vec2(kHalf, kHalf));
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            if (i == 2 && j == 2) continue;
            level.AddObstacle({.center = {-32.0f + 16.0f * static_cast<float>(i), 1.0f,
                                          -32.0f + 16.0f * static_cast<float>(j)},
                               .halfExtents = {2.0f, 1.0f, 2.0f},
                               .yawDegrees = 15.0f * static_cast<float>(i + j)});
        }
    }
    level.AddObstacle({.center = {-20.0f, 1.0f, 18.0f}, .halfExtents = {0.5f, 1.0f, 14.0f}});
    level.AddObstacle({.center = {20.0f, 1.0f, -18.0f}, .halfExtents = {0.5f, 1.0f, 14.0f}});
    level.AddObstacle({.center = {0.0f, 2.0f, 0.0f}, .halfExtents = {3.0f, 2.0f, 3.0f}});
    return level;
}

const NavMesh& LevelMesh() {
    static const std::unique_ptr<NavMesh> mesh = [] {
        NavResult<NavMesh> built = NavMesh::Build(Level());
        if (!built) {
            std::fprintf(stderr, "%s\n", built.error.c_str());
            std::abort();
        }
        return std::move(built.value);
    }();
    return *mesh;
}

void BM_BuildLevelMesh(benchmark::State& state) {
    const NavGeometry level = Level();
    int polygons = 0;
    for (auto _ : state) {
        NavResult<NavMesh> built = NavMesh::Build(level);
        polygons = built.value ? built.value->polygonCount() : -1;
        benchmark::DoNotOptimize(polygons);
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_BuildLevelMesh)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Spawn point and far goal of agent i: patrols run between the west and east edges; a siege ends at the
// headquarters.
Vec3 SpawnPoint(int i) {
    const float along = -45.0f + static_cast<float>((i * 37) % 91);
    return i % 2 ? Vec3(-46.0f, 0.0f, along) : Vec3(46.0f, 0.0f, -along);
}
Vec3 PatrolGoal(int i, bool outward) {
    const Vec3 spawn = SpawnPoint(i);
    return outward ? Vec3(-spawn.x, 0.0f, spawn.z) : spawn;
}

enum class Scenario { Patrol, Siege };

// Runs one tick per iteration and reports the per-tick median and p99 over the timed ticks.
template <class Tick>
void TimeTicks(benchmark::State& state, int agents, Tick&& tick) {
    std::vector<double> ticksMs;
    ticksMs.reserve(100000);
    const uint64_t allocationsBefore = bench::AllocationCount();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        tick();
        ticksMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const uint64_t allocations = bench::AllocationCount() - allocationsBefore;
    std::sort(ticksMs.begin(), ticksMs.end());
    const double median = ticksMs[ticksMs.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = ticksMs[std::min(ticksMs.size() - 1, ticksMs.size() * 99 / 100)];
    state.counters["ns_per_agent"] = median * 1e6 / agents;
    state.counters["allocs"] = static_cast<double>(allocations);
}

void BM_CrowdTick(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto scenario = static_cast<Scenario>(state.range(1));
    NavResult<NavCrowd> created = NavCrowd::Create(LevelMesh(), {.maxAgents = 1024});
    NavCrowd& crowd = *created.value;
    std::vector<NavAgentHandle> agents;
    std::vector<bool> outward(static_cast<size_t>(count), true);
    for (int i = 0; i < count; ++i) {
        agents.push_back(crowd.AddAgent(SpawnPoint(i), {}));
        crowd.SetDestination(agents.back(), scenario == Scenario::Siege ? Vec3(0.0f) : PatrolGoal(i, true));
    }
    // Past the first plans and into the walk (a siege is then well on its way to the headquarters).
    for (int i = 0; i < 400; ++i) crowd.Update(kStep);
    if (!bench::AllocationCounterIsLive()) state.SkipWithError("allocation counter is not live");
    TimeTicks(state, count, [&] {
        crowd.Update(kStep);
        if (scenario != Scenario::Patrol) return;
        // Turn patrols round at their goal, the way the game re-targets agents (a few per tick).
        for (size_t i = 0; i < agents.size(); ++i) {
            const Vec3 goal = PatrolGoal(static_cast<int>(i), outward[i]);
            if (glm::distance2(crowd.Position(agents[i]), goal) < 4.0f) {
                outward[i] = !outward[i];
                crowd.SetDestination(agents[i], PatrolGoal(static_cast<int>(i), outward[i]));
            }
        }
    });
}
BENCHMARK(BM_CrowdTick)
    ->ArgsProduct({{300, 500}, {static_cast<int>(Scenario::Patrol), static_cast<int>(Scenario::Siege)}})
    ->ArgNames({"agents", "siege"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

// The same patrol on a dtCrowd with the settings NavCrowd uses: what the wrapper costs on top.
void BM_RawDetourCrowdTick(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(1024, LevelMesh().settings().agentRadius * 8.0f / 3.0f, &LevelMesh().detour());
    dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(0, &avoidance);
    dtCrowdAgentParams params{};
    params.radius = 0.5f;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = 3.5f;
    params.collisionQueryRange = params.radius * 4.0f;
    params.pathOptimizationRange = params.radius * 30.0f;
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                         DT_CROWD_SEPARATION;
    const float extents[3] = {8.0f, 4.0f, 8.0f};
    std::vector<bool> outward(static_cast<size_t>(count), true);
    auto request = [&](int i) {
        const Vec3 goal = PatrolGoal(i, outward[static_cast<size_t>(i)]);
        const float at[3] = {goal.x, goal.y, goal.z};
        dtPolyRef ref = 0;
        float nearest[3];
        crowd->getNavMeshQuery()->findNearestPoly(at, extents, crowd->getFilter(0), &ref, nearest);
        crowd->requestMoveTarget(i, ref, nearest);
    };
    for (int i = 0; i < count; ++i) {
        const Vec3 spawn = SpawnPoint(i);
        const float at[3] = {spawn.x, spawn.y, spawn.z};
        crowd->addAgent(at, &params);
        request(i);
    }
    for (int i = 0; i < 400; ++i) crowd->update(kStep, nullptr);
    TimeTicks(state, count, [&] {
        crowd->update(kStep, nullptr);
        for (int i = 0; i < count; ++i) {
            const Vec3 goal = PatrolGoal(i, outward[static_cast<size_t>(i)]);
            const float* p = crowd->getAgent(i)->npos;
            if (glm::distance2(Vec3(p[0], p[1], p[2]), goal) < 4.0f) {
                outward[static_cast<size_t>(i)] = !outward[static_cast<size_t>(i)];
                request(i);
            }
        }
    });
    dtFreeCrowd(crowd);
}
BENCHMARK(BM_RawDetourCrowdTick)
    ->Arg(500)
    ->ArgName("agents")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
