#pragma once
// A navigation mesh built from walkable surfaces and obstacles, for the agents the mesh was sized for. Built
// with Recast in square tiles, so that a change to the geometry builds again only the tiles it reaches;
// queried by Detour.
#include "navigation/nav_geometry.h"
#include "navigation/nav_result.h"
#include "platform/math.h"

#include <memory>
#include <span>
#include <vector>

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

/// A box in world space, axis-aligned: what a change to the geometry covers.
struct NavBounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
};

class NavMesh {
public:
    /// Tiles are this many cells a side (6.4 m at the default cell size).
    static constexpr int kTileCells = 32;

    /// Builds the mesh. Fails, naming the cause, on settings out of range, non-finite geometry, a degenerate
    /// obstacle, no walkable triangles, a level of more than 2048 cells a side at this cell size, or a mesh
    /// with no walkable area left (everything too steep, too small or covered by obstacles). Takes tens of
    /// milliseconds for a 100 m x 100 m level at the default cell size; run it at load, not per frame.
    static NavResult<NavMesh> Build(const NavGeometry& geometry, const NavBuildSettings& settings = {});
    /// The mesh Build would make from `geometry`, building only the tiles that the boxes of `changed` (the
    /// old and new places of what changed) reach and copying the others from `previous`: a tower or a gate
    /// costs a few tiles, a millisecond or two, not the level. Builds every tile when the settings or the
    /// extent of the geometry differ from `previous`'s. Fails as Build does. The mesh is made in `previous`'s
    /// place, so what it holds for building serves again; a failed rebuild leaves no mesh.
    static NavResult<NavMesh> Rebuild(std::unique_ptr<NavMesh> previous, const NavGeometry& geometry,
                                      const NavBuildSettings& settings, std::span<const NavBounds> changed);

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    const NavBuildSettings& settings() const { return settings_; }
    int polygonCount() const { return polygonCount_; }
    /// The box round every polygon.
    NavBounds bounds() const { return bounds_; }
    /// How many tiles the build that made this mesh ran Recast for (the others were copied).
    int tilesBuilt() const { return tilesBuilt_; }

    /// The Detour mesh, for the crowd that moves agents on it.
    dtNavMesh& detour() const { return *mesh_; }

private:
    NavMesh() = default;

    static NavResult<NavMesh> BuildTiles(std::unique_ptr<NavMesh> previous, const NavGeometry& geometry,
                                         const NavBuildSettings& settings,
                                         std::span<const NavBounds> changed);

    dtNavMesh* mesh_ = nullptr;
    // Which of the geometry's triangles are walkable, worked out once a build for all its tiles and kept
    // for the next build's memory.
    std::vector<unsigned char> areas_;
    NavBuildSettings settings_;
    float origin_[3] = {};  // the geometry's lower corner, where tile (0, 0) starts
    int tilesX_ = 0;
    int tilesZ_ = 0;
    NavBounds bounds_;
    int polygonCount_ = 0;
    int tilesBuilt_ = 0;
};

}  // namespace sf
