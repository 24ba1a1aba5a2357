#pragma once
// Where a polygon's link to its neighbour crosses: the shared part of the edge, which at a tile's border is
// the stretch of the edge the neighbour covers.
#include "platform/math.h"

#include <DetourNavMesh.h>

namespace sf {

struct Portal {
    Vec3 a{0.0f};
    Vec3 b{0.0f};
};

inline Portal PortalOf(const dtMeshTile& tile, const dtPoly& poly, const dtLink& link) {
    const float* a = &tile.verts[poly.verts[link.edge] * 3];
    const float* b = &tile.verts[poly.verts[(link.edge + 1) % poly.vertCount] * 3];
    const Vec3 from(a[0], a[1], a[2]);
    const Vec3 to(b[0], b[1], b[2]);
    if (link.side == 0xff) return {from, to};
    // Detour's byte fractions of the edge, as its portal points clamp them.
    return {glm::mix(from, to, static_cast<float>(link.bmin) / 255.0f),
            glm::mix(from, to, static_cast<float>(link.bmax) / 255.0f)};
}

inline Vec3 PortalMidpoint(const dtMeshTile& tile, const dtPoly& poly, const dtLink& link) {
    const Portal portal = PortalOf(tile, poly, link);
    return (portal.a + portal.b) * 0.5f;
}

}  // namespace sf
