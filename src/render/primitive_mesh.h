#pragma once
#include "platform/math.h"
#include "platform/render.h"

#include <cstdint>
#include <vector>

namespace sf {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;  // unit length, pointing out of the surface
};

/// Triangles of one built-in mesh. Seen from outside, each triangle's corners run so that
/// cross(b - a, c - a) points outwards. Every shape but the plane is closed.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // three per triangle
};

/// Builds the mesh of `kind` (see MeshKind for sizes). Round shapes use 24 segments around their axis.
MeshData BuildPrimitiveMesh(MeshKind kind);

}  // namespace sf
