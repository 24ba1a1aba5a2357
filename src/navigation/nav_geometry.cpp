/*
 * Gathers walkable triangles and obstacles into flat arrays from which a navigation mesh can be
 * built. Surfaces store their points through AddVertex, which returns each point's number, and
 * then append triangle indices that refer to those numbers. Shapes can therefore be added in any
 * order, and no vertex is shared between calls. Obstacles are kept apart from the triangles.
 */
#include "navigation/nav_geometry.h"

namespace sf {

std::string NavGeometry::AddTriangles(const std::vector<Vec3>& vertices,
                                      const std::vector<uint32_t>& indices) {
    if (indices.size() % 3 != 0) {
        return std::to_string(indices.size()) + " triangle indices: expected three per triangle";
    }
    // Every index is checked before the first vertex is stored, so a rejected call leaves the soup
    // as it was. A bad entry at i = 7 is reported under triangle 2.
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= vertices.size()) {
            return "triangle " + std::to_string(i / 3) + " uses vertex " + std::to_string(indices[i]) +
                   " of " + std::to_string(vertices.size());
        }
    }
    // Must be read before the loop below adds vertices: with 4 stored already, the caller's index
    // 2 becomes 6.
    const auto base = static_cast<uint32_t>(vertexCount());
    for (Vec3 v : vertices) AddVertex(v);
    for (uint32_t index : indices) triangles_.push_back(static_cast<int>(base + index));
    return {};
}

// The corners run -x-z, -x+z, +x+z, +x-z, which is counter-clockwise from above, so both triangles
// face up.
void NavGeometry::AddGroundQuad(Vec3 center, Vec2 halfSize) {
    const uint32_t a = AddVertex(center + Vec3(-halfSize.x, 0.0f, -halfSize.y));
    const uint32_t b = AddVertex(center + Vec3(-halfSize.x, 0.0f, halfSize.y));
    const uint32_t c = AddVertex(center + Vec3(halfSize.x, 0.0f, halfSize.y));
    const uint32_t d = AddVertex(center + Vec3(halfSize.x, 0.0f, -halfSize.y));
    for (uint32_t index : {a, b, c, a, c, d}) triangles_.push_back(static_cast<int>(index));
}

void NavGeometry::AddBox(Vec3 center, Vec3 halfExtents, Quat rotation) {
    // Corner k has x, y, z at +half where bit 0, 1, 2 of k is set.
    uint32_t corner[8];
    // Corner 5 (binary 101) is thus +x, -y, +z before the rotation.
    for (uint32_t k = 0; k < 8; ++k) {
        corner[k] = AddVertex(center + rotation * Vec3((k & 1) ? halfExtents.x : -halfExtents.x,
                                                       (k & 2) ? halfExtents.y : -halfExtents.y,
                                                       (k & 4) ? halfExtents.z : -halfExtents.z));
    }
    // Each face as a quad wound counter-clockwise seen from outside.
    static constexpr uint32_t kFaces[6][4] = {
        {2, 6, 7, 3},  // top (+y)
        {0, 1, 5, 4},  // bottom (-y)
        {1, 3, 7, 5},  // +x
        {0, 4, 6, 2},  // -x
        {4, 5, 7, 6},  // +z
        {0, 2, 3, 1},  // -z
    };
    for (const auto& face : kFaces) {
        for (uint32_t k : {face[0], face[1], face[2], face[0], face[2], face[3]}) {
            triangles_.push_back(static_cast<int>(corner[k]));
        }
    }
}

void NavGeometry::AddObstacle(const NavObstacle& obstacle) { obstacles_.push_back(obstacle); }

void NavGeometry::Clear() {
    coordinates_.clear();
    triangles_.clear();
    obstacles_.clear();
}

uint32_t NavGeometry::AddVertex(Vec3 vertex) {
    const auto index = static_cast<uint32_t>(vertexCount());
    coordinates_.insert(coordinates_.end(), {vertex.x, vertex.y, vertex.z});
    return index;
}

}  // namespace sf
