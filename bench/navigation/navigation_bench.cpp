// Navigation costs on a 100 m x 100 m level: building its mesh, and one crowd tick with hundreds of agents,
// through our crowd and through a bare dtCrowd set up the same way; and the game's siege of a keep on Level
// 3's mesh and on the heavy battle's, our crowd as shipped and at equal work against the bare dtCrowd in the
// same run.
#include "allocation_counter.h"
#include "combat/enemy_base.h"
#include "combat/player_base.h"
#include "headless_game.h"
#include "heavy_battle.h"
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
#include <string>
#include <utility>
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

// Where a stream of walkers starts: a block 20 agents wide and 20 rows deep, its front row centred on
// `front`, the rows behind it toward -z.
struct SpawnBlock {
    Vec3 front{0.0f};
    float across = 1.0f;  // metres between neighbours in a row
    float behind = 1.2f;  // metres between rows

    Vec3 At(int i) const {
        return front + Vec3(across * (static_cast<float>(i % 20) - 9.5f), 0.0f,
                            -behind * static_cast<float>((i / 20) % 20));
    }
};

// A scene loaded as the game loads it, held for the benchmark with its navigation mesh, and the stream of
// walkers that besieges its keep: they start in a block and walk to the keep.
class Siege {
public:
    enum class Scene { Level3, HeavyBattle };

    explicit Siege(Scene scene) {
        if (!game_.LoadContent().Ok()) return;
        World& world = game_.world();
        if (scene == Scene::Level3) {
            world.LoadSceneNow("Level 3");
        } else {
            // One lane of the heavy battle: its field, keep and towers make the mesh; its own grunts stand
            // aside, since only the mesh is used.
            world.RegisterScene("Heavy battle", [this] {
                bench::BuildHeavyBattleField(0.0f, bench::kHeavyBattleLaneWidth);
                bench::BuildHeavyBattleLane(game_, 0.0f);
            });
            world.LoadSceneNow("Heavy battle");
        }
        const PlayerBase* keep = FindObjectOfType<PlayerBase>();
        if (keep == nullptr) return;
        keep_ = keep->transform().Position();
        if (scene == Scene::Level3) {
            // In front of the camp, as its waves come out.
            const EnemyBase* camp = FindObjectOfType<EnemyBase>();
            if (camp == nullptr) return;
            block_ = {.front = camp->transform().Position() + Vec3(0.0f, 0.0f, -2.0f)};
            warmUpTicks_ = 20 * 50;
        } else {
            // At the far end of the lane, 130 m from the keep, where its last grunts stand.
            block_ = {.front = {0.0f, 0.0f, 128.0f}, .across = 1.5f};
            warmUpTicks_ = 45 * 50;
        }
        mesh_ = game_.runtime().navigation().Mesh();
    }

    /// None when the scene did not load with a navigation mesh, a keep and a camp.
    const NavMesh* Mesh() const { return mesh_; }
    Vec3 keep() const { return keep_; }
    Vec3 Spawn(int i) const { return block_.At(i); }
    bool Arrived(Vec3 p) const { return glm::distance(Vec2(p.x, p.z), Vec2(keep_.x, keep_.z)) < 4.5f; }
    /// Ticks until the first walkers have reached the keep and the stream is steady.
    int warmUpTicks() const { return warmUpTicks_; }

private:
    bench::HeadlessGame game_;
    const NavMesh* mesh_ = nullptr;
    Vec3 keep_{0.0f};
    SpawnBlock block_;
    int warmUpTicks_ = 0;
};

// Our crowd, with the schedule it is made with, behind the calls the siege makes.
class OurWalkers {
public:
    OurWalkers(const NavMesh& mesh, int count, const NavCrowdSettings& schedule)
        : crowd_(std::move(NavCrowd::Create(mesh, MaxAgents(schedule, count)).value)),
          radius_(mesh.settings().agentRadius),
          agents_(static_cast<size_t>(count)) {}

