#pragma once
// A navigation mesh built once (at level load) from walkable surfaces and obstacles, for the agents the
// mesh was sized for. Built with Recast as a single tile; queried by Detour.
#include "navigation/nav_geometry.h"
#include "navigation/nav_result.h"
#include "platform/math.h"

class dtNavMesh;

namespace sf {

/// The agent the mesh is carved for and the resolution it is sampled at. Lengths in metres.
struct NavBuildSettings {
    float agentRadius = 0.5f;       ///< the mesh keeps this far from walls and obstacles; >= 0
    float agentHeight = 2.0f;       ///< clearance needed under overhangs; > 0
    float maxClimb = 0.4f;          ///< highest step an agent walks up; >= 0
    float maxSlopeDegrees = 45.0f;  ///< steepest walkable slope; in [0, 90)
    float cellSize = 0.2f;          ///< horizontal sampling step; > 0. Finer is slower to build
    float cellHeight = 0.05f;    ///< vertical sampling step; > 0. Agents stand up to this high above ground
    float minIslandArea = 1.0f;  ///< walkable patches smaller than this (square metres) are dropped; >= 0
};

class NavMesh {
public:
    /// Builds the mesh. Fails, naming the cause, on settings out of range, non-finite geometry, a degenerate
    /// obstacle, no walkable triangles, a level too large for one tile at this cell size, or a mesh with no
    /// walkable area left (everything too steep, too small or covered by obstacles). Takes tens of
    /// milliseconds for a 100 m x 100 m level at the default cell size; run it at load, not per frame.
    static NavResult<NavMesh> Build(const NavGeometry& geometry, const NavBuildSettings& settings = {});

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    const NavBuildSettings& settings() const { return settings_; }
    int polygonCount() const { return polygonCount_; }

    /// The Detour mesh, for the crowd that moves agents on it.
    dtNavMesh& detour() const { return *mesh_; }

private:
    NavMesh() = default;

    dtNavMesh* mesh_ = nullptr;
    NavBuildSettings settings_;
    int polygonCount_ = 0;
};

}  // namespace sf
