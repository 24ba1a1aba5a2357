// One agent's avoidance sampling, the crowd's sampler against Detour's obstacle avoidance query on the same
// agents: walkers in a stream toward a goal, each with six neighbours round it and, for some, the walls of a
// lane beside it. The two take turns over the same agents in every iteration, so both see the same load;
// `ratio` is ours over Detour's time.
#include "detour_avoidance_params.h"
#include "navigation/nav_crowd_avoidance.h"

#include <DetourObstacleAvoidance.h>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <random>
#include <vector>

namespace sf {
namespace {

using Point = std::array<float, 3>;

// Holds what both samplers are told about one walker: where it is, how it moves and how it wants
// to move. StreamOfAgents puts one Walker in each Agent as the agent itself and six more as its
// neighbours, with Walls for some. AvoidanceSampling then feeds the same Agents to each sampler in
// turn, adding up the two times separately.
struct Walker {
    Point position{};
    Point velocity{};
    Point desired{};
};

struct Wall {
    Point p{};
    Point q{};
};

struct Agent {
    Walker self;
    std::array<Walker, 6> neighbours{};
    std::vector<Wall> walls{};
};

std::vector<Agent> StreamOfAgents(int count) {
    // The fixed seed gives the same agents on every run with the same standard library, so results
    // can be compared between runs. Adding or reordering a draw changes all the agents after it.
    std::mt19937 random(500);
    std::uniform_real_distribution<float> around(-1.6f, 1.6f);
    std::uniform_real_distribution<float> sideways(-0.6f, 0.6f);
    std::uniform_real_distribution<float> forward(2.4f, 3.5f);
    // Braced initialisers are evaluated left to right, so the draws keep their order. The desired
    // velocity strays sideways by at most 0.3, giving a speed of about 3.41 at most, under the 3.5
    // limit used for sampling.
    const auto walker = [&](Point at) {
        return Walker{.position = at,
                      .velocity = {forward(random), 0.0f, sideways(random)},
                      .desired = {3.4f, 0.0f, sideways(random) * 0.5f}};
    };
    std::vector<Agent> agents;
    for (int i = 0; i < count; ++i) {
        Agent agent{.self = walker({0.0f, 0.0f, 0.0f})};
        for (Walker& neighbour : agent.neighbours) neighbour = walker({around(random), 0.0f, around(random)});
        // Agents 0, 4, 8 and so on get walls, 64 of 256. The walls run in opposite directions,
        // which puts the agent at the origin on the same side of both, 1.2 from one and 1.8 from
        // the other.
        if (i % 4 == 0) {
            agent.walls = {{.p = {-4.0f, 0.0f, 1.2f}, .q = {4.0f, 0.0f, 1.2f}},
                           {.p = {4.0f, 0.0f, -1.8f}, .q = {-4.0f, 0.0f, -1.8f}}};
        }
        agents.push_back(agent);
    }
    return agents;
}

void AvoidanceSampling(benchmark::State& state) {
    constexpr float kRadius = 0.5f;
    constexpr float kMaxSpeed = 3.5f;
    const NavAvoidanceParams params{};  // the crowd's: 5 divisions, 2 rings, 1 refinement
    const dtObstacleAvoidanceParams detourParams = bench::DetourAvoidanceParams(params);

    const std::vector<Agent> agents = StreamOfAgents(256);
    NavAvoidanceSampler ours(params);
    dtObstacleAvoidanceQuery* detour = dtAllocObstacleAvoidanceQuery();
    // Both samplers get the same limits on circles and segments, so neither works with more
    // obstacles than the other.
    detour->init(NavAvoidanceSampler::kMaxCircles, NavAvoidanceSampler::kMaxSegments);
    double oursSeconds = 0.0;
    double detourSeconds = 0.0;
    float chosen[3];
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (const Agent& a : agents) {
            ours.Begin(a.self.position.data(), kRadius, a.self.velocity.data(), a.self.desired.data());
            for (const Walker& n : a.neighbours)
                ours.AddCircle(n.position.data(), kRadius, n.velocity.data(), n.desired.data());
            for (const Wall& w : a.walls) ours.AddSegment(w.p.data(), w.q.data());
            ours.Sample(kMaxSpeed, chosen);
            benchmark::DoNotOptimize(chosen);
        }
        auto end = std::chrono::steady_clock::now();
        oursSeconds += std::chrono::duration<double>(end - start).count();
        // One clock reading ends our pass and starts Detour's, so no time between them goes
        // uncounted.
        start = end;
        for (const Agent& a : agents) {
            // Drops the previous agent's circles and segments; otherwise they would pile up from
            // agent to agent and Detour would do more work than ours.
            detour->reset();
            for (const Walker& n : a.neighbours)
                detour->addCircle(n.position.data(), kRadius, n.velocity.data(), n.desired.data());
            for (const Wall& w : a.walls) detour->addSegment(w.p.data(), w.q.data());
            detour->sampleVelocityAdaptive(a.self.position.data(), kRadius, kMaxSpeed, a.self.velocity.data(),
                                           a.self.desired.data(), chosen, &detourParams, nullptr);
            benchmark::DoNotOptimize(chosen);
        }
        detourSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    dtFreeObstacleAvoidanceQuery(detour);
    // 2000 iterations of 256 agents make 512,000 samplings, so 0.256 s in total comes to 500 ns
    // per agent.
    const double samplings = static_cast<double>(state.iterations()) * static_cast<double>(agents.size());
    state.counters["ours_ns_per_agent"] = oursSeconds * 1e9 / samplings;
    state.counters["detour_ns_per_agent"] = detourSeconds * 1e9 / samplings;
    // Below 1 means ours took less time.
    state.counters["ratio"] = oursSeconds / detourSeconds;
}
// The time the library itself reports covers both passes over all 256 agents; the counters hold
// the separate figures.
BENCHMARK(AvoidanceSampling)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace sf
