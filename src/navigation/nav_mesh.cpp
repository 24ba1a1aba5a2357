/*
 * Builds a Detour navigation mesh from triangles and obstacles, one square tile at a time, and on
 * a rebuild renews only the tiles a change can reach. Build and Rebuild both run BuildTiles, which
 * checks its input, fixes one grid for the whole level and asks BuildTile for fresh tiles or
 * CopyTile for unchanged ones. BuildTile runs the Recast steps in a fixed order, each reading what
 * earlier ones left. The tiles collect in a separate dtNavMesh that replaces the old one only once
 * all are in. The first error ends the build and travels back as text.
 */
#include "navigation/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

namespace sf {
namespace {

// The largest level, in cells a side: 32 x 32 tiles, whose numbers take 10 of a polygon reference's bits,
// leaving 12 for the polygons of a tile and 10 for the salt Detour needs.
constexpr int kMaxGridCells = 2048;
// 1 << 12 allows 4096 polygons in a tile. BuildTile rejects a tile with more, and BuildTiles gives
// Detour the same limit, so both must use this constant.
constexpr int kPolygonBits = 12;
// Small regions merge into their neighbours below this many cells (Recast's customary value).
constexpr int kMergeRegionCells = 20 * 20;
constexpr unsigned short kWalkableFlag = 1;
// Outline edges longer than this (metres) are split, so long walls do not make thin slivers of polygons.
constexpr float kMaxEdgeLengthMetres = 12.0f;
// How far (in cells) a simplified outline may stray from the raw one: Recast's recommended 1.1 to 1.5; at
// 1.3 corners of walls stay where the level has them.
constexpr float kMaxSimplificationErrorCells = 1.3f;
// Detour's own limit for one polygon's corners.
constexpr int kMaxVerticesPerPolygon = 6;
// The height detail is sampled every so many cells and may be off by one cell height: the levels are flat
// enough that finer detail would cost build time and buy nothing an agent feels.
constexpr float kDetailSampleSpacingCells = 6.0f;

// Keeps Recast's first error message, so a failed step can say why.
class BuildContext final : public rcContext {
public:
    // Logging has to stay on for doLog to be called at all; the timers are not read here and are
    // turned off.
    BuildContext() : rcContext(true) { enableTimer(false); }
    const std::string& firstError() const { return firstError_; }

private:
    void doLog(const rcLogCategory category, const char* message, const int length) override {
        // Warnings and progress messages are passed over. The length comes from Recast, so the
        // copy does not look for a terminator.
        if (category == RC_LOG_ERROR && firstError_.empty())
            firstError_.assign(message, static_cast<size_t>(length));
    }
    std::string firstError_;
};

struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Returns the first broken rule as text, or an empty string. BuildTiles divides by cellSize and
// cellHeight, so it may do that only after this check has passed.
std::string CheckSettings(const NavBuildSettings& s) {
    struct Rule {
        std::string_view name;
        float value;
        bool ok;
        std::string_view expected;
    };
    const Rule rules[] = {
        {"agentRadius", s.agentRadius, s.agentRadius >= 0.0f, ">= 0"},
        {"agentHeight", s.agentHeight, s.agentHeight > 0.0f, "> 0"},
        {"maxClimb", s.maxClimb, s.maxClimb >= 0.0f, ">= 0"},
        {"maxSlopeDegrees", s.maxSlopeDegrees, s.maxSlopeDegrees >= 0.0f && s.maxSlopeDegrees < 90.0f,
         "in [0, 90)"},
        {"cellSize", s.cellSize, s.cellSize > 0.0f, "> 0"},
        {"cellHeight", s.cellHeight, s.cellHeight > 0.0f, "> 0"},
        {"minIslandArea", s.minIslandArea, s.minIslandArea >= 0.0f, ">= 0"},
    };
    for (const Rule& rule : rules) {
        // Comparisons with NaN are false, so `ok` already rejects it; infinity needs its own test.
        if (!rule.ok || !std::isfinite(rule.value)) {
            return "navigation settings: " + std::string(rule.name) + " is " + std::to_string(rule.value) +
                   ", expected " + std::string(rule.expected);
        }
    }
    return {};
}

std::string CheckGeometry(const NavGeometry& geometry) {
    if (geometry.triangleCount() == 0) return "navigation geometry: no walkable surfaces were given";
    const auto& c = geometry.vertexCoordinates();
    for (size_t i = 0; i < geometry.vertexCount(); ++i) {
        if (!Finite(Vec3(c[i * 3], c[i * 3 + 1], c[i * 3 + 2]))) {
            return "navigation geometry: vertex " + std::to_string(i) + " is not a finite point";
        }
    }
    const auto& obstacles = geometry.obstacles();
    for (size_t i = 0; i < obstacles.size(); ++i) {
        const NavObstacle& o = obstacles[i];
        const bool positive = o.halfExtents.x > 0.0f && o.halfExtents.y > 0.0f && o.halfExtents.z > 0.0f;
        if (!Finite(o.center) || !Finite(o.halfExtents) || !std::isfinite(o.yawDegrees) || !positive) {
            return "navigation obstacle " + std::to_string(i) +
                   ": expected a finite centre and yaw and half extents above 0";
        }
    }
    return {};
}

// The obstacle's footprint as four corners (x, y, z) and the height band it clears.
void MarkObstacle(rcContext& context, const NavObstacle& o, float climb, rcCompactHeightfield& field) {
    const float yaw = glm::radians(o.yawDegrees);
    // The half axes after turning about y. At 90 degrees, half extents of 2 along x and 1 along z
    // give right = (0, 0, -2) and forward = (1, 0, 0).
    const Vec3 right(std::cos(yaw) * o.halfExtents.x, 0.0f, -std::sin(yaw) * o.halfExtents.x);
    const Vec3 forward(std::sin(yaw) * o.halfExtents.z, 0.0f, std::cos(yaw) * o.halfExtents.z);
    const Vec3 corners[4] = {o.center - right - forward, o.center + right - forward,
                             o.center + right + forward, o.center - right + forward};
    float footprint[12];
    for (int i = 0; i < 4; ++i) {
        footprint[i * 3] = corners[i].x;
        footprint[i * 3 + 1] = corners[i].y;
        footprint[i * 3 + 2] = corners[i].z;
    }
    // Only x and z of the corners matter to Recast, which takes the height band separately. A box
    // centred at y = 1 with half height 1 and a climb of 0.4 clears from -0.4 to 2, so ground
    // slightly below the box is cut too.
    rcMarkConvexPolyArea(&context, footprint, 4, o.center.y - o.halfExtents.y - climb,
                         o.center.y + o.halfExtents.y, RC_NULL_AREA, field);
}

NavResult<NavMesh> Fail(std::string error) { return NavResult<NavMesh>{nullptr, std::move(error)}; }

bool SameSettings(const NavBuildSettings& a, const NavBuildSettings& b) {
    return a.agentRadius == b.agentRadius && a.agentHeight == b.agentHeight && a.maxClimb == b.maxClimb &&
           a.maxSlopeDegrees == b.maxSlopeDegrees && a.cellSize == b.cellSize &&
           a.cellHeight == b.cellHeight && a.minIslandArea == b.minIslandArea;
}

// A tile's Detour data, or none when nothing in it is walkable; `error` says why a step failed.
struct TileData {
    // A plain pointer from Detour's allocator: whoever holds the TileData must hand it to a
    // dtNavMesh or release it with dtFree.
    unsigned char* data = nullptr;
    int size = 0;
    int polygons = 0;
    std::string error;
};

// Recast over one tile and a border of cells round it wide enough that what lies beyond the tile still
// erodes, partitions and outlines the tile as a build of the whole level would.
TileData BuildTile(const NavGeometry& geometry, std::span<const unsigned char> areas,
                   const NavBuildSettings& settings, const rcConfig& level, int tx, int tz) {
    const float* vertices = geometry.vertexCoordinates().data();
    const int vertexCount = static_cast<int>(geometry.vertexCount());
    const int* triangles = geometry.triangleIndices().data();
    const int triangleCount = static_cast<int>(geometry.triangleCount());
    const auto fail = [](std::string_view step, const BuildContext& context) {
        std::string error = "navigation mesh: " + std::string(step) + " failed";
        if (!context.firstError().empty()) error += " (" + context.firstError() + ")";
        return TileData{.error = std::move(error)};
    };

    rcConfig config = level;
    // Tile 1 of tiles 16 m wide with a 1 m border covers 15 m to 33 m from the level's minimum.
    // The height range stays the level's, so heights are counted from the same base in all tiles.
    const float tileMetres = static_cast<float>(config.tileSize) * config.cs;
    const float borderMetres = static_cast<float>(config.borderSize) * config.cs;
    config.bmin[0] = level.bmin[0] + static_cast<float>(tx) * tileMetres - borderMetres;
    config.bmin[2] = level.bmin[2] + static_cast<float>(tz) * tileMetres - borderMetres;
    config.bmax[0] = level.bmin[0] + static_cast<float>(tx + 1) * tileMetres + borderMetres;
    config.bmax[2] = level.bmin[2] + static_cast<float>(tz + 1) * tileMetres + borderMetres;
    config.width = config.tileSize + config.borderSize * 2;
    config.height = config.width;

    BuildContext context;
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin,
                                       config.bmax, config.cs, config.ch)) {
        return fail("creating the height field", context);
    }
    // All of the level's triangles go in, and Recast clips them to the tile. Steep ones carry
    // RC_NULL_AREA but are still solid, so they block the space they fill.
    if (!rcRasterizeTriangles(&context, vertices, vertexCount, triangles, areas.data(), triangleCount, *solid,
                              config.walkableClimb)) {
        return fail("rasterising the surfaces", context);
    }
    // The order matters. First, low obstacles that can be climbed, such as kerbs and steps, become
    // walkable; then spans beside a drop higher than the climb are taken out, which the first
    // filter could undo if it came later; last go spans with too little headroom.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
    if (!compact ||
        !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid, *compact)) {
        return fail("compacting the height field", context);
    }
    solid.reset();
    // Obstacles are cut out before erosion so that the hole grows by the agent radius like any wall.
    for (const NavObstacle& obstacle : geometry.obstacles()) {
        MarkObstacle(context, obstacle, settings.maxClimb, *compact);
    }
    if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact)) {
        return fail("keeping the agent radius from walls", context);
    }
    // Regions are grown from the distance field, so it must be built first. Passing borderSize
    // keeps the border cells out of the walkable regions, so polygons end at the tile's edge,
    // where those of the next tile begin.
    if (!rcBuildDistanceField(&context, *compact) ||
        !rcBuildRegions(&context, *compact, config.borderSize, config.minRegionArea,
                        config.mergeRegionArea)) {
        return fail("partitioning the walkable area", context);
    }
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen, *contours)) {
        return fail("tracing the outlines", context);
    }
    RecastPtr<rcPolyMesh> polygons(rcAllocPolyMesh());
    if (!polygons || !rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polygons)) {
        return fail("building the polygons", context);
    }
    // No data and no error together mean an empty tile, which BuildTiles passes over; it is not a
    // failure.
    if (polygons->npolys == 0) return {};
    // Checked before Detour sees the tile: vertex numbers are 16 bit with 0xffff reserved, and
    // polygon numbers must fit in kPolygonBits.
    if (polygons->nverts >= 0xffff || polygons->npolys > (1 << kPolygonBits)) {
        return {.error = "navigation mesh: tile (" + std::to_string(tx) + ", " + std::to_string(tz) +
                         ") has " + std::to_string(polygons->npolys) + " polygons and " +
                         std::to_string(polygons->nverts) +
                         " vertices, more than a tile holds; raise cellSize"};
    }
    RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&context, *polygons, *compact, config.detailSampleDist,
                                          config.detailSampleMaxError, *detail)) {
        return fail("building the height detail", context);
    }
    // rcBuildPolyMesh leaves the flags at zero, and Detour's default filter passes no polygon
    // without a flag, so the walkable ones get theirs here.
    for (int i = 0; i < polygons->npolys; ++i) {
        polygons->flags[i] = polygons->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = polygons->verts;
    params.vertCount = polygons->nverts;
    params.polys = polygons->polys;
    params.polyAreas = polygons->areas;
    params.polyFlags = polygons->flags;
    params.polyCount = polygons->npolys;
    params.nvp = polygons->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour takes the agent's sizes in world units, unlike the config, which holds them in cells.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.maxClimb;
    params.tileX = tx;
    params.tileY = tz;
    // These are the bounds without the border, since rcBuildContours has already taken it off, so
    // neighbouring tiles meet edge to edge.
    rcVcopy(params.bmin, polygons->bmin);
    rcVcopy(params.bmax, polygons->bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    TileData tile{.polygons = polygons->npolys, .error = {}};
    if (!dtCreateNavMeshData(&params, &tile.data, &tile.size)) {
        return {.error = "navigation mesh: Detour refused the polygon data (" +
                         std::to_string(polygons->npolys) + " polygons, " + std::to_string(polygons->nverts) +
                         " vertices)"};
    }
    return tile;
}

// A copy of a tile of another mesh, for Detour to own.
TileData CopyTile(const dtMeshTile& tile) {
    // The block must come from dtAlloc, because the mesh that takes it over will free it with
    // dtFree. The links copied along belong to the old mesh, but addTile builds them anew.
    auto* data = static_cast<unsigned char*>(dtAlloc(tile.dataSize, DT_ALLOC_PERM));
    if (data == nullptr) return {.error = "navigation mesh: out of memory"};
    std::memcpy(data, tile.data, static_cast<size_t>(tile.dataSize));
    return {.data = data, .size = tile.dataSize, .polygons = tile.header->polyCount, .error = {}};
}

// Heights are ignored and boxes that only touch count as overlapping, so in a borderline case a
// tile is built again rather than kept.
bool Overlaps(const NavBounds& box, const float* min, const float* max) {
    return box.min.x <= max[0] && box.max.x >= min[0] && box.min.z <= max[2] && box.max.z >= min[2];
}

}  // namespace

