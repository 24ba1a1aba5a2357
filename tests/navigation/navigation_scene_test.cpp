#include "navigation/navigation_scene.h"
#include "allocation_counter.h"
#include "engine/current_world.h"
#include "engine/world.h"
#include "platform/navigation.h"
#include "platform/scene.h"
#include "runtime/runtime.h"

#include <DetourNavMeshQuery.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sf::test {
namespace {

using ::testing::HasSubstr;

constexpr float kStep = 0.02f;

/// Walks to `target` and sets it again every physics tick, the way walking enemies do.
class Walker : public Component {
public:
    Vec3 target{0.0f};
    NavMeshAgent* agent = nullptr;
    // Relies on a NavMeshAgent on the same object; PhysicsTick uses the pointer without a check.
    void Start() override { agent = gameObject().GetComponent<NavMeshAgent>(); }
    void PhysicsTick(float) override { agent->SetDestination(target); }
};

float HorizontalDistance(Vec3 a, Vec3 b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

float CornersLength(std::span<const Vec3> corners) {
    float length = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
}

/// The length of the straight path a fresh Detour search finds on `mesh` from `from` to `to`.
float SearchedLength(const NavMesh& mesh, Vec3 from, Vec3 to) {
    dtNavMeshQuery query;
    query.init(&mesh.detour(), 2048);
    const dtQueryFilter filter;
    const float extents[3] = {2.0f, 4.0f, 2.0f};
    const float start[3] = {from.x, from.y, from.z};
    const float end[3] = {to.x, to.y, to.z};
    dtPolyRef startPolygon = 0;
    dtPolyRef endPolygon = 0;
    float startOnMesh[3];
    float endOnMesh[3];
    query.findNearestPoly(start, extents, &filter, &startPolygon, startOnMesh);
    query.findNearestPoly(end, extents, &filter, &endPolygon, endOnMesh);
    dtPolyRef path[256];
    int count = 0;
    query.findPath(startPolygon, endPolygon, startOnMesh, endOnMesh, &filter, path, &count, 256);
    float corners[256 * 3];
    int cornerCount = 0;
    query.findStraightPath(startOnMesh, endOnMesh, path, count, corners, nullptr, nullptr, &cornerCount, 256);
    float length = 0.0f;
    for (int i = 1; i < cornerCount; ++i)
        length += glm::distance(Vec3(corners[i * 3 - 3], corners[i * 3 - 2], corners[i * 3 - 1]),
                                Vec3(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]));
    return length;
}

/// A level of 20 m x 20 m ground (top at y = 0) with a wall across its middle (x in [-1, 1], z in [-6, 6]),
/// loaded as a scene; every frame runs exactly one physics step.
class NavigationSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        detail::CurrentWorld().Reset();
        detail::CurrentWorld().SetFrameSettings({.fixedStepSeconds = kStep});
    }
    void TearDown() override { detail::CurrentWorld().Reset(); }

    static GameObject& Ground(Transform* level) {
        GameObject& ground = CreateObject("Ground", level);
        ground.transform().SetPosition({0.0f, -0.1f, 0.0f});
        ground.AddComponent<NavMeshWalkableBox>().size = {20.0f, 0.2f, 20.0f};
        return ground;
    }
    static GameObject& Wall(Transform* level) {
        GameObject& wall = CreateObject("Wall", level);
        wall.transform().SetPosition({0.0f, 1.0f, 0.0f});
        wall.AddComponent<NavMeshObstacle>().size = {2.0f, 2.0f, 12.0f};
        return wall;
    }

    /// Loads a scene of the level plus whatever `extra` adds under the level root.
    void Load(const std::function<void(Transform& level)>& extra = {}) {
        detail::CurrentWorld().RegisterScene("Walk", [extra] {
            GameObject& level = CreateObject("Level");
            level.AddComponent<NavMeshSurface>();
            Ground(&level.transform());
            Wall(&level.transform());
            if (extra) extra(level.transform());
        });
        ASSERT_TRUE(detail::CurrentWorld().LoadSceneNow("Walk"));
    }

    static GameObject& AddWalker(Transform& level, Vec3 at, Vec3 target, float baseOffset = 0.0f) {
        GameObject& object = CreateObject("Walker", &level);
        object.transform().SetPosition(at);
        NavMeshAgent& agent = object.AddComponent<NavMeshAgent>();
        agent.baseOffset = baseOffset;
        object.AddComponent<Walker>().target = target;
        return object;
    }

    static void Frame() { detail::CurrentWorld().RunFrame(kStep); }

    static bool InsideWall(Vec3 p, float margin) {
        // Repeats half the sizes set in Wall(), so the two must change together.
        return std::abs(p.x) < 1.0f + margin && std::abs(p.z) < 6.0f + margin;
    }
    Runtime runtime;  // last, so it ends first, while what it points at still exists
};