    void Join(int i, Vec3 at, Vec3 goal) {
        agents_[static_cast<size_t>(i)] = crowd_->AddAgent(at, {.radius = radius_});
        crowd_->SetDestination(agents_[static_cast<size_t>(i)], goal);
    }
    void Leave(int i) { crowd_->RemoveAgent(agents_[static_cast<size_t>(i)]); }
    Vec3 Position(int i) const { return crowd_->Position(agents_[static_cast<size_t>(i)]); }
    Vec3 Velocity(int i) const { return crowd_->Velocity(agents_[static_cast<size_t>(i)]); }
    void Tick() { crowd_->Update(kStep); }

private:
    static NavCrowdSettings MaxAgents(NavCrowdSettings settings, int count) {
        settings.maxAgents = count;
        return settings;
    }

    std::unique_ptr<NavCrowd> crowd_;
    float radius_;
    std::vector<NavAgentHandle> agents_;
};

class DetourWalkers {
public:
    DetourWalkers(const NavMesh& mesh, int count) : bare_(mesh, count) {}

    void Join(int i, Vec3 at, Vec3 goal) {
        bare_.Add(at);
        bare_.Request(i, goal);
    }
    void Leave(int i) { bare_.crowd->removeAgent(i); }
    Vec3 Position(int i) const { return bare_.Position(i); }
    Vec3 Velocity(int i) const { return ToVec3(bare_.crowd->getAgent(i)->vel); }
    void Tick() { bare_.crowd->update(kStep, nullptr); }

private:
    static Vec3 ToVec3(const float* v) { return {v[0], v[1], v[2]}; }
    BareDetourCrowd bare_;
};

// One crowd's part in the siege: its walkers, its timed ticks, its arrivals and its quality, sampled outside
// the timing: pairs of agents closer than two radii less 10% (overlapping), and the mean horizontal speed.
template <class Walkers>
class SiegeRun {
public:
    template <class... Args>
    SiegeRun(const Siege& siege, int count, Args&&... args)
        : siege_(siege), count_(count), walkers_(*siege.Mesh(), count, std::forward<Args>(args)...) {
        for (int i = 0; i < count; ++i) walkers_.Join(i, siege_.Spawn(joined_++), siege_.keep());
        ticksMs_.reserve(4096);
        positions_.resize(static_cast<size_t>(count));
    }

    /// A tick outside the measurement: the walkers move, and those at the keep start again at the block.
    void WarmUp() {
        walkers_.Tick();
        ReplaceArrivals();
    }
    /// A measured tick, the allocations in it counted.
    void Measure() {
        const uint64_t before = bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        walkers_.Tick();
        ticksMs_.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        allocations_ += bench::AllocationCount() - before;
        arrivals_ += ReplaceArrivals();
    }
    void SampleQuality() {
        const float apart = 2.0f * siege_.Mesh()->settings().agentRadius * 0.9f;
        for (int i = 0; i < count_; ++i) {
            const Vec3 p = walkers_.Position(i);
            positions_[static_cast<size_t>(i)] = Vec2(p.x, p.z);
            const Vec3 v = walkers_.Velocity(i);
            speed_ += static_cast<double>(glm::length(Vec2(v.x, v.z))) / count_;
        }
        for (size_t i = 0; i < positions_.size(); ++i)
            for (size_t j = i + 1; j < positions_.size(); ++j)
                overlaps_ += glm::distance2(positions_[i], positions_[j]) < apart * apart ? 1.0 : 0.0;
        ++samples_;
    }

