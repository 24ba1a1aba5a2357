/*
 * Checks the building of navigation meshes from plain geometry, with no scene involved. Bad input
 * must fail with a text that names its cause, box tops must join the floor only where the step is
 * within the climb, and a rebuild after a local change must equal a build from scratch. The tests
 * that walk the mesh go through a crowd made on it, while the rebuild test reads the Detour tiles
 * directly, since that shows which polygons came out and not just whether a path exists.
 */
#include "nav_fixture.h"

#include <gmock/gmock.h>

#include <DetourNavMesh.h>

#include <cmath>
#include <limits>
#include <map>
#include <span>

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
    // The NaN sits in the third vertex, index 2, and it is Build that has to report it as "vertex
    // 2".
    ASSERT_EQ(nanVertex.AddTriangles({{0, 0, 0}, {0, 0, 1}, {nan, 0, 1}}, {0, 1, 2}), "");
    // kWall is already obstacle 0, so the flat one added next is reported as "obstacle 1".
    NavGeometry flatObstacle = FloorWithWall();
    flatObstacle.AddObstacle({.center = {3, 0, 3}, .halfExtents = {1, 0, 1}});
    // Half extents of 12 reach past the floor's 10 on both axes. There are surfaces here, but the
    // obstacle leaves nothing of them, hence a different message from the empty geometry's.
    NavGeometry coveredFloor = FloorWithWall();
    coveredFloor.AddObstacle({.center = {0, 0, 0}, .halfExtents = {12, 2, 12}});
    NavGeometry wall;  // vertical only: nothing to stand on
    ASSERT_EQ(wall.AddTriangles({{0, 0, 0}, {0, 3, 0}, {3, 0, 0}}, {0, 1, 2}), "");
    // Half extents of 500 make a side of 1000 m, which is 5000 cells at the 0.2 m used below.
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
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the name tells
    // which row it was.
    for (const Case& c : cases) {
        NavResult<NavMesh> built = NavMesh::Build(c.geometry, c.settings);
        EXPECT_FALSE(built) << c.name;
        EXPECT_THAT(built.error, HasSubstr(c.expected)) << c.name;
    }
}

TEST(NavMeshBuild, AddTrianglesRejectsIndicesOutsideItsVertices) {
    NavGeometry geometry;
    geometry.AddGroundQuad(Vec3(0.0f), Vec2(1.0f, 1.0f));
    // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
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
    // Centre height plus half height gives the top: 0.15 + 0.15 = 0.3 here, and 0.75 + 0.75 = 1.5
    // for the next box.
    geometry.AddBox({-5.0f, 0.15f, 0.0f}, {2.0f, 0.15f, 2.0f});
    geometry.AddBox({5.0f, 0.75f, 0.0f}, {2.0f, 0.75f, 2.0f});
    auto mesh = BuildOrFail(geometry);
    ASSERT_TRUE(mesh);
    // The search box is kept small so that a goal on the high platform cannot snap to the floor:
    // from y = 1.5 it reaches down only to 1.0.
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

// The polygons of every tile, as (tile x, tile z) and the vertices, for comparing two meshes.
std::map<std::pair<int, int>, std::vector<float>> TileVertices(const NavMesh& mesh) {
    // Keyed by tile coordinates, because two equal meshes may hold their tiles in different slots.
    std::map<std::pair<int, int>, std::vector<float>> tiles;
    const dtNavMesh& detour = mesh.detour();
    for (int i = 0; i < detour.getMaxTiles(); ++i) {
        const dtMeshTile* tile = detour.getTile(i);
        // Detour hands out unused slots too; those have no header.
        if (tile == nullptr || tile->header == nullptr) continue;
        tiles[{tile->header->x, tile->header->y}].assign(tile->verts,
                                                         tile->verts + tile->header->vertCount * 3);
    }
    return tiles;
}

// A field three tiles a side. A change builds only the tiles it reaches, and the result is the mesh a build
// of the whole level makes; a change of settings or of the level's extent builds every tile.
TEST(NavMeshBuild, ARebuildBuildsOnlyTheTilesAChangeReachesAndMatchesAWholeBuild) {
    const float tile = static_cast<float>(NavMesh::kTileCells) * NavBuildSettings{}.cellSize;
    NavGeometry before;
    // Half a side of 1.5 tiles puts tile borders at -0.5 and 0.5 tiles, giving 3 x 3 = 9 tiles.
    before.AddGroundQuad(Vec3(0.0f), Vec2(1.5f * tile));
    const std::unique_ptr<NavMesh> first = BuildOrFail(before);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->tilesBuilt(), 9);

    struct Case {
        const char* name;
        NavObstacle added;
        NavBuildSettings settings;
        int tilesBuilt;
    };
    // The corner tile spans -1.5 to -0.5 tiles, so -tile is its middle and -0.5 * tile is the
    // corner where four meet. The last row repeats the first tower, so only the settings can
    // account for all 9.
    const Case cases[] = {
        {"a tower in the middle of a corner tile", {{-tile, 1.0f, -tile}, {1.0f, 1.0f, 1.0f}}, {}, 1},
        {"a gate on the corner of four tiles",
         {{-0.5f * tile, 1.0f, -0.5f * tile}, {0.2f, 1.0f, 0.2f}},
         {},
         4},
        {"other settings", {{-tile, 1.0f, -tile}, {1.0f, 1.0f, 1.0f}}, {.agentRadius = 0.4f}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavGeometry changed = before;
        changed.AddObstacle(c.added);
        const NavBounds covered{c.added.center - c.added.halfExtents, c.added.center + c.added.halfExtents};
        // Rebuild takes ownership of the mesh it is given, so each case hands it a fresh one and
        // `first` stays intact for the comparison below.
        NavResult<NavMesh> rebuilt =
            NavMesh::Rebuild(BuildOrFail(before), changed, c.settings, std::span(&covered, 1));
        ASSERT_TRUE(rebuilt) << rebuilt.error;
        EXPECT_EQ(rebuilt.value->tilesBuilt(), c.tilesBuilt);
        const std::unique_ptr<NavMesh> whole = BuildOrFail(changed, c.settings);
        EXPECT_EQ(TileVertices(*rebuilt.value), TileVertices(*whole));
        EXPECT_EQ(rebuilt.value->polygonCount(), whole->polygonCount());
        // Without this, a change that left no trace in either mesh would pass the comparisons
        // above.
        EXPECT_NE(TileVertices(*whole), TileVertices(*first)) << "the change shows in the mesh";
    }

    NavGeometry wider = before;
    wider.AddGroundQuad(Vec3(2.0f * tile, 0.0f, 0.0f), Vec2(0.5f * tile));
    // The bounds cover only the added strip, from 1.5 to 2.5 tiles in x, yet all 12 tiles of the
    // wider level must be built.
    const NavBounds added{Vec3(1.5f * tile, 0.0f, -0.5f * tile), Vec3(2.5f * tile, 0.0f, 0.5f * tile)};
    NavResult<NavMesh> grown = NavMesh::Rebuild(BuildOrFail(before), wider, {}, std::span(&added, 1));
    ASSERT_TRUE(grown) << grown.error;
    EXPECT_EQ(grown.value->tilesBuilt(), 4 * 3) << "the level is wider: every tile again";
}

}  // namespace
}  // namespace sf::test
