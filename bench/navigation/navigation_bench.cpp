// Navigation costs on a 100 m x 100 m level: building its mesh, and one crowd tick with hundreds of agents,
// through our crowd and through a bare dtCrowd set up the same way; and the game's siege of Level 3's keep,
// ours against the bare dtCrowd in the same run.
#include "allocation_counter.h"
#include "combat/enemy_base.h"
#include "combat/player_base.h"
#include "headless_game.h"
#include "navigation/nav_crowd.h"
#include "navigation/nav_mesh.h"
#include "navigation/navigation_scene.h"
#include "percentile.h"
#include "platform/scene.h"
#include "runtime/runtime.h"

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

// A dtCrowd set up as Detour's own documentation and demo do (the proximity grid initialised with the
// agent radius, topology optimisation on), with NavCrowd's avoidance range, sampling and separation.
// A larger radius at init makes the grid's cells coarser, and its neighbour query, which keeps the first
// ids it meets rather than the nearest, then misses real neighbours.
struct BareDetourCrowd {
    explicit BareDetourCrowd(const NavMesh& mesh, int capacity) : crowd(dtAllocCrowd()) {
        const float radius = mesh.settings().agentRadius;
        crowd->init(capacity, radius, &mesh.detour());
        dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
        avoidance.velBias = 0.5f;
        avoidance.adaptiveDivs = 5;
        avoidance.adaptiveRings = 2;
        avoidance.adaptiveDepth = 1;
        crowd->setObstacleAvoidanceParams(0, &avoidance);
        params.radius = radius;
        params.height = 2.0f;
        params.maxAcceleration = 8.0f;
        params.maxSpeed = 3.5f;
        params.collisionQueryRange = params.radius * 4.0f;
        params.pathOptimizationRange = params.radius * 30.0f;
        params.separationWeight = 2.0f;
        params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO |
                             DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    }
    ~BareDetourCrowd() { dtFreeCrowd(crowd); }
    BareDetourCrowd(const BareDetourCrowd&) = delete;
    BareDetourCrowd& operator=(const BareDetourCrowd&) = delete;

    int Add(Vec3 at) {
        const float p[3] = {at.x, at.y, at.z};
        return crowd->addAgent(p, &params);
    }
    void Request(int agent, Vec3 goal) {
        const float at[3] = {goal.x, goal.y, goal.z};
        const float extents[3] = {8.0f, 4.0f, 8.0f};
        dtPolyRef ref = 0;
        float nearest[3];
        crowd->getNavMeshQuery()->findNearestPoly(at, extents, crowd->getFilter(0), &ref, nearest);
        crowd->requestMoveTarget(agent, ref, nearest);
    }
    Vec3 Position(int agent) const {
        const float* p = crowd->getAgent(agent)->npos;
        return {p[0], p[1], p[2]};
    }

    dtCrowd* crowd;
    dtCrowdAgentParams params{};
};

// The same patrol on a dtCrowd with the settings NavCrowd uses: what the wrapper costs on top.
void BM_RawDetourCrowdTick(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BareDetourCrowd bare(LevelMesh(), 1024);
    std::vector<bool> outward(static_cast<size_t>(count), true);
    for (int i = 0; i < count; ++i) {
        bare.Add(SpawnPoint(i));
        bare.Request(i, PatrolGoal(i, true));
    }
    for (int i = 0; i < 400; ++i) bare.crowd->update(kStep, nullptr);
    TimeTicks(state, count, [&] {
        bare.crowd->update(kStep, nullptr);
        for (int i = 0; i < count; ++i) {
            const Vec3 goal = PatrolGoal(i, outward[static_cast<size_t>(i)]);
            if (glm::distance2(bare.Position(i), goal) < 4.0f) {
                outward[static_cast<size_t>(i)] = !outward[static_cast<size_t>(i)];
                bare.Request(i, PatrolGoal(i, outward[static_cast<size_t>(i)]));
            }
        }
    });
}
BENCHMARK(BM_RawDetourCrowdTick)
    ->Arg(500)
    ->ArgName("agents")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

