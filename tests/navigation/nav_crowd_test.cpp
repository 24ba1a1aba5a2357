#include "allocation_counter.h"
#include "nav_fixture.h"

#include <DetourAlloc.h>

#include <atomic>
#include <cstdlib>

namespace sf::test {
namespace {

class NavCrowdTest : public ::testing::Test {
protected:
    void SetUp() override {
        mesh_ = BuildOrFail(FloorWithWall());
        ASSERT_TRUE(mesh_);
        crowd_ = CrowdOrFail(*mesh_);
        ASSERT_TRUE(crowd_);
    }

    // Uses EXPECT because an ASSERT needs a function that returns void; after a reported failure
    // the caller gets the empty handle.
    NavAgentHandle Add(Vec3 at, NavAgentParams params = {}) {
        const NavAgentHandle agent = crowd_->AddAgent(at, params);
        EXPECT_TRUE(agent) << "no agent at " << at.x << ", " << at.z;
        return agent;
    }

    // True when the point lies within `margin` of the wall's footprint, seen from above.
    static bool InsideWall(Vec3 p, float margin) {
        const float outX = std::max(std::abs(p.x - kWall.center.x) - kWall.halfExtents.x, 0.0f);
        const float outZ = std::max(std::abs(p.z - kWall.center.z) - kWall.halfExtents.z, 0.0f);
        return outX * outX + outZ * outZ < margin * margin;
    }

