/*
 * Puts the same agent, neighbours and walls through NavAvoidanceSampler and through Detour's own
 * query, and compares what each returns. A Situation is plain data that Ours and
 * DetourQuery::Sample each turn into a Choice, and Near then judges the two velocities. One test
 * crosses a fixed table with several sampling patterns, and another draws thousands of random
 * situations from a seeded generator. The remaining test looks at our sampler alone and checks
 * that its answers make sense as steering. Our sampler is built afresh for each situation, while
 * one Detour query serves a whole test and so must be reset between situations.
 */
#include "navigation/nav_crowd_avoidance.h"
#include "detour_avoidance_params.h"

#include <DetourObstacleAvoidance.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

// Our sampler must choose what Detour's adaptive sampler chooses, given the same agent, neighbours and walls:
// the crowd walks as it did on Detour's. Both score each candidate with the same arithmetic, so the chosen
// velocities agree to within float rounding (kTolerance, in metres per second); only where two candidates
// score the same to within rounding may the two pick different ones.

namespace sf::test {
namespace {

constexpr float kTolerance = 1e-5f;

using V3 = std::array<float, 3>;

// A neighbour. The defaults describe one that stands still and wants to stay, so a table entry
// giving only a position is a standing body of radius 0.5.
struct Circle {
    V3 position{};
    float radius = 0.5f;
    V3 velocity{};
    V3 desired{};
};

struct Segment {
    V3 p{};
    V3 q{};
};

// The agent defaults to the origin, at rest and with no wish to move, so positions in the table
// read as offsets from it. Designated initialisers must follow declaration order, so reordering
// these fields breaks the entries below.
struct Situation {
    std::string name{};
    V3 position{};
    float radius = 0.5f;
    V3 velocity{};
    V3 desired{};
    float maxSpeed = 3.5f;
    std::vector<Circle> circles{};
    std::vector<Segment> segments{};
};

// The number of candidates scored is kept beside the velocity because two different searches can
// still end on the same velocity.
struct Choice {
    V3 velocity{};
    int scored = 0;
};

// The agent goes in with Begin, before any obstacle; Detour's query takes it only when sampling.
Choice Ours(const Situation& s, const NavAvoidanceParams& params) {
    NavAvoidanceSampler sampler(params);
    sampler.Begin(s.position.data(), s.radius, s.velocity.data(), s.desired.data());
    // Obstacles are added in the same order here as in DetourQuery::Sample, because a sum of
    // floats can change with the order of its terms.
    for (const Circle& c : s.circles)
        sampler.AddCircle(c.position.data(), c.radius, c.velocity.data(), c.desired.data());
    for (const Segment& w : s.segments) sampler.AddSegment(w.p.data(), w.q.data());
    Choice choice;
    choice.scored = sampler.Sample(s.maxSpeed, choice.velocity.data());
    return choice;
}

// Owns the Detour query from construction to destruction.
struct DetourQuery {
    DetourQuery() : query(dtAllocObstacleAvoidanceQuery()) {
        // The capacities are our sampler's own limits, since Detour silently drops obstacles
        // beyond those given here and would then be solving a smaller problem.
        query->init(NavAvoidanceSampler::kMaxCircles, NavAvoidanceSampler::kMaxSegments);
    }
    ~DetourQuery() { dtFreeObstacleAvoidanceQuery(query); }
    // A copy would free the same query twice.
    DetourQuery(const DetourQuery&) = delete;
    DetourQuery& operator=(const DetourQuery&) = delete;

    Choice Sample(const Situation& s, const NavAvoidanceParams& params) {
        // Without this the previous situation's circles and segments would still count. The memory
        // from init is kept.
        query->reset();
        for (const Circle& c : s.circles)
            query->addCircle(c.position.data(), c.radius, c.velocity.data(), c.desired.data());
        for (const Segment& w : s.segments) query->addSegment(w.p.data(), w.q.data());
        // Both samplers get their settings from the same params, so a difference in the result
        // comes from the sampling or from this conversion.
        const dtObstacleAvoidanceParams detourParams = bench::DetourAvoidanceParams(params);
        Choice choice;
        choice.scored =
            query->sampleVelocityAdaptive(s.position.data(), s.radius, s.maxSpeed, s.velocity.data(),
                                          s.desired.data(), choice.velocity.data(), &detourParams, nullptr);
        return choice;
    }

