#include "navigation/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace sf {
namespace {

// Recast's largest sensible grid for one tile: the heightfield holds a pointer per cell.
constexpr int kMaxGridCells = 2048;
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
    BuildContext() : rcContext(true) { enableTimer(false); }
    const std::string& firstError() const { return firstError_; }

private:
    void doLog(const rcLogCategory category, const char* message, const int length) override {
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
    rcMarkConvexPolyArea(&context, footprint, 4, o.center.y - o.halfExtents.y - climb,
                         o.center.y + o.halfExtents.y, RC_NULL_AREA, field);
}

NavResult<NavMesh> Fail(std::string error) { return NavResult<NavMesh>{nullptr, std::move(error)}; }

NavResult<NavMesh> Fail(std::string_view step, const BuildContext& context) {
    std::string error = "navigation mesh: " + std::string(step) + " failed";
    if (!context.firstError().empty()) error += " (" + context.firstError() + ")";
    return Fail(std::move(error));
}

}  // namespace

NavMesh::~NavMesh() { dtFreeNavMesh(mesh_); }

NavResult<NavMesh> NavMesh::Build(const NavGeometry& geometry, const NavBuildSettings& settings) {
    if (std::string error = CheckSettings(settings); !error.empty()) return Fail(std::move(error));
    if (std::string error = CheckGeometry(geometry); !error.empty()) return Fail(std::move(error));

    const float* vertices = geometry.vertexCoordinates().data();
    const int vertexCount = static_cast<int>(geometry.vertexCount());
    const int* triangles = geometry.triangleIndices().data();
    const int triangleCount = static_cast<int>(geometry.triangleCount());

    rcConfig config{};
    config.cs = settings.cellSize;
    config.ch = settings.cellHeight;
    config.walkableSlopeAngle = settings.maxSlopeDegrees;
    config.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / config.ch));
    config.walkableClimb = static_cast<int>(std::floor(settings.maxClimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / config.cs));
    config.maxEdgeLen = static_cast<int>(kMaxEdgeLengthMetres / config.cs);
    config.maxSimplificationError = kMaxSimplificationErrorCells;
    config.minRegionArea = static_cast<int>(settings.minIslandArea / (config.cs * config.cs));
    config.mergeRegionArea = kMergeRegionCells;
    config.maxVertsPerPoly = kMaxVerticesPerPolygon;
    config.detailSampleDist = config.cs * kDetailSampleSpacingCells;
    config.detailSampleMaxError = config.ch;
    rcCalcBounds(vertices, vertexCount, config.bmin, config.bmax);
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    if (config.width > kMaxGridCells || config.height > kMaxGridCells) {
        return Fail("navigation mesh: the level spans " + std::to_string(config.bmax[0] - config.bmin[0]) +
                    " x " + std::to_string(config.bmax[2] - config.bmin[2]) + " m, more than " +
                    std::to_string(kMaxGridCells) + " cells a side at cellSize " + std::to_string(config.cs) +
                    "; raise cellSize");
    }

    BuildContext context;
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&context, *solid, std::max(config.width, 1), std::max(config.height, 1),
                             config.bmin, config.bmax, config.cs, config.ch)) {
        return Fail("creating the height field", context);
    }
    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, vertices, vertexCount, triangles,
                            triangleCount, areas.data());
    if (!rcRasterizeTriangles(&context, vertices, vertexCount, triangles, areas.data(), triangleCount, *solid,
                              config.walkableClimb)) {
        return Fail("rasterising the surfaces", context);
    }
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
    if (!compact ||
        !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid, *compact)) {
        return Fail("compacting the height field", context);
    }
    solid.reset();
    // Obstacles are cut out before erosion so that the hole grows by the agent radius like any wall.
    for (const NavObstacle& obstacle : geometry.obstacles()) {
        MarkObstacle(context, obstacle, settings.maxClimb, *compact);
    }
    if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact)) {
        return Fail("keeping the agent radius from walls", context);
    }
    if (!rcBuildDistanceField(&context, *compact) ||
        !rcBuildRegions(&context, *compact, 0, config.minRegionArea, config.mergeRegionArea)) {
        return Fail("partitioning the walkable area", context);
    }
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen, *contours)) {
        return Fail("tracing the outlines", context);
    }
    RecastPtr<rcPolyMesh> polygons(rcAllocPolyMesh());
    if (!polygons || !rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polygons)) {
        return Fail("building the polygons", context);
    }
    if (polygons->npolys == 0) {
        return Fail(
            "navigation mesh: no walkable area is left (surfaces too steep, narrower than the agent, "
            "smaller than minIslandArea or covered by obstacles)");
    }
    if (polygons->nverts >= 0xffff) {
        return Fail("navigation mesh: " + std::to_string(polygons->nverts) +
                    " vertices are more than one tile holds; raise cellSize");
    }
    RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&context, *polygons, *compact, config.detailSampleDist,
                                          config.detailSampleMaxError, *detail)) {
        return Fail("building the height detail", context);
    }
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
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.maxClimb;
    rcVcopy(params.bmin, polygons->bmin);
    rcVcopy(params.bmax, polygons->bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        return Fail("navigation mesh: Detour refused the polygon data (" + std::to_string(polygons->npolys) +
                    " polygons, " + std::to_string(polygons->nverts) + " vertices)");
    }

    std::unique_ptr<NavMesh> mesh(new NavMesh());
    mesh->mesh_ = dtAllocNavMesh();
    if (!mesh->mesh_) {
        dtFree(data);
        return Fail("navigation mesh: out of memory");
    }
    // With DT_TILE_FREE_DATA the mesh owns `data` once init succeeds, and only then.
    if (dtStatusFailed(mesh->mesh_->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return Fail("navigation mesh: Detour could not load the built tile");
    }
    mesh->settings_ = settings;
    mesh->polygonCount_ = polygons->npolys;
    return NavResult<NavMesh>{std::move(mesh), {}};
}

}  // namespace sf