TEST_F(NavigationSceneTest, AgentWalksAroundTheObstacleToItsDestinationFrameByFrame) {
    GameObject* walker = nullptr;
    const Vec3 target{5.0f, 1.0f, 0.0f};  // where the object's origin is to end up: 1 m above the ground
    Load([&](Transform& level) { walker = &AddWalker(level, {-5.0f, 1.0f, 0.0f}, target, 1.0f); });
    ASSERT_NE(detail::CurrentWorld().GetSubsystem<NavigationScene>().Mesh(), nullptr);
    EXPECT_TRUE(detail::CurrentWorld().GetSubsystem<NavigationScene>().BuildProblems().empty());
    NavMeshAgent& agent = *walker->GetComponent<NavMeshAgent>();
    ASSERT_TRUE(agent.IsOnNavMesh());

    float previousRemaining = 1e9f;
    int framesWithLongerPath = 0;
    int frame = 0;
    for (; frame < 600 && glm::distance(walker->transform().Position(), target) > 0.2f; ++frame) {
        Frame();
        const Vec3 at = walker->transform().Position();
        ASSERT_FALSE(InsideWall(at, 0.4f)) << "frame " << frame;
        EXPECT_NEAR(at.y, 1.0f + 0.03f, 0.03f) << "the origin rides baseOffset above the ground";
        if (agent.PathPending() || !agent.HasPath()) continue;
        EXPECT_EQ(agent.PathStatus(), NavMeshPathStatus::PathComplete);
        const std::span<const Vec3> corners = agent.PathCorners();
        ASSERT_FALSE(corners.empty());
        EXPECT_LT(glm::distance(corners.front(), at - Vec3(0.0f, 1.0f, 0.0f)), 0.05f) << "starts at the feet";
        const float remaining = CornersLength(corners);
        if (remaining > previousRemaining + 1e-3f) ++framesWithLongerPath;
        previousRemaining = remaining;
        const Vec3 v = agent.Velocity();
        if (glm::length(v) > 2.0f && frame > 100) {
            // Turned toward the walking direction (after the first seconds' turn toward the detour).
            EXPECT_GT(glm::dot(walker->transform().Forward(), glm::normalize(Vec3(v.x, 0.0f, v.z))), 0.7f)
                << "frame " << frame;
        }
    }
    EXPECT_LT(glm::distance(walker->transform().Position(), target), 0.2f) << "arrived within 12 s";
    EXPECT_GT(frame, 16.0f / 3.5f * 50.0f) << "went round the wall, not through it";
    EXPECT_LT(framesWithLongerPath, 5) << "the remaining path shrinks as the agent walks";
    EXPECT_TRUE(agent.HasPath());
    EXPECT_LT(CornersLength(agent.PathCorners()), 0.3f);
}

