#pragma once
// What a navigation mesh is built from: the surfaces agents may walk on and the obstacles that cut holes
// into them. Plain data, no library types; building it is NavMesh::Build's job.
#include "platform/math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sf {

/// A box that agents walk around. Its footprint (rotated by `yawDegrees` about the vertical axis) is removed
/// from every walkable surface whose height lies between the box's bottom (less the agent's climb) and its
/// top, and the hole is widened by the agent radius, so an agent's centre never comes closer to the box
/// than its radius.
struct NavObstacle {
    Vec3 center{0.0f};
    Vec3 halfExtents{0.5f};  ///< metres, all > 0
    float yawDegrees = 0.0f;
};

/// Triangle soup of walkable surfaces plus obstacles, in world units (metres, y up).
/// Only triangles whose slope is within the build's limit become walkable; a triangle counts as facing up
/// when its corners run counter-clockwise seen from above (right-handed, y up).
class NavGeometry {
public:
    /// Adds triangles: `indices` holds three entries per triangle, each an index into `vertices`.
    /// Returns an empty text on success; otherwise what is wrong (an index out of range, a count that is not
    /// a multiple of three), and nothing is added.
    [[nodiscard]] std::string AddTriangles(const std::vector<Vec3>& vertices,
                                           const std::vector<uint32_t>& indices);
    /// A flat horizontal rectangle centred on `center`, `halfSize.x` along x and `halfSize.y` along z.
    void AddGroundQuad(Vec3 center, Vec2 halfSize);
    /// A solid box turned by `rotation` about its centre: a face as flat as the slope limit allows is
    /// walkable (an unturned box's top), the others are not, and it blocks what lies beneath.
    void AddBox(Vec3 center, Vec3 halfExtents, Quat rotation = kIdentity);
    void AddObstacle(const NavObstacle& obstacle);
    /// Empties the soup and keeps its memory, for the next gathering of the same scene.
    void Clear();

    const std::vector<float>& vertexCoordinates() const { return coordinates_; }  ///< x, y, z per vertex
    const std::vector<int>& triangleIndices() const { return triangles_; }        ///< three per triangle
    const std::vector<NavObstacle>& obstacles() const { return obstacles_; }
    size_t vertexCount() const { return coordinates_.size() / 3; }
    size_t triangleCount() const { return triangles_.size() / 3; }

private:
    uint32_t AddVertex(Vec3 vertex);

    std::vector<float> coordinates_;
    std::vector<int> triangles_;
    std::vector<NavObstacle> obstacles_;
};

}  // namespace sf
