/*
 * Feeds geometry and settings to NavMesh::Build and checks either the error text or how the
 * resulting mesh connects. Bad input has to fail with a message that points to the cause, with
 * vertices and obstacles counted from zero. Connections are not read from the mesh itself: the
 * last test puts a crowd on it and looks whether the path to each platform is complete or partial.
 */
#include "nav_fixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace sf::test {
namespace {

using ::testing::HasSubstr;

TEST(NavMeshBuild, RejectsBadInputNamingTheCause) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        NavGeometry geometry;
        NavBuildSettings settings;
        const char* expected;
    };
    NavGeometry nanVertex;
    // An empty string means success: AddTriangles accepts the NaN vertex, and it is left to Build
    // to report it.
    ASSERT_EQ(nanVertex.AddTriangles({{0, 0, 0}, {0, 0, 1}, {nan, 0, 1}}, {0, 1, 2}), "");
    NavGeometry flatObstacle = FloorWithWall();
    // FloorWithWall already holds obstacle 0, so this one is reported as obstacle 1.
    flatObstacle.AddObstacle({.center = {3, 0, 3}, .halfExtents = {1, 0, 1}});
    NavGeometry coveredFloor = FloorWithWall();
    coveredFloor.AddObstacle({.center = {0, 0, 0}, .halfExtents = {12, 2, 12}});
    NavGeometry wall;  // vertical only: nothing to stand on
    ASSERT_EQ(wall.AddTriangles({{0, 0, 0}, {0, 3, 0}, {3, 0, 0}}, {0, 1, 2}), "");
    // The floor is 1000 m wide; at a cell size of 0.2 m that is 5000 cells along each side.
    NavGeometry huge;
    huge.AddGroundQuad(Vec3(0.0f), Vec2(500.0f, 500.0f));

    const Case cases[] = {
        {"no surfaces", NavGeometry{}, {}, "no walkable surfaces"},
        {"NaN radius", FloorWithWall(), {.agentRadius = nan}, "agentRadius"},
        {"zero height", FloorWithWall(), {.agentHeight = 0.0f}, "agentHeight"},
        {"vertical slope", FloorWithWall(), {.maxSlopeDegrees = 90.0f}, "maxSlopeDegrees"},
        {"infinite cell", FloorWithWall(), {.cellSize = std::numeric_limits<float>::infinity()}, "cellSize"},
        {"NaN vertex", nanVertex, {}, "vertex 2"},
        {"flat obstacle", flatObstacle, {}, "obstacle 1"},
        {"covered floor", coveredFloor, {}, "no walkable area"},
        {"only a wall", wall, {}, "no walkable area"},
        {"too large for a tile", huge, {.cellSize = 0.2f}, "raise cellSize"},
    };
    for (const Case& c : cases) {
        NavResult<NavMesh> built = NavMesh::Build(c.geometry, c.settings);
        EXPECT_FALSE(built) << c.name;
        EXPECT_THAT(built.error, HasSubstr(c.expected)) << c.name;
    }
}

TEST(NavMeshBuild, AddTrianglesRejectsIndicesOutsideItsVertices) {
    NavGeometry geometry;
    geometry.AddGroundQuad(Vec3(0.0f), Vec2(1.0f, 1.0f));
    // The quad already has 4 vertices, but indices count within the call's own three, so 3 is out
    // of range.
    EXPECT_THAT(geometry.AddTriangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 3}),
                HasSubstr("vertex 3 of 3"));
    EXPECT_THAT(geometry.AddTriangles({{0, 0, 0}, {1, 0, 0}}, {0, 1}), HasSubstr("three per triangle"));
    // A rejected call adds nothing, so the quad's vertices cannot be reached through a bad index.
    EXPECT_EQ(geometry.vertexCount(), 4u);
    EXPECT_EQ(geometry.triangleCount(), 2u);
}

TEST(NavMeshBuild, BoxTopsAreWalkableAndStepsWithinClimbConnect) {
    // A low platform (0.3 m, under the 0.4 m climb) and a high one (1.5 m) on a floor.
    NavGeometry geometry;
    geometry.AddGroundQuad(Vec3(0.0f), Vec2(10.0f, 10.0f));
    geometry.AddBox({-5.0f, 0.15f, 0.0f}, {2.0f, 0.15f, 2.0f});
    geometry.AddBox({5.0f, 0.75f, 0.0f}, {2.0f, 0.75f, 2.0f});
    auto mesh = BuildOrFail(geometry);
    ASSERT_TRUE(mesh);
    // The search reaches only 0.5 m up or down, so the target at y = 1.5 is looked up on the
    // platform's top and not on the floor 1.5 m below.
    auto crowd = CrowdOrFail(*mesh, {.searchHalfExtents = {0.5f, 0.5f, 0.5f}});
    const NavAgentHandle agent = crowd->AddAgent({0.0f, 0.0f, -7.0f}, {});
    ASSERT_TRUE(agent);

    ASSERT_TRUE(crowd->SetDestination(agent, {-5.0f, 0.3f, 0.0f}));
    StepUntilPlanned(*crowd, agent);
    EXPECT_EQ(crowd->PathStatus(agent), NavPathStatus::Complete);

    ASSERT_TRUE(crowd->SetDestination(agent, {5.0f, 1.5f, 0.0f}));
    StepUntilPlanned(*crowd, agent);
    EXPECT_EQ(crowd->PathStatus(agent), NavPathStatus::Partial) << "a 1.5 m ledge cannot be climbed";
}

}  // namespace
}  // namespace sf::test
