#pragma once
// A small level for navigation tests: a 20 m x 20 m floor centred on the origin with a wall across its middle
// (x in [-1, 1], z in [-6, 6]) that agents must walk around.
#include "navigation/nav_crowd.h"
#include "navigation/nav_mesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace sf::test {

inline const NavObstacle kWall{.center = {0.0f, 1.0f, 0.0f}, .halfExtents = {1.0f, 1.0f, 6.0f}};
constexpr float kStep = 1.0f / 50.0f;

inline NavGeometry FloorWithWall() {
    NavGeometry geometry;
    geometry.AddGroundQuad(Vec3(0.0f), Vec2(10.0f, 10.0f));
    geometry.AddObstacle(kWall);
    return geometry;
}

inline std::unique_ptr<NavMesh> BuildOrFail(const NavGeometry& geometry,
                                            const NavBuildSettings& settings = {}) {
    NavResult<NavMesh> built = NavMesh::Build(geometry, settings);
    EXPECT_TRUE(built) << built.error;
    return std::move(built.value);
}

inline std::unique_ptr<NavCrowd> CrowdOrFail(const NavMesh& mesh, const NavCrowdSettings& settings = {}) {
    NavResult<NavCrowd> created = NavCrowd::Create(mesh, settings);
    EXPECT_TRUE(created) << created.error;
    return std::move(created.value);
}

/// Steps until no path of `agent` is pending any more, at most `maxSteps` times; returns the steps taken.
inline int StepUntilPlanned(NavCrowd& crowd, NavAgentHandle agent, int maxSteps = 100) {
    int steps = 0;
    while (crowd.PathPending(agent) && steps < maxSteps) {
        crowd.Update(kStep);
        ++steps;
    }
    return steps;
}

inline std::vector<Vec3> Corners(const NavCrowd& crowd, NavAgentHandle agent) {
    std::vector<Vec3> corners(NavCrowd::kMaxPathCorners);
    corners.resize(crowd.PathCorners(agent, corners));
    return corners;
}

inline float PolylineLength(const std::vector<Vec3>& points) {
    float length = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) length += glm::distance(points[i - 1], points[i]);
    return length;
}

inline float HorizontalDistance(Vec3 a, Vec3 b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

}  // namespace sf::test