// Most walkers share one goal behind the wall, as enemies share the headquarters; a few cross their stream on
// their way to goals of their own.
TEST_F(NavigationSceneTest, ACrowdGoesRoundTheWallAndEachOtherAndReadsTheRemainingLengthOfAFreshSearch) {
    const Vec3 sharedGoal{6.0f, 0.0f, 0.0f};
    const Vec3 ownGoals[] = {
        {-6.0f, 0.0f, 3.0f}, {-6.0f, 0.0f, -3.0f}, {-3.0f, 0.0f, 8.0f}, {-3.0f, 0.0f, -8.0f}};
    std::vector<GameObject*> sharing;
    std::vector<GameObject*> own;
    Load([&](Transform& level) {
        for (int i = 0; i < 24; ++i) {
            const Vec3 at{-8.0f + 1.3f * static_cast<float>(i % 3), 0.0f,
                          -8.0f + 2.2f * static_cast<float>(i / 3)};
            sharing.push_back(&AddWalker(level, at, sharedGoal));
        }
        for (int i = 0; i < 4; ++i)
            own.push_back(&AddWalker(level, {7.0f, 0.0f, -6.0f + 4.0f * static_cast<float>(i)}, ownGoals[i]));
    });
    const NavMesh& mesh = *detail::CurrentWorld().GetSubsystem<NavigationScene>().Mesh();
    std::vector<GameObject*> everyone = sharing;
    everyone.insert(everyone.end(), own.begin(), own.end());
    int compared = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        Frame();
        for (const GameObject* walker : everyone)
            ASSERT_FALSE(InsideWall(walker->transform().Position(), 0.4f)) << "frame " << frame;
        if (frame % 20 != 0) continue;
        // What a turret reads (the length along the corners) against a search made for this agent alone:
        // never longer (the shared search may find a shorter way round than Detour's own), never shorter than
        // the straight line, and the same way round once the agent is on its way.
        for (const GameObject* walker : everyone) {
            const NavMeshAgent& agent = *walker->GetComponent<NavMeshAgent>();
            if (agent.PathPending() || !agent.HasPath()) continue;
            const Vec3 at = walker->transform().Position();
            const float remaining = CornersLength(agent.PathCorners());
            const float searched = SearchedLength(mesh, at, agent.Destination());
            EXPECT_LE(remaining, searched * 1.03f + 0.2f) << "frame " << frame;
            EXPECT_GE(remaining, HorizontalDistance(at, agent.Destination()) - 0.05f) << "frame " << frame;
            // The same way round once it is on its way: a corridor cut through to a corner in view may be
            // somewhat shorter than a fresh search, never by as much as the other way round would differ.
            if (frame >= 100) {
                EXPECT_GE(remaining, searched * 0.92f - 0.2f) << "frame " << frame;
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 500);
    for (size_t i = 0; i < sharing.size(); ++i) {
        EXPECT_LT(HorizontalDistance(sharing[i]->transform().Position(), sharedGoal), 4.0f) << "walker " << i;
    }
    for (size_t i = 0; i < own.size(); ++i)
        EXPECT_LT(HorizontalDistance(own[i]->transform().Position(), ownGoals[i]), 0.5f) << "walker " << i;
    float closest = 1e9f;
    for (size_t i = 0; i < everyone.size(); ++i) {
        for (size_t j = i + 1; j < everyone.size(); ++j) {
            closest = std::min(closest, HorizontalDistance(everyone[i]->transform().Position(),
                                                           everyone[j]->transform().Position()));
        }
    }
    EXPECT_GT(closest, 0.7f) << "bodies of radius 0.5 stay mostly apart";
}

TEST_F(NavigationSceneTest, SpawnedCopyWalksFromInsideAnObstacleAndPlansAfterTheNextStep) {
    Load();
    // An enemy template, spawned inside the wall like enemies leaving their base.
    GameObject& enemy = detail::CurrentWorld().CreateTemplate("Enemy");
    NavMeshAgent& templateAgent = enemy.AddComponent<NavMeshAgent>();
    templateAgent.speed = 5.0f;
    templateAgent.radius = 0.4f;
    GameObject& spawned = Instantiate(enemy, {0.5f, 0.0f, 0.0f}, kIdentity);
    NavMeshAgent& agent = *spawned.GetComponent<NavMeshAgent>();
    EXPECT_TRUE(agent.SetDestination({-6.0f, 0.0f, 8.0f}));
    EXPECT_FALSE(agent.HasPath()) << "nothing planned before the agent has joined";
    EXPECT_TRUE(agent.PathPending());
    EXPECT_FALSE(agent.IsOnNavMesh());

    Frame();
    ASSERT_TRUE(agent.IsOnNavMesh());
    EXPECT_NEAR(std::abs(spawned.transform().Position().x), 1.5f, 0.3f) << "placed on the rim of the hole";
    for (int i = 0; i < 10 && agent.PathPending(); ++i) Frame();
    EXPECT_TRUE(agent.HasPath());
    EXPECT_EQ(agent.PathStatus(), NavMeshPathStatus::PathComplete);
    for (int i = 0; i < 400; ++i) Frame();
    EXPECT_LT(glm::distance(spawned.transform().Position(), Vec3(-6.0f, 0.0f, 8.0f)), 0.3f);
}

TEST_F(NavigationSceneTest, SwitchingAnObstacleOffRebuildsTheMeshAndAgentsKeepTheirDestination) {
    GameObject* walker = nullptr;
    Load([&](Transform& level) { walker = &AddWalker(level, {-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}); });
    NavMeshAgent& agent = *walker->GetComponent<NavMeshAgent>();
    for (int i = 0; i < 5; ++i) Frame();
    ASSERT_GE(agent.PathCorners().size(), 3u);
    // A rebuild happens in the old mesh's place; the Detour mesh the agents walk is a new one.
    const dtNavMesh* before = &detail::CurrentWorld().GetSubsystem<NavigationScene>().Mesh()->detour();

    GameObject* wall = nullptr;
    for (Transform* child : walker->transform().Parent()->Children()) {
        if (child->gameObject().Name() == "Wall") wall = &child->gameObject();
    }
    ASSERT_NE(wall, nullptr);
    wall->SetActive(false);
    Frame();
    EXPECT_NE(&detail::CurrentWorld().GetSubsystem<NavigationScene>().Mesh()->detour(), before);
    for (int i = 0; i < 5 && agent.PathPending(); ++i) Frame();
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_EQ(agent.PathCorners().size(), 2u) << "nothing in the way any more";
    EXPECT_NEAR(agent.PathCorners().back().x, 5.0f, 0.05f);
}

TEST_F(NavigationSceneTest, BadDeclarationsAndAgentsAreReportedByObjectAndField) {
    GameObject* tooWide = nullptr;
    Load([&](Transform& level) {
        CreateObject("Flat", &level).AddComponent<NavMeshWalkableBox>().size = {4.0f, 0.0f, 4.0f};
        CreateObject("Second", &level).AddComponent<NavMeshSurface>();
        tooWide = &AddWalker(level, {-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f});
        tooWide->GetComponent<NavMeshAgent>()->radius = 0.8f;
    });
    const std::vector<std::string>& problems =
        detail::CurrentWorld().GetSubsystem<NavigationScene>().BuildProblems();
    EXPECT_THAT(problems, testing::Contains(HasSubstr("NavMeshWalkableBox on 'Level/Flat': size")));
    EXPECT_THAT(problems, testing::Contains(HasSubstr("NavMeshSurface on 'Level/Second'")));
    EXPECT_THAT(problems, testing::Contains(HasSubstr("NavMeshAgent on 'Level/Walker': radius")));
    ASSERT_NE(detail::CurrentWorld().GetSubsystem<NavigationScene>().Mesh(), nullptr)
        << "the good declarations still make a mesh";
    NavMeshAgent& agent = *tooWide->GetComponent<NavMeshAgent>();
    Frame();
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.HasPath());
    EXPECT_FALSE(agent.PathPending());
    EXPECT_EQ(agent.PathStatus(), NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(agent.PathCorners().empty());
    EXPECT_EQ(tooWide->transform().Position(), Vec3(-5.0f, 0.0f, 0.0f)) << "left where it was";

    // A surface with settings out of range makes no mesh at all, and says which field.
    detail::CurrentWorld().RegisterScene("Bad", [] {
        CreateObject("Level").AddComponent<NavMeshSurface>().agentHeight = -1.0f;
        Ground(nullptr);
    });
    ASSERT_TRUE(detail::CurrentWorld().LoadSceneNow("Bad"));
    EXPECT_EQ(detail::CurrentWorld().GetSubsystem<NavigationScene>().Mesh(), nullptr);
    EXPECT_THAT(detail::CurrentWorld().GetSubsystem<NavigationScene>().BuildProblems(),
                testing::Contains(HasSubstr("agentHeight")));
}

TEST_F(NavigationSceneTest, AgentSwitchedOffLeavesTheCrowdAndRejoinsWhereItsObjectIs) {
    GameObject* walker = nullptr;
    Load([&](Transform& level) { walker = &AddWalker(level, {-5.0f, 0.0f, 8.0f}, {5.0f, 0.0f, 8.0f}); });
    NavMeshAgent& agent = *walker->GetComponent<NavMeshAgent>();
    for (int i = 0; i < 20; ++i) Frame();
    walker->SetActive(false);
    Frame();
    EXPECT_FALSE(agent.IsOnNavMesh());
    walker->transform().SetPosition({-5.0f, 0.0f, -8.0f});
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(walker->transform().Position(), Vec3(-5.0f, 0.0f, -8.0f)) << "does not move while off";

    walker->SetActive(true);
    Frame();
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_NEAR(walker->transform().Position().z, -8.0f, 0.2f) << "joined where the object was put";
    for (int i = 0; i < 10 && agent.PathPending(); ++i) Frame();
    EXPECT_NEAR(agent.PathCorners().back().z, 8.0f, 0.05f) << "still heading for its destination";

    Destroy(*walker);
    Frame();
    EXPECT_EQ(detail::CurrentWorld().GetSubsystem<NavigationScene>().Mesh() != nullptr, true);
    detail::CurrentWorld().Reset();  // and nothing is left registered to trip over
}

TEST_F(NavigationSceneTest, SteadyStepAllocatesNothing) {
    Load([](Transform& level) {
        for (int i = 0; i < 40; ++i) {
            const float z = -9.0f + static_cast<float>(i % 10) * 2.0f;
            AddWalker(level, {i < 20 ? -7.0f : 7.0f, 0.0f, z}, {i < 20 ? 7.0f : -7.0f, 0.0f, -z});
        }
    });
    for (int i = 0; i < 30; ++i) Frame();  // starts, joins and first plans
    ASSERT_TRUE(bench::AllocationCounterIsLive());
    const uint64_t before = bench::AllocationCount();
    for (int i = 0; i < 100; ++i) detail::CurrentWorld().GetSubsystem<NavigationScene>().PhysicsStep(kStep);
    EXPECT_EQ(bench::AllocationCount() - before, 0u);
}

// A tower built or a gate opened rebuilds the mesh while the walkers are out: once a rebuild of the level
// has been done, doing it again (the geometry gathered, the tiles reached, the crowd restarted on the new
// mesh and every walker joined again) takes no memory of its own.
TEST_F(NavigationSceneTest, RebuildingAfterAChangeReachesTheHeapOnlyTheFirstTime) {
    GameObject* walker = nullptr;
    Load([&](Transform& level) {
        walker = &AddWalker(level, {-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f});
        for (int i = 0; i < 20; ++i)
            AddWalker(level, {-7.0f, 0.0f, -9.0f + static_cast<float>(i) * 0.9f}, {7.0f, 0.0f, 0.0f});
    });
    GameObject* wall = nullptr;
    for (Transform* child : walker->transform().Parent()->Children()) {
        if (child->gameObject().Name() == "Wall") wall = &child->gameObject();
    }
    ASSERT_NE(wall, nullptr);
    NavigationScene& navigation = detail::CurrentWorld().GetSubsystem<NavigationScene>();
    for (int i = 0; i < 30; ++i) Frame();
    const auto toggle = [&](bool active) {
        const dtNavMesh* last = &navigation.Mesh()->detour();
        wall->SetActive(active);
        navigation.PhysicsStep(kStep);
        ASSERT_NE(&navigation.Mesh()->detour(), last) << "the change rebuilt the mesh";
        for (int i = 0; i < 5; ++i) navigation.PhysicsStep(kStep);
    };
    toggle(false);
    toggle(true);
    ASSERT_TRUE(bench::AllocationCounterIsLive());
    const uint64_t before = bench::AllocationCount();
    toggle(false);
    toggle(true);
    EXPECT_EQ(bench::AllocationCount() - before, 0u);
    EXPECT_TRUE(navigation.BuildProblems().empty());
    EXPECT_TRUE(walker->GetComponent<NavMeshAgent>()->IsOnNavMesh());
}

}  // namespace
}  // namespace sf::test