    dtObstacleAvoidanceQuery* query;
};

// Compares each axis on its own. A NaN on either side makes its comparison false, so it counts as
// a mismatch.
bool Near(const V3& a, const V3& b) {
    return std::abs(a[0] - b[0]) <= kTolerance && std::abs(a[1] - b[1]) <= kTolerance &&
           std::abs(a[2] - b[2]) <= kTolerance;
}

std::string Describe(const V3& v) {
    return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ")";
}

// The names are also keys: SituationsSteerAsAPersonWould looks some of them up, so rename them in
// both places. Distances are chosen against the radii: the overlapping neighbour at (0.6, 0.1) is
// about 0.61 away, less than the two radii's sum of 1.0.
std::vector<Situation> Situations() {
    // Full speed at the default maxSpeed. The head-on pair thus closes at 7 m/s, and its 1 m gap
    // between bodies lasts about 0.14 s.
    const V3 east{3.5f, 0.0f, 0.0f};
    const V3 west{-3.5f, 0.0f, 0.0f};
    return {
        {.name = "alone in the open", .velocity = east, .desired = east},
        {.name = "starting from rest", .desired = {2.0f, 0.0f, 2.0f}},
        {.name = "head-on pair",
         .velocity = east,
         .desired = east,
         .circles = {{.position = {2.0f, 0.0f, 0.0f}, .velocity = west, .desired = west}}},
        {.name = "head-on pair slightly off line",
         .velocity = east,
         .desired = east,
         .circles = {{.position = {1.6f, 0.0f, 0.15f}, .velocity = west, .desired = west}}},
        {.name = "crossing at right angles",
         .velocity = east,
         .desired = east,
         .circles = {{.position = {1.5f, 0.0f, -1.5f},
                      .velocity = {0.0f, 0.0f, 3.5f},
                      .desired = {0.0f, 0.0f, 3.5f}}}},
        {.name = "overlapping a neighbour",
         .velocity = {1.0f, 0.0f, 0.0f},
         .desired = east,
         .circles = {{.position = {0.6f, 0.0f, 0.1f}, .velocity = {0.5f, 0.0f, 0.0f}, .desired = east}}},
        {.name = "neighbour on a step above",
         .velocity = east,
         .desired = east,
         .circles = {{.position = {1.2f, 0.35f, 0.4f}, .velocity = west, .desired = west}}},
        {.name = "in a stream: six neighbours round",
         .velocity = {3.0f, 0.0f, 0.4f},
         .desired = east,
         .circles = {{.position = {1.1f, 0.0f, 0.0f}, .velocity = {2.8f, 0.0f, 0.0f}, .desired = east},
                     {.position = {-1.0f, 0.0f, 0.2f}, .velocity = {3.4f, 0.0f, 0.0f}, .desired = east},
                     {.position = {0.1f, 0.0f, 1.05f}, .velocity = {3.0f, 0.0f, -0.3f}, .desired = east},
                     {.position = {0.2f, 0.0f, -1.0f}, .velocity = {3.1f, 0.0f, 0.2f}, .desired = east},
                     {.position = {1.3f, 0.0f, 1.2f}, .velocity = {2.0f, 0.0f, 0.0f}, .desired = east},
                     {.position = {0.9f, 0.0f, -0.8f}, .radius = 0.4f, .velocity = {0.0f, 0.0f, 0.0f}}}},
        {.name = "a jam at the goal: neighbours standing",
         .velocity = {0.5f, 0.0f, 0.0f},
         .desired = {1.2f, 0.0f, 0.0f},
         .circles = {{.position = {1.0f, 0.0f, 0.0f}},
                     {.position = {0.8f, 0.0f, 0.9f}},
                     {.position = {0.8f, 0.0f, -0.9f}},
                     {.position = {0.0f, 0.0f, 1.0f}}}},
        {.name = "no wish to move, a neighbour coming",
         .circles = {{.position = {1.5f, 0.0f, 0.0f}, .velocity = west, .desired = west}}},
        {.name = "wall ahead",
         .velocity = east,
         .desired = east,
         .segments = {{.p = {1.5f, 0.0f, 3.0f}, .q = {1.5f, 0.0f, -3.0f}}}},
        {.name = "touching a wall beside",
         .velocity = east,
         .desired = {3.0f, 0.0f, 1.5f},
         .segments = {{.p = {5.0f, 0.0f, 0.005f}, .q = {-5.0f, 0.0f, 0.005f}}}},
        {.name = "in a corridor with a neighbour ahead",
         .velocity = east,
         .desired = east,
         .circles = {{.position = {1.8f, 0.0f, 0.1f}, .velocity = {1.0f, 0.0f, 0.0f}, .desired = east}},
         .segments = {{.p = {5.0f, 0.0f, 1.0f}, .q = {-5.0f, 0.0f, 1.0f}},
                      {.p = {-5.0f, 0.0f, -1.0f}, .q = {5.0f, 0.0f, -1.0f}},
                      {.p = {4.0f, 0.0f, -1.0f}, .q = {4.0f, 0.0f, 1.0f}}}},
        {.name = "slow agent, wall at an angle",
         .velocity = {0.5f, 0.0f, 0.5f},
         .desired = {1.0f, 0.0f, 1.0f},
         .maxSpeed = 1.5f,
         .segments = {{.p = {0.0f, 0.0f, 2.0f}, .q = {2.0f, 0.0f, 0.0f}}}},
    };
}

// A pattern added here joins both comparisons with Detour, and shifts which pattern each random
// situation gets.
std::vector<NavAvoidanceParams> Patterns() {
    return {
        NavAvoidanceParams{},                                        // what the crowd uses
        NavAvoidanceParams{.divisions = 7, .rings = 2, .depth = 5},  // Detour's own crowd defaults
        NavAvoidanceParams{.velocityBias = 0.3f, .divisions = 9, .rings = 3, .depth = 2},
        NavAvoidanceParams{.divisions = 1, .rings = 4, .depth = 1},
        // Not an even number of divisions: Detour then samples a place in its pattern it never wrote.
    };
}

TEST(NavAvoidanceSamplerTest, ChoosesDetoursVelocityInEachSituation) {
    DetourQuery detour;
    for (const NavAvoidanceParams& params : Patterns()) {
        for (const Situation& s : Situations()) {
            // The same expectations serve every pairing of pattern and situation, so a failure has
            // to say which one it belongs to.
            SCOPED_TRACE(s.name + ", " + std::to_string(params.divisions) + " x " +
                         std::to_string(params.rings) + " x " + std::to_string(params.depth));
            const Choice ours = Ours(s, params);
            const Choice theirs = detour.Sample(s, params);
            EXPECT_EQ(ours.scored, theirs.scored);
            EXPECT_TRUE(Near(ours.velocity, theirs.velocity))
                << "ours " << Describe(ours.velocity) << ", Detour's " << Describe(theirs.velocity);
        }
    }
}

TEST(NavAvoidanceSamplerTest, SituationsSteerAsAPersonWould) {
    // Guards the table above against situations in which any sampler would go straight on.
    const std::vector<Situation> situations = Situations();
    // An unknown name must be reported here, because the zero velocity returned for it would pass
    // the "wall ahead" check below.
    const auto chosen = [&](const std::string& name) {
        for (const Situation& s : situations)
            if (s.name == name) return Ours(s, {}).velocity;
        ADD_FAILURE() << "no situation " << name;
        return V3{};
    };
    const V3 alone = chosen("alone in the open");
    EXPECT_NEAR(alone[0], 3.5f, 1e-4f) << "nothing in the way: the desired velocity";
    EXPECT_NEAR(alone[2], 0.0f, 1e-4f);
    // Either side will do. The desired velocity has no z part, so any sideways speed comes from
    // avoidance.
    EXPECT_GT(std::abs(chosen("head-on pair")[2]), 0.5f) << "steps aside";
    // At the full 3.5 m/s, an x speed below 3.0 means turning by more than about 31 degrees.
    EXPECT_LT(chosen("wall ahead")[0], 3.0f) << "slows or turns before the wall";
}

TEST(NavAvoidanceSamplerTest, AgreesWithDetourOverRandomSituations) {
    // The fixed seed repeats the same situations on every run with one standard library; the
    // distributions may draw differently on another.
    std::mt19937 random(20270102);
    std::uniform_real_distribution<float> place(-3.0f, 3.0f);
    // Drawn per axis, so a velocity can be as long as about 4.95, beyond the default maxSpeed of
    // 3.5.
    std::uniform_real_distribution<float> speed(-3.5f, 3.5f);
    std::uniform_real_distribution<float> radius(0.3f, 0.6f);
    // Both bounds are included, so an empty neighbourhood and a full one can both come up.
    std::uniform_int_distribution<int> circles(0, NavAvoidanceSampler::kMaxCircles);
    std::uniform_int_distribution<int> segments(0, 4);
    DetourQuery detour;
    int different = 0;
    std::string differences;
    constexpr int kSituations = 3000;
    for (int n = 0; n < kSituations; ++n) {
        // Braced initialisers are evaluated left to right, which fixes the order of the draws.
        // Adding or moving a draw changes the situations that follow.
        Situation s{.radius = radius(random),
                    .velocity = {speed(random), 0.0f, speed(random)},
                    .desired = {speed(random), 0.0f, speed(random)}};
        for (int i = circles(random); i > 0; --i) {
            s.circles.push_back({.position = {place(random), 0.0f, place(random)},
                                 .radius = radius(random),
                                 .velocity = {speed(random), 0.0f, speed(random)},
                                 .desired = {speed(random), 0.0f, speed(random)}});
        }
        for (int i = segments(random); i > 0; --i) {
            s.segments.push_back(
                {.p = {place(random), 0.0f, place(random)}, .q = {place(random), 0.0f, place(random)}});
        }
        // Patterns take turns: with four of them, situation 6 gets the one at index 2, and each
        // gets 750 of the 3000.
        const NavAvoidanceParams params = Patterns()[static_cast<size_t>(n) % Patterns().size()];
        const Choice ours = Ours(s, params);
        const Choice theirs = detour.Sample(s, params);
        // Rounding excuses no difference in the count, so the first one ends the test, while
        // differing velocities are gathered and judged at the end.
        ASSERT_EQ(ours.scored, theirs.scored) << "situation " << n;
        if (Near(ours.velocity, theirs.velocity)) continue;
        // Where Detour's library is built to fuse multiplies and adds, two candidates that score the same to
        // within rounding may be picked differently; anything more often is a fault.
        ++different;
        differences += "\nsituation " + std::to_string(n) + ": ours " + Describe(ours.velocity) +
                       ", Detour's " + Describe(theirs.velocity);
    }
    // Integer division allows 3 differences in 3000.
    EXPECT_LE(different, kSituations / 1000) << differences;
}

}  // namespace
}  // namespace sf::test