// Level 3 as the game loads it: content, scene and its navigation mesh, held for the benchmark.
class Level3 {
public:
    Level3() {
        if (!game_.LoadContent().Ok()) return;
        game_.world().LoadSceneNow("Level 3");
        const EnemyBase* camp = FindObjectOfType<EnemyBase>();
        const PlayerBase* keep = FindObjectOfType<PlayerBase>();
        if (camp == nullptr || keep == nullptr) return;
        camp_ = camp->transform().Position();
        keep_ = keep->transform().Position();
    }

    const NavMesh* Mesh() { return game_.Ok() ? game_.runtime().navigation().Mesh() : nullptr; }
    Vec3 camp() const { return camp_; }
    Vec3 keep() const { return keep_; }

private:
    bench::HeadlessGame game_;
    Vec3 camp_{0.0f};
    Vec3 keep_{0.0f};
};

// Where the siege's agent i starts: a block in front of the camp, 20 a row, half a metre and more apart.
Vec3 SiegeSpawn(Vec3 camp, int i) {
    return camp +
           Vec3(-9.5f + static_cast<float>(i % 20), 0.0f, -2.0f - 1.2f * static_cast<float>((i / 20) % 20));
}

// The game's siege on Level 3's mesh: every agent walks from the camp to the keep; one that comes within
// reach of the keep leaves and a new one joins at the camp, the way waves keep coming. Our crowd and a bare
// dtCrowd run the same agents, ticked alternately, so both see the same machine load; `ratio` is our median
// tick over Detour's. Arrivals and joins happen outside the timed updates, as the game's spawns do.
void CrowdVsDetour(benchmark::State& state) {
    // One iteration of the benchmark is enough ticks for a p99, so the level is loaded and warmed up once.
    constexpr int kMeasuredTicks = 1000;
    const int count = static_cast<int>(state.range(0));
    Level3 level;
    const NavMesh* mesh = level.Mesh();
    if (mesh == nullptr || !bench::AllocationCounterIsLive()) {
        state.SkipWithError(
            "Level 3 did not load with a navigation mesh, or the allocation counter is not live");
        return;
    }
    const Vec3 keep = level.keep();
    const auto arrived = [&](Vec3 p) { return glm::distance(Vec2(p.x, p.z), Vec2(keep.x, keep.z)) < 4.5f; };

    NavResult<NavCrowd> created = NavCrowd::Create(*mesh, {.maxAgents = count});
    NavCrowd& ours = *created.value;
    std::vector<NavAgentHandle> agents(static_cast<size_t>(count));
    int oursJoined = 0;
    const auto joinOurs = [&](size_t i) {
        agents[i] =
            ours.AddAgent(SiegeSpawn(level.camp(), oursJoined++), {.radius = mesh->settings().agentRadius});
        ours.SetDestination(agents[i], keep);
    };
    BareDetourCrowd bare(*mesh, count);
    int bareJoined = 0;
    const auto joinBare = [&](int i) {
        bare.Add(SiegeSpawn(level.camp(), bareJoined++));
        bare.Request(i, keep);
    };
    for (int i = 0; i < count; ++i) {
        joinOurs(static_cast<size_t>(i));
        joinBare(i);
    }
    int arrivals = 0;
    int bareArrivals = 0;
    // Quality, sampled every 10th measured tick outside the timing: pairs of agents closer than two radii
    // less 10% (overlapping), and the mean speed of the agents.
    struct Quality {
        double overlaps = 0.0;
        double speed = 0.0;
        int samples = 0;
        void Sample(const std::vector<Vec3>& at, const std::vector<float>& speeds, float radius) {
            const float apart = 2.0f * radius * 0.9f;
            for (size_t i = 0; i < at.size(); ++i)
                for (size_t j = i + 1; j < at.size(); ++j)
                    if (glm::distance2(Vec2(at[i].x, at[i].z), Vec2(at[j].x, at[j].z)) < apart * apart)
                        overlaps += 1.0;
            for (const float v : speeds) speed += static_cast<double>(v) / static_cast<double>(speeds.size());
            ++samples;
        }
    };
    Quality oursQuality;
    Quality bareQuality;
    std::vector<Vec3> positions(static_cast<size_t>(count));
    std::vector<float> speeds(static_cast<size_t>(count));
    const auto sampleQuality = [&] {
        const float radius = mesh->settings().agentRadius;
        for (size_t i = 0; i < agents.size(); ++i) {
            positions[i] = ours.Position(agents[i]);
            const Vec3 v = ours.Velocity(agents[i]);
            speeds[i] = glm::length(Vec2(v.x, v.z));
        }
        oursQuality.Sample(positions, speeds, radius);
        for (int i = 0; i < count; ++i) {
            positions[static_cast<size_t>(i)] = bare.Position(i);
            const float* v = bare.crowd->getAgent(i)->vel;
            speeds[static_cast<size_t>(i)] = glm::length(Vec2(v[0], v[2]));
        }
        bareQuality.Sample(positions, speeds, radius);
    };
    const auto replaceArrivals = [&] {
        for (int i = 0; i < count; ++i) {
            if (arrived(ours.Position(agents[static_cast<size_t>(i)]))) {
                ours.RemoveAgent(agents[static_cast<size_t>(i)]);
                joinOurs(static_cast<size_t>(i));
                ++arrivals;
            }
            if (arrived(bare.Position(i))) {
                bare.crowd->removeAgent(i);
                joinBare(i);
                ++bareArrivals;
            }
        }
    };
    // The first agents reach the keep after about 15 s; what is measured is the steady stream after that.
    for (int tick = 0; tick < 20 * 50; ++tick) {
        ours.Update(kStep);
        bare.crowd->update(kStep, nullptr);
        replaceArrivals();
    }
    std::vector<double> oursMs;
    std::vector<double> bareMs;
    oursMs.reserve(kMeasuredTicks);
    bareMs.reserve(kMeasuredTicks);
    uint64_t allocations = 0;
    arrivals = 0;
    bareArrivals = 0;
    const auto timed = [](auto&& update) {
        const auto start = std::chrono::steady_clock::now();
        update();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        for (int tick = 0; tick < kMeasuredTicks; ++tick) {
            const uint64_t before = bench::AllocationCount();
            oursMs.push_back(timed([&] { ours.Update(kStep); }));
            allocations += bench::AllocationCount() - before;
            bareMs.push_back(timed([&] { bare.crowd->update(kStep, nullptr); }));
            if (tick % 10 == 0) sampleQuality();
            replaceArrivals();
        }
    }
    const double oursMedian = bench::Percentile(oursMs, 0.5);
    const double bareMedian = bench::Percentile(bareMs, 0.5);
    state.counters["median_ms"] = oursMedian;
    state.counters["p99_ms"] = bench::Percentile(oursMs, 0.99);
    state.counters["detour_median_ms"] = bareMedian;
    state.counters["detour_p99_ms"] = bench::Percentile(bareMs, 0.99);
    state.counters["ratio"] = oursMedian / bareMedian;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(oursMs.size());
    state.counters["arrivals_per_s"] =
        arrivals / (static_cast<double>(oursMs.size()) * static_cast<double>(kStep));
    state.counters["detour_arrivals_per_s"] =
        bareArrivals / (static_cast<double>(bareMs.size()) * static_cast<double>(kStep));
    state.counters["polygons"] = mesh->polygonCount();
    state.counters["overlapping_pairs"] = oursQuality.overlaps / std::max(oursQuality.samples, 1);
    state.counters["detour_overlapping_pairs"] = bareQuality.overlaps / std::max(bareQuality.samples, 1);
    state.counters["mean_speed"] = oursQuality.speed / std::max(oursQuality.samples, 1);
    state.counters["detour_mean_speed"] = bareQuality.speed / std::max(bareQuality.samples, 1);
}
BENCHMARK(CrowdVsDetour)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