    double MedianMs() { return bench::Percentile(ticksMs_, 0.5); }
    /// Writes the counters, each name after `prefix`.
    void Report(benchmark::State& state, const std::string& prefix) {
        const double measuredSeconds = static_cast<double>(ticksMs_.size()) * static_cast<double>(kStep);
        state.counters[prefix + "median_ms"] = MedianMs();
        state.counters[prefix + "p99_ms"] = bench::Percentile(ticksMs_, 0.99);
        state.counters[prefix + "allocs_per_tick"] =
            static_cast<double>(allocations_) / static_cast<double>(ticksMs_.size());
        state.counters[prefix + "arrivals_per_s"] = arrivals_ / measuredSeconds;
        state.counters[prefix + "overlapping_pairs"] = overlaps_ / std::max(samples_, 1);
        state.counters[prefix + "mean_speed"] = speed_ / std::max(samples_, 1);
    }

private:
    int ReplaceArrivals() {
        int arrived = 0;
        for (int i = 0; i < count_; ++i) {
            if (!siege_.Arrived(walkers_.Position(i))) continue;
            walkers_.Leave(i);
            walkers_.Join(i, siege_.Spawn(joined_++), siege_.keep());
            ++arrived;
        }
        return arrived;
    }

    const Siege& siege_;
    int count_;
    Walkers walkers_;
    int joined_ = 0;
    std::vector<double> ticksMs_;
    uint64_t allocations_ = 0;
    int arrivals_ = 0;
    std::vector<Vec2> positions_;
    double overlaps_ = 0.0;
    double speed_ = 0.0;
    int samples_ = 0;
};

// The game's siege of a keep, on Level 3's mesh (/0) and on the heavy battle's (/1): every agent walks from
// its block to the keep; one that comes within reach of the keep leaves and a new one joins at the block, the
// way waves keep coming. Three crowds run the same agents, their ticks taking turns so that all see the same
// machine load: ours as the game ships it (avoidance every other tick, corners every fourth), ours with every
// part run for every agent every tick (the same work as Detour's), and the bare dtCrowd. `ratio` is our
// shipped median tick over Detour's, `equal_work_ratio` the equal-work one's. Arrivals and joins happen
// outside the timed updates, as the game's spawns do.
void CrowdVsDetour(benchmark::State& state) {
    constexpr int kMeasuredTicks = 1000;
    const auto scene = static_cast<Siege::Scene>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    const Siege siege(scene);
    if (siege.Mesh() == nullptr || !bench::AllocationCounterIsLive()) {
        state.SkipWithError(
            "the scene did not load with a navigation mesh, a keep and a camp, or the "
            "allocation counter is not live");
        return;
    }
    SiegeRun<OurWalkers> shipped(siege, count, NavCrowdSettings{});
    SiegeRun<OurWalkers> equalWork(siege, count,
                                   NavCrowdSettings{.avoidanceEveryTicks = 1, .cornersEveryTicks = 1});
    SiegeRun<DetourWalkers> detour(siege, count);
    for (int tick = 0; tick < siege.warmUpTicks(); ++tick) {
        shipped.WarmUp();
        equalWork.WarmUp();
        detour.WarmUp();
    }
    // One iteration is enough ticks for a p99; the scene is loaded and warmed up once.
    for (auto _ : state) {
        for (int tick = 0; tick < kMeasuredTicks; ++tick) {
            shipped.Measure();
            equalWork.Measure();
            detour.Measure();
            if (tick % 10 != 0) continue;
            shipped.SampleQuality();
            equalWork.SampleQuality();
            detour.SampleQuality();
        }
    }
    state.counters["ratio"] = shipped.MedianMs() / detour.MedianMs();
    state.counters["equal_work_ratio"] = equalWork.MedianMs() / detour.MedianMs();
    state.counters["polygons"] = siege.Mesh()->polygonCount();
    shipped.Report(state, "");
    equalWork.Report(state, "equal_work_");
    detour.Report(state, "detour_");
}
BENCHMARK(CrowdVsDetour)
    ->ArgsProduct({{static_cast<int>(Siege::Scene::Level3), static_cast<int>(Siege::Scene::HeavyBattle)},
                   {500}})
    ->ArgNames({"battle", "agents"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