// Frees the tiles' data too, as they were added with DT_TILE_FREE_DATA.
NavMesh::~NavMesh() { dtFreeNavMesh(mesh_); }

NavResult<NavMesh> NavMesh::Build(const NavGeometry& geometry, const NavBuildSettings& settings) {
    return BuildTiles(nullptr, geometry, settings, {});
}

// Takes previous over for good: when the build fails it is destroyed, and the caller is left with
// the error alone. The boxes in changed must cover both where something was and where it is now,
// or untouched tiles keep their old polygons.
NavResult<NavMesh> NavMesh::Rebuild(std::unique_ptr<NavMesh> previous, const NavGeometry& geometry,
                                    const NavBuildSettings& settings, std::span<const NavBounds> changed) {
    return BuildTiles(std::move(previous), geometry, settings, changed);
}

NavResult<NavMesh> NavMesh::BuildTiles(std::unique_ptr<NavMesh> previous, const NavGeometry& geometry,
                                       const NavBuildSettings& settings, std::span<const NavBounds> changed) {
    if (std::string error = CheckSettings(settings); !error.empty()) return Fail(std::move(error));
    if (std::string error = CheckGeometry(geometry); !error.empty()) return Fail(std::move(error));

    rcConfig config{};
    config.cs = settings.cellSize;
    config.ch = settings.cellHeight;
    config.walkableSlopeAngle = settings.maxSlopeDegrees;
    // Height and radius round up and climb rounds down, so rounding errs toward keeping the agent
    // out. With cellHeight 0.5, a height of 1.75 becomes 4 cells and a climb of 0.9 becomes 1;
    // with cellSize 0.25, a radius of 0.6 becomes 3.
    config.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / config.ch));
    config.walkableClimb = static_cast<int>(std::floor(settings.maxClimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / config.cs));
    config.maxEdgeLen = static_cast<int>(kMaxEdgeLengthMetres / config.cs);
    config.maxSimplificationError = kMaxSimplificationErrorCells;
    // Square metres become cells: 2 square metres at cellSize 0.5 give 2 / 0.25 = 8.
    config.minRegionArea = static_cast<int>(settings.minIslandArea / (config.cs * config.cs));
    config.mergeRegionArea = kMergeRegionCells;
    config.maxVertsPerPoly = kMaxVerticesPerPolygon;
    config.detailSampleDist = config.cs * kDetailSampleSpacingCells;
    config.detailSampleMaxError = config.ch;
    config.tileSize = kTileCells;
    // Erosion eats walkableRadius cells in from the border's outer edge, and the 3 spare cells
    // keep that from reaching the tile itself.
    config.borderSize = config.walkableRadius + 3;
    rcCalcBounds(geometry.vertexCoordinates().data(), static_cast<int>(geometry.vertexCount()), config.bmin,
                 config.bmax);
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    if (config.width > kMaxGridCells || config.height > kMaxGridCells) {
        return Fail("navigation mesh: the level spans " + std::to_string(config.bmax[0] - config.bmin[0]) +
                    " x " + std::to_string(config.bmax[2] - config.bmin[2]) + " m, more than " +
                    std::to_string(kMaxGridCells) + " cells a side at cellSize " + std::to_string(config.cs) +
                    "; raise cellSize");
    }
    // Rounds up so that a partly filled last tile counts: 130 cells in tiles of 64 would give 193
    // / 64 = 3. A level narrower than half a cell has a grid of 0 cells and still gets one tile.
    const int tilesX = std::max((config.width + kTileCells - 1) / kTileCells, 1);
    const int tilesZ = std::max((config.height + kTileCells - 1) / kTileCells, 1);
    // Old tiles can be kept only when they lie on the same grid and were made with the same
    // settings. If new geometry moves the level's minimum corner, every tile is built again and
    // changed is ignored.
    const bool reuse = previous != nullptr && SameSettings(previous->settings_, settings) &&
                       previous->tilesX_ == tilesX && previous->tilesZ_ == tilesZ &&
                       std::equal(config.bmin, config.bmin + 3, previous->origin_);

    // The new Detour mesh is filled from the old one's tiles before it takes the old one's place.
    std::unique_ptr<NavMesh> mesh = previous ? std::move(previous) : std::unique_ptr<NavMesh>(new NavMesh());
    // Owns the new mesh until the release at the end, so an early return frees it with the tiles
    // already added.
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> built(dtAllocNavMesh(), &dtFreeNavMesh);
    if (!built) return Fail("navigation mesh: out of memory");
    dtNavMeshParams params{};
    rcVcopy(params.orig, config.bmin);
    params.tileWidth = static_cast<float>(kTileCells) * config.cs;
    params.tileHeight = params.tileWidth;
    params.maxTiles = tilesX * tilesZ;
    params.maxPolys = 1 << kPolygonBits;
    if (dtStatusFailed(built->init(&params))) return Fail("navigation mesh: out of memory");
    BuildContext context;
    // Reset first, because rcMarkWalkableTriangles writes only the triangles it finds walkable and
    // leaves the others as they were.
    mesh->areas_.assign(geometry.triangleCount(), RC_NULL_AREA);
    rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, geometry.vertexCoordinates().data(),
                            static_cast<int>(geometry.vertexCount()), geometry.triangleIndices().data(),
                            static_cast<int>(geometry.triangleCount()), mesh->areas_.data());
    NavBounds bounds;
    int polygonCount = 0;
    int tilesBuilt = 0;

    // A change reaches the tiles whose build reads the cells it covers: the tile and its border.
    const float reach = static_cast<float>(config.borderSize + 1) * config.cs;
    for (int tz = 0; tz < tilesZ; ++tz) {
        for (int tx = 0; tx < tilesX; ++tx) {
            // Null for a tile that was empty last time. If no change touches it, the TileData
            // below stays without data and the tile remains empty.
            const dtMeshTile* kept = reuse ? mesh->mesh_->getTileAt(tx, tz, 0) : nullptr;
            bool touched = !reuse;
            if (reuse) {
                // With 16 m tiles and a reach of 2 m, tile 1 tests 14 m to 34 m from the origin.
                // The y entries only fill the array, as Overlaps does not read them.
                const float tileMin[3] = {config.bmin[0] + params.tileWidth * static_cast<float>(tx) - reach,
                                          0.0f,
                                          config.bmin[2] + params.tileWidth * static_cast<float>(tz) - reach};
                const float tileMax[3] = {tileMin[0] + params.tileWidth + 2.0f * reach, 0.0f,
                                          tileMin[2] + params.tileWidth + 2.0f * reach};
                touched = std::any_of(changed.begin(), changed.end(),
                                      [&](const NavBounds& box) { return Overlaps(box, tileMin, tileMax); });
            }
            TileData tile;
            if (touched) {
                tile = BuildTile(geometry, mesh->areas_, settings, config, tx, tz);
                ++tilesBuilt;
            } else if (kept != nullptr && kept->header != nullptr) {
                tile = CopyTile(*kept);
            }
            if (!tile.error.empty()) return Fail(std::move(tile.error));
            if (tile.data == nullptr) continue;
            // With DT_TILE_FREE_DATA the mesh owns the data once the tile is added, and only then.
            if (dtStatusFailed(built->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(tile.data);
                return Fail("navigation mesh: Detour could not load a built tile");
            }
            const dtMeshHeader& header = *built->getTileAt(tx, tz, 0)->header;
            const NavBounds box{Vec3(header.bmin[0], header.bmin[1], header.bmin[2]),
                                Vec3(header.bmax[0], header.bmax[1], header.bmax[2])};
            // The count is still 0 at the first tile with polygons, whose box is taken as it is;
            // merging it with the default bounds could stretch them to a place the mesh does not
            // reach.
            bounds = polygonCount == 0
                         ? box
                         : NavBounds{glm::min(bounds.min, box.min), glm::max(bounds.max, box.max)};
            polygonCount += tile.polygons;
        }
    }
    if (polygonCount == 0) {
        return Fail(
            "navigation mesh: no walkable area is left (surfaces too steep, narrower than the agent, "
            "smaller than minIslandArea or covered by obstacles)");
    }
    // Only now can the old mesh go, as its tiles were being copied until the loop ended.
    dtFreeNavMesh(mesh->mesh_);
    mesh->mesh_ = built.release();
    // The next Rebuild compares against settings_, origin_ and the tile counts, so they must
    // describe exactly the mesh stored above.
    mesh->settings_ = settings;
    rcVcopy(mesh->origin_, config.bmin);
    mesh->tilesX_ = tilesX;
    mesh->tilesZ_ = tilesZ;
    mesh->bounds_ = bounds;
    mesh->polygonCount_ = polygonCount;
    mesh->tilesBuilt_ = tilesBuilt;
    return NavResult<NavMesh>{std::move(mesh), {}};
}

}  // namespace sf