    // Declared before crowd_ because members are destroyed in reverse order: the crowd, created
    // from a reference to this mesh, goes first.
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
};

TEST_F(NavCrowdTest, CornersLeadAroundTheWallAndKeepTheAgentRadiusFromIt) {
    const NavAgentHandle agent = Add({-5.0f, 0.0f, 0.0f});
    EXPECT_FALSE(crowd_->HasPath(agent)) << "no destination yet";
    ASSERT_TRUE(crowd_->SetDestination(agent, {5.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(crowd_->PathPending(agent));
    EXPECT_FALSE(crowd_->HasPath(agent)) << "nothing planned before the first update";
    // The helper gives up after 100 steps, so the next line checks that planning really ended and
    // not just the stepping.
    StepUntilPlanned(*crowd_, agent);
    ASSERT_FALSE(crowd_->PathPending(agent));
    EXPECT_TRUE(crowd_->HasPath(agent));
    EXPECT_EQ(crowd_->PathStatus(agent), NavPathStatus::Complete);

    std::vector<Vec3> corners = Corners(*crowd_, agent);
    ASSERT_GE(corners.size(), 3u) << "a straight line would cross the wall";
    EXPECT_LT(HorizontalDistance(corners.front(), crowd_->Position(agent)), 1e-3f);
    EXPECT_LT(HorizontalDistance(corners.back(), {5.0f, 0.0f, 0.0f}), 1e-2f);
    // Going round one end of the wall is at least 2 * sqrt(5^2 + 6.5^2) long; staying a radius clear of it
    // never means more than a few metres extra.
    const float length = PolylineLength(corners);
    // The bound works out at 2 * 8.2 = 16.4 m, while the direct line through the wall would be
    // only 10 m.
    EXPECT_GT(length, 16.0f);
    EXPECT_LT(length, 20.0f);
    const float radius = mesh_->settings().agentRadius;
    for (size_t i = 1; i < corners.size(); ++i) {
        for (float t = 0.0f; t <= 1.0f; t += 0.01f) {
            const Vec3 p = glm::mix(corners[i - 1], corners[i], t);
            ASSERT_FALSE(InsideWall(p, radius * 0.8f)) << "segment " << i << " cuts the wall at t = " << t;
        }
    }
    // The span offers two places while the path has three corners or more, so the count must be
    // cut to 2. The call overwrites the first two entries of `corners`, which are not read
    // afterwards.
    EXPECT_EQ(crowd_->PathCorners(agent, std::span<Vec3>(corners.data(), 2)), 2u) << "writes only what fits";
}

// The remaining length is measured once between updates: every read must still match the corners of now.
TEST_F(NavCrowdTest, RemainingLengthFollowsTheCornersThroughStepsStopsAndRemoval) {
    const NavAgentHandle agent = Add({-5.0f, 0.0f, 0.0f});
    EXPECT_EQ(crowd_->RemainingLength(agent), std::nullopt) << "no destination";
    ASSERT_TRUE(crowd_->SetDestination(agent, {5.0f, 0.0f, 0.0f}));
    StepUntilPlanned(*crowd_, agent);
    const float planned = crowd_->RemainingLength(agent).value_or(-1.0f);
    EXPECT_NEAR(planned, PolylineLength(Corners(*crowd_, agent)), 1e-4f);
    EXPECT_GT(planned, 16.0f) << "round the wall";

    for (int i = 0; i < 30; ++i) crowd_->Update(kStep);
    const float walked = crowd_->RemainingLength(agent).value_or(-1.0f);
    EXPECT_NEAR(walked, PolylineLength(Corners(*crowd_, agent)), 1e-4f);
    EXPECT_LT(walked, planned - 1.0f);

    crowd_->Stop(agent);
    EXPECT_EQ(crowd_->RemainingLength(agent), std::nullopt) << "read in the same tick as the stop";
    ASSERT_TRUE(crowd_->SetDestination(agent, {-5.0f, 0.0f, 8.0f}));
    StepUntilPlanned(*crowd_, agent);
    EXPECT_NEAR(crowd_->RemainingLength(agent).value_or(-1.0f), PolylineLength(Corners(*crowd_, agent)),
                1e-4f);

    crowd_->RemoveAgent(agent);
    EXPECT_FALSE(crowd_->Contains(agent));
    const NavAgentHandle reused = Add({-5.0f, 0.0f, 0.0f});
    ASSERT_EQ(reused.index, agent.index);
    EXPECT_EQ(crowd_->RemainingLength(reused), std::nullopt)
        << "a reused slot forgets the old agent's length";
}

TEST_F(NavCrowdTest, UnreachableAndOffMeshDestinationsGivePartialOrInvalidPaths) {
    NavGeometry islands;
    islands.AddGroundQuad({-6.0f, 0.0f, 0.0f}, Vec2(4.0f, 4.0f));
    islands.AddGroundQuad({6.0f, 0.0f, 0.0f}, Vec2(4.0f, 4.0f));
    auto islandMesh = BuildOrFail(islands);
    auto islandCrowd = CrowdOrFail(*islandMesh);
    const NavAgentHandle agent = islandCrowd->AddAgent({-6.0f, 0.0f, 0.0f}, {});
    ASSERT_TRUE(agent);

    ASSERT_TRUE(islandCrowd->SetDestination(agent, {6.0f, 0.0f, 0.0f}));
    StepUntilPlanned(*islandCrowd, agent);
    EXPECT_TRUE(islandCrowd->HasPath(agent));
    EXPECT_EQ(islandCrowd->PathStatus(agent), NavPathStatus::Partial);
    const std::vector<Vec3> toGap = Corners(*islandCrowd, agent);
    ASSERT_FALSE(toGap.empty());
    // The island ends at x = -2; the mesh keeps the agent radius from its edge, give or take a cell.
    EXPECT_NEAR(toGap.back().x, -2.0f - 0.5f - 0.1f, 0.25f)
        << "ends at the rim of the agent's own island nearest the target";

    // Inside the wall's hole: walked to the rim of the hole.
    const NavAgentHandle walker = Add({-5.0f, 0.0f, 0.0f});
    ASSERT_TRUE(crowd_->SetDestination(walker, {0.0f, 0.0f, 0.0f}));
    StepUntilPlanned(*crowd_, walker);
    EXPECT_EQ(crowd_->PathStatus(walker), NavPathStatus::Partial);
    EXPECT_TRUE(crowd_->HasPath(walker));
    const std::vector<Vec3> toRim = Corners(*crowd_, walker);
    ASSERT_FALSE(toRim.empty());
    EXPECT_NEAR(std::abs(toRim.back().x), 1.5f, 0.3f);

    // Nothing of the mesh within the search range: no path at all, and the agent halts.
    EXPECT_FALSE(crowd_->SetDestination(walker, {0.0f, 0.0f, 40.0f}));
    EXPECT_FALSE(crowd_->HasPath(walker));
    EXPECT_FALSE(crowd_->PathPending(walker));
    EXPECT_EQ(crowd_->PathStatus(walker), NavPathStatus::Invalid);
    EXPECT_TRUE(Corners(*crowd_, walker).empty());
}

TEST_F(NavCrowdTest, SettingTheSameDestinationAgainDoesNotReplan) {
    const NavAgentHandle agent = Add({-5.0f, 0.0f, 0.0f});
    const Vec3 target{5.0f, 0.0f, 2.0f};
    ASSERT_TRUE(crowd_->SetDestination(agent, target));
    StepUntilPlanned(*crowd_, agent);
    for (int i = 0; i < 10; ++i) crowd_->Update(kStep);
    const float lengthBefore = PolylineLength(Corners(*crowd_, agent));

    // An offset of 0.4 mm counts as the same destination. No update runs between the two
    // measurements, so the remaining length has to match.
    ASSERT_TRUE(crowd_->SetDestination(agent, target + Vec3(0.0f, 0.0f, 0.0004f)));
    EXPECT_FALSE(crowd_->PathPending(agent));
    EXPECT_TRUE(crowd_->HasPath(agent));
    EXPECT_NEAR(PolylineLength(Corners(*crowd_, agent)), lengthBefore, 1e-4f);

    // A different destination does plan; the old path still counts as a path meanwhile.
    ASSERT_TRUE(crowd_->SetDestination(agent, target + Vec3(0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(crowd_->PathPending(agent));
    EXPECT_TRUE(crowd_->HasPath(agent));
}

TEST_F(NavCrowdTest, ARemovedHandleReachesNothingEvenAfterItsSlotIsReused) {
    const NavAgentHandle first = Add({-5.0f, 0.0f, 0.0f});
    ASSERT_TRUE(crowd_->SetDestination(first, {5.0f, 0.0f, 0.0f}));
    crowd_->RemoveAgent(first);
    const NavAgentHandle second = Add({-6.0f, 0.0f, 3.0f});
    EXPECT_EQ(second.index, first.index) << "the crowd reuses the slot";
    EXPECT_NE(second, first);

    EXPECT_FALSE(crowd_->Contains(first));
    EXPECT_FALSE(crowd_->Contains(NavAgentHandle{}));
    crowd_->RemoveAgent(first);  // harmless, like every removal of what is gone
    // Any other call with it is the caller's bug: debug builds stop; release builds read the defaults and
    // change nothing.
#ifdef NDEBUG
    EXPECT_FALSE(crowd_->HasPath(first));
    EXPECT_FALSE(crowd_->PathPending(first));
    EXPECT_EQ(crowd_->PathStatus(first), NavPathStatus::Invalid);
    EXPECT_EQ(crowd_->Position(first), Vec3(0.0f));
    EXPECT_TRUE(Corners(*crowd_, first).empty());
    EXPECT_FALSE(crowd_->SetDestination(first, {5.0f, 0.0f, 0.0f}));
    crowd_->Stop(first);
#else
    EXPECT_DEATH(crowd_->SetDestination(first, {5.0f, 0.0f, 0.0f}), "names no agent");
    EXPECT_DEATH(crowd_->Stop(first), "names no agent");
    EXPECT_DEATH(static_cast<void>(crowd_->Position(first)), "names no agent");
    EXPECT_DEATH(static_cast<void>(crowd_->PathStatus(NavAgentHandle{})), "names no agent");
#endif
    EXPECT_TRUE(crowd_->Contains(second)) << "a stale handle reaches nothing";
    EXPECT_EQ(crowd_->agentCount(), 1);
    EXPECT_FALSE(crowd_->PathPending(second));
    EXPECT_NEAR(crowd_->Position(second).x, -6.0f, 1e-3f);
}

TEST_F(NavCrowdTest, AgentsCrossingPathsAllArriveWithoutOverlappingOrCuttingTheWall) {
    // Four agents swap sides around the wall, two of them head-on through the same gap.
    const Vec3 starts[] = {{-6, 0, 7}, {6, 0, 7}, {-6, 0, -8}, {6, 0, -8}};
    const Vec3 goals[] = {{6, 0, 8}, {-6, 0, 8}, {6, 0, -7}, {-6, 0, -7}};
    NavAgentHandle agents[4];
    const NavAgentParams params{.speed = 3.0f};
    for (int i = 0; i < 4; ++i) {
        agents[i] = Add(starts[i], params);
        ASSERT_TRUE(crowd_->SetDestination(agents[i], goals[i]));
    }
    const float radius = params.radius;
    float closest = 1e9f;
    float fastest = 0.0f;
    // 750 steps are 15 s, while a 12 m crossing at 3 m/s takes about 4 s, which leaves time for
    // giving way.
    for (int step = 0; step < 15 * 50; ++step) {
        crowd_->Update(kStep);
        for (int i = 0; i < 4; ++i) {
            const Vec3 p = crowd_->Position(agents[i]);
            ASSERT_FALSE(InsideWall(p, radius * 0.8f)) << "agent " << i << " at step " << step;
            fastest = std::max(fastest, glm::length(crowd_->Velocity(agents[i])));
            for (int j = i + 1; j < 4; ++j)
                closest = std::min(closest, glm::distance(p, crowd_->Position(agents[j])));
        }
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(HorizontalDistance(crowd_->Position(agents[i]), goals[i]), 0.3f) << "agent " << i;
        EXPECT_TRUE(crowd_->HasPath(agents[i])) << "arrival keeps the path";
        EXPECT_EQ(crowd_->PathStatus(agents[i]), NavPathStatus::Complete);
        EXPECT_LT(PolylineLength(Corners(*crowd_, agents[i])), 0.3f);
    }
    // Two bodies just touch at 2 radii, so this lets them overlap by up to half a radius for a
    // moment.
    EXPECT_GT(closest, 1.5f * radius) << "avoidance keeps bodies mostly apart";
    EXPECT_LE(fastest, params.speed * 1.01f);
}

TEST_F(NavCrowdTest, StopHaltsAndForgetsTheDestination) {
    const NavAgentHandle agent = Add({-5.0f, 0.0f, 8.0f});
    ASSERT_TRUE(crowd_->SetDestination(agent, {5.0f, 0.0f, 8.0f}));
    for (int i = 0; i < 50; ++i) crowd_->Update(kStep);
    ASSERT_GT(glm::length(crowd_->Velocity(agent)), 1.0f);
    crowd_->Stop(agent);
    const Vec3 stoppedAt = crowd_->Position(agent);
    for (int i = 0; i < 50; ++i) crowd_->Update(kStep);
    EXPECT_LT(glm::distance(crowd_->Position(agent), stoppedAt), 1e-3f);
    EXPECT_FALSE(crowd_->HasPath(agent));
    EXPECT_EQ(crowd_->PathStatus(agent), NavPathStatus::Invalid);
    // The old destination is forgotten, so asking for it again plans anew.
    ASSERT_TRUE(crowd_->SetDestination(agent, {5.0f, 0.0f, 8.0f}));
    EXPECT_TRUE(crowd_->PathPending(agent));
}

// A walking enemy that meets the player holds its ground by asking, every tick, to walk to where it stands.
TEST_F(NavCrowdTest, AnAgentSentWhereItStandsEveryTickComesToRestThere) {
    const NavAgentHandle agent = Add({-8.0f, 0.0f, 8.0f}, {.speed = 3.0f});
    ASSERT_TRUE(crowd_->SetDestination(agent, {8.0f, 0.0f, 8.0f}));
    for (int i = 0; i < 50; ++i) crowd_->Update(kStep);
    ASSERT_GT(glm::length(crowd_->Velocity(agent)), 2.5f);
    const Vec3 heldAt = crowd_->Position(agent);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(crowd_->SetDestination(agent, crowd_->Position(agent)));
        crowd_->Update(kStep);
        EXPECT_FALSE(crowd_->PathPending(agent)) << "tick " << i;
    }
    EXPECT_LT(glm::length(crowd_->Velocity(agent)), 0.05f);
    EXPECT_LT(HorizontalDistance(crowd_->Position(agent), heldAt), 1.0f)
        << "stopped within its braking distance";
    EXPECT_TRUE(crowd_->HasPath(agent));
    EXPECT_EQ(crowd_->PathStatus(agent), NavPathStatus::Complete);
    EXPECT_LT(PolylineLength(Corners(*crowd_, agent)), 0.05f);
}

TEST_F(NavCrowdTest, SpeedLimitsMovementAndZeroSpeedHolds) {
    const NavAgentHandle agent = Add({-8.0f, 0.0f, 8.0f}, {.speed = 2.0f, .acceleration = 100.0f});
    ASSERT_TRUE(crowd_->SetDestination(agent, {8.0f, 0.0f, 8.0f}));
    // Steps spent on planning are kept out of the measurement. At an acceleration of 100 the agent
    // reaches 2 m/s within one step, so 50 steps of 0.02 s cover about 2 m.
    StepUntilPlanned(*crowd_, agent);
    const Vec3 start = crowd_->Position(agent);
    for (int i = 0; i < 50; ++i) crowd_->Update(kStep);
    EXPECT_NEAR(glm::distance(crowd_->Position(agent), start), 2.0f, 0.15f);

    crowd_->SetSpeed(agent, -1.0f);
    EXPECT_EQ(crowd_->Speed(agent), 0.0f);
    for (int i = 0; i < 5; ++i) crowd_->Update(kStep);  // decelerates within a few steps at this acceleration
    const Vec3 held = crowd_->Position(agent);
    for (int i = 0; i < 50; ++i) crowd_->Update(kStep);
    EXPECT_LT(glm::distance(crowd_->Position(agent), held), 1e-3f);
}

TEST_F(NavCrowdTest, AddAgentRefusesBadParamsAndPointsFarFromTheMesh) {
    EXPECT_FALSE(crowd_->AddAgent({0.0f, 0.0f, 30.0f}, {}));
    EXPECT_FALSE(crowd_->AddAgent({0.0f, 0.0f, 0.0f}, {.radius = 2.0f})) << "wider than the mesh allows";
    EXPECT_FALSE(crowd_->AddAgent({0.0f, 0.0f, 0.0f}, {.speed = std::nanf("")}));
    // Inside the wall's hole: placed on its rim instead.
    const NavAgentHandle agent = Add({0.5f, 0.0f, 0.0f});
    EXPECT_NEAR(std::abs(crowd_->Position(agent).x), 1.5f, 0.3f);
    EXPECT_EQ(crowd_->agentCount(), 1);

    auto small = CrowdOrFail(*mesh_, {.maxAgents = 2});
    EXPECT_TRUE(small->AddAgent({-5, 0, 0}, {}));
    EXPECT_TRUE(small->AddAgent({-5, 0, 2}, {}));
    EXPECT_FALSE(small->AddAgent({-5, 0, 4}, {})) << "full";
    EXPECT_FALSE(NavCrowd::Create(*mesh_, {.maxAgents = 0}));
    EXPECT_FALSE(NavCrowd::Create(*mesh_, {.avoidanceEveryTicks = 0}));
    EXPECT_FALSE(NavCrowd::Create(*mesh_, {.cornersEveryTicks = 17}));
    EXPECT_TRUE(NavCrowd::Create(*mesh_, {.avoidanceEveryTicks = 1, .cornersEveryTicks = 16}));
}

TEST_F(NavCrowdTest, ACrowdGrowsAsAgentsJoinUpToItsLimit) {
    // Four times the heaviest battle's walkers need more than the first storage and the neighbour grid hold.
    constexpr int kLimit = 2000;
    auto crowd = CrowdOrFail(*mesh_, {.maxAgents = kLimit});
    std::vector<NavAgentHandle> agents;
    for (int i = 0; i < kLimit; ++i) {
        const Vec3 at{-9.0f + 0.4f * static_cast<float>(i % 45), 0.0f,
                      -9.0f + 0.4f * static_cast<float>(i / 45)};
        agents.push_back(crowd->AddAgent(at, {}));
        ASSERT_TRUE(agents.back()) << "agent " << i;
        crowd->SetDestination(agents.back(), {at.x < 0.0f ? 8.0f : -8.0f, 0.0f, at.z});
    }
    EXPECT_FALSE(crowd->AddAgent({-5.0f, 0.0f, 0.0f}, {})) << "full";
    EXPECT_EQ(crowd->agentCount(), kLimit);
    for (int i = 0; i < 5; ++i) crowd->Update(kStep);
    for (const NavAgentHandle agent : agents) {
        EXPECT_TRUE(crowd->HasPath(agent));
        const Vec3 p = crowd->Position(agent);
        EXPECT_LE(std::max(std::abs(p.x), std::abs(p.z)), 10.0f) << "on the floor";
    }
    crowd->RemoveAgent(agents[7]);
    EXPECT_TRUE(crowd->AddAgent({-5.0f, 0.0f, 0.0f}, {})) << "a freed place is taken again";
}

// Kept at namespace scope because Detour's hook is a plain function pointer and cannot carry state
// of its own.
std::atomic<uint64_t> g_detourAllocations{0};
void* CountingDetourAlloc(size_t size, dtAllocHint) {
    g_detourAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

TEST_F(NavCrowdTest, SteadyUpdateAllocatesNothing) {
    dtAllocSetCustom(CountingDetourAlloc, std::free);
    NavAgentHandle first;
    for (int i = 0; i < 40; ++i) {
        const float z = -9.0f + static_cast<float>(i % 10) * 2.0f;
        const NavAgentHandle agent = Add({i < 20 ? -7.0f : 7.0f, 0.0f, z});
        ASSERT_TRUE(crowd_->SetDestination(agent, {i < 20 ? 7.0f : -7.0f, 0.0f, -z}));
        if (i == 0) first = agent;
    }
    for (int i = 0; i < 20; ++i) crowd_->Update(kStep);  // plans settle
    std::vector<Vec3> corners(NavCrowd::kMaxPathCorners);
    ASSERT_TRUE(bench::AllocationCounterIsLive());
    const uint64_t before = bench::AllocationCount();
    const uint64_t detourBefore = g_detourAllocations.load();
    for (int i = 0; i < 200; ++i) {
        crowd_->Update(kStep);
        EXPECT_GT(crowd_->PathCorners(first, corners), 0u);
    }
    EXPECT_EQ(bench::AllocationCount() - before, 0u);
    EXPECT_EQ(g_detourAllocations.load() - detourBefore, 0u);
    // The Detour counter is live too: a new crowd allocates through it.
    EXPECT_TRUE(CrowdOrFail(*mesh_, {.maxAgents = 4}));
    EXPECT_GT(g_detourAllocations.load(), detourBefore);
    dtAllocSetCustom(nullptr, nullptr);
}

// A rebuilt mesh (here the wall taken away) takes over the crowd: its agents are gone, new ones walk the new
// mesh, and the crowd's memory serves again without reaching the heap.
TEST_F(NavCrowdTest, ARestartOnARebuiltMeshForgetsTheAgentsAndReusesTheMemory) {
    std::vector<NavAgentHandle> before;
    for (int i = 0; i < 30; ++i) {
        before.push_back(Add({-7.0f, 0.0f, -9.0f + 0.6f * static_cast<float>(i)}));
        ASSERT_TRUE(crowd_->SetDestination(before.back(), {7.0f, 0.0f, 0.0f}));
    }
    for (int i = 0; i < 20; ++i) crowd_->Update(kStep);
    NavGeometry open;
    open.AddGroundQuad(Vec3(0.0f), Vec2(10.0f, 10.0f));
    const std::unique_ptr<NavMesh> rebuilt = BuildOrFail(open);
    ASSERT_TRUE(rebuilt);

    std::vector<NavAgentHandle> after;
    after.reserve(before.size());
    dtAllocSetCustom(CountingDetourAlloc, std::free);
    ASSERT_TRUE(bench::AllocationCounterIsLive());
    const uint64_t allocations = bench::AllocationCount();
    const uint64_t detourAllocations = g_detourAllocations.load();
    crowd_->Restart(*rebuilt);
    mesh_.reset();  // the old mesh may go once the crowd has moved on
    EXPECT_EQ(crowd_->agentCount(), 0);
    for (const NavAgentHandle gone : before) EXPECT_FALSE(crowd_->Contains(gone));
    for (int i = 0; i < 30; ++i) {
        after.push_back(Add({-7.0f, 0.0f, -9.0f + 0.6f * static_cast<float>(i)}));
        ASSERT_TRUE(crowd_->SetDestination(after.back(), {7.0f, 0.0f, 0.0f}));
    }
    StepUntilPlanned(*crowd_, after.front());
    EXPECT_EQ(bench::AllocationCount() - allocations, 0u);
    EXPECT_EQ(g_detourAllocations.load() - detourAllocations, 0u);
    dtAllocSetCustom(nullptr, nullptr);
    EXPECT_EQ(Corners(*crowd_, after[15]).size(), 2u) << "straight across where the wall was";
}

// An open floor 32 m square. At the default cell size it is cut into 5 x 5 tiles of 6.4 m, the first starting
// at -16, so that tile corners stand in the open at x and z of -9.6, -3.2, 3.2 and 9.6, with nothing there to
// walk round; at cells of 1 m it is one tile.
std::unique_ptr<NavMesh> OpenFloor(float cellSize) {
    NavGeometry floor;
    floor.AddGroundQuad(Vec3(0.0f), Vec2(16.0f, 16.0f));
    return BuildOrFail(floor, {.cellSize = cellSize});
}

// Walkers heading across open ground walk straight to their goal: a way that turns at a tile corner would
// lead every walker of a stream over that one point.
TEST(NavCrowdTileCornerTest, AWalkerOnOpenGroundGoesStraightAcrossTileCorners) {
    const std::unique_ptr<NavMesh> mesh = OpenFloor(0.2f);
    ASSERT_TRUE(mesh);
    const std::unique_ptr<NavCrowd> crowd = CrowdOrFail(*mesh);
    struct Case {
        Vec3 from;
        Vec3 to;
    };
    const Case cases[] = {
        {{-13.0f, 0.0f, -12.0f}, {12.0f, 0.0f, 13.0f}},
        {{-12.5f, 0.0f, -4.0f}, {13.0f, 0.0f, 2.5f}},
        {{13.0f, 0.0f, -13.0f}, {-12.0f, 0.0f, 11.0f}},
        {{-2.0f, 0.0f, -13.5f}, {4.5f, 0.0f, 13.0f}},
    };
    for (const Case& c : cases) {
        const NavAgentHandle agent = crowd->AddAgent(c.from, {});
        ASSERT_TRUE(crowd->SetDestination(agent, c.to));
        StepUntilPlanned(*crowd, agent);
        for (int step = 0; step < 15 * 50 && HorizontalDistance(crowd->Position(agent), c.to) > 1.0f;
             ++step) {
            crowd->Update(kStep);
            const Vec3 at = crowd->Position(agent);
            const std::vector<Vec3> corners = Corners(*crowd, agent);
            ASSERT_EQ(corners.size(), 2u)
                << "from " << c.from.x << ", " << c.from.z << " at " << at.x << ", " << at.z
                << " the way turns at " << corners[1].x << ", " << corners[1].z;
        }
        EXPECT_LT(HorizontalDistance(crowd->Position(agent), c.to), 1.0f) << "arrived";
        crowd->RemoveAgent(agent);
    }
}

// A stream of 60 walkers, a block 6 wide, sharing one goal across the open floor, each leaving at the goal as
// enemies do at the keep. Returns the steps until the last one left.
int StreamSteps(const NavMesh& mesh, Vec3 goal) {
    const std::unique_ptr<NavCrowd> crowd = CrowdOrFail(mesh, {.maxAgents = 64});
    const NavAgentParams params{};
    std::vector<NavAgentHandle> walkers;
    for (int i = 0; i < 60; ++i) {
        walkers.push_back(crowd->AddAgent(
            {-15.0f + 1.1f * static_cast<float>(i % 6), 0.0f, -14.0f + 1.1f * static_cast<float>(i / 6)},
            params));
        EXPECT_TRUE(crowd->SetDestination(walkers.back(), goal));
    }
    int steps = 0;
    for (; steps < 40 * 50 && crowd->agentCount() > 0; ++steps) {
        crowd->Update(kStep);
        for (const NavAgentHandle walker : walkers)
            if (crowd->Contains(walker) && HorizontalDistance(crowd->Position(walker), goal) < 2.0f)
                crowd->RemoveAgent(walker);
    }
    return steps;
}

// Tiles must not slow a crowd down: a stream that crosses tile corners on its way arrives about as soon as on
// the same floor in one tile. (Walkers led over the corners bunched there and took a quarter longer.)
TEST(NavCrowdTileCornerTest, AStreamCrossingTileCornersIsAsQuickAsOnOneTile) {
    const std::unique_ptr<NavMesh> tiled = OpenFloor(0.2f);
    const std::unique_ptr<NavMesh> whole = OpenFloor(1.0f);
    ASSERT_TRUE(tiled && whole);
    ASSERT_EQ(tiled->tilesBuilt(), 25);
    ASSERT_EQ(whole->tilesBuilt(), 1);
    for (const Vec3 goal : {Vec3(13.0f, 0.0f, 2.5f), Vec3(12.0f, 0.0f, 12.5f), Vec3(13.0f, 0.0f, 6.0f)}) {
        const int onOneTile = StreamSteps(*whole, goal);
        ASSERT_LT(onOneTile, 40 * 50) << "the stream arrives on one tile";
        EXPECT_LE(StreamSteps(*tiled, goal), onOneTile * 11 / 10) << "goal " << goal.x << ", " << goal.z;
    }
}

}  // namespace
}  // namespace sf::test
