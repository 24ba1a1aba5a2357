/*
 * Checks the geometry of each built-in mesh by measuring it instead of comparing it with stored
 * vertices. The same two tests run over a table of shapes: one looks at single triangles, normals
 * and extents, the other joins the triangles by position to see whether the surface closes and how
 * much it encloses. The plane is the one open shape and takes its own branch.
 */
#include "render/primitive_mesh.h"

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

#include <cmath>
#include <map>
#include <ostream>
#include <tuple>

namespace sf {
namespace {

// Expected measurements for one mesh. `closed` selects both the height to expect and the branch of
// the watertight test.
struct Shape {
    MeshKind kind;
    const char* name;
    bool closed;
    float radius;  // across x and z
    float volume;  // of the ideal shape; the mesh's faceted volume is a little less
};

// GoogleTest finds this overload through the namespace of Shape and prints the name in failure
// messages instead of raw bytes.
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

constexpr float kPi = glm::pi<float>();
// Volumes are for a height of 1. The capsule is a cylinder of radius 0.25 and height 0.5 plus a
// sphere of that radius: about 0.098 + 0.065 = 0.164.
const Shape kShapes[] = {
    {MeshKind::Box, "Box", true, 0.5f, 1.0f},
    {MeshKind::Sphere, "Sphere", true, 0.5f, kPi / 6.0f},
    {MeshKind::Cylinder, "Cylinder", true, 0.5f, kPi / 4.0f},
    {MeshKind::Cone, "Cone", true, 0.5f, kPi / 12.0f},
    {MeshKind::Capsule, "Capsule", true, 0.25f, kPi * 0.0625f * 0.5f + 4.0f / 3.0f * kPi * 0.015625f},
    {MeshKind::Plane, "Plane", false, 0.5f, 0.0f},
};

class PrimitiveMeshTest : public testing::TestWithParam<Shape> {};

Vec3 Corner(const MeshData& mesh, size_t triangle, int corner) {
    return mesh.vertices[mesh.indices[triangle * 3 + static_cast<size_t>(corner)]].position;
}

TEST_P(PrimitiveMeshTest, TrianglesAreWellFormedWithUnitOutwardNormalsThatAgreeWithTheirWinding) {
    const MeshData mesh = BuildPrimitiveMesh(GetParam().kind);
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    // Stops at a bad index, because the loops below use the indices to read vertices without a
    // check.
    for (const uint16_t index : mesh.indices) ASSERT_LT(index, mesh.vertices.size());

    // Starts beyond any real extent, so the first vertex replaces both.
    Vec3 low{1e9f}, high{-1e9f};
    for (const MeshVertex& v : mesh.vertices) {
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
        low = glm::min(low, v.position);
        high = glm::max(high, v.position);
    }
    // All but the plane span y from -0.5 to 0.5; x and z as wide as the shape's radius.
    const float r = GetParam().radius;
    EXPECT_NEAR(low.x, -r, 1e-5f);
    EXPECT_NEAR(high.x, r, 1e-5f);
    EXPECT_NEAR(low.z, -r, 0.02f * r);  // a 24-gon reaches the full radius on z only at some angles
    EXPECT_NEAR(high.z, r, 0.02f * r);
    EXPECT_NEAR(low.y, GetParam().closed ? -0.5f : 0.0f, 1e-5f);
    EXPECT_NEAR(high.y, GetParam().closed ? 0.5f : 0.0f, 1e-5f);

    for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
        const Vec3 a = Corner(mesh, t, 0), b = Corner(mesh, t, 1), c = Corner(mesh, t, 2);
        // Points to the side from which a, b, c run counterclockwise, and its length is twice the
        // triangle's area.
        const Vec3 face = glm::cross(b - a, c - a);
        // Must hold before the normalize below, which would divide by zero on an empty triangle.
        ASSERT_GT(glm::length(face), 1e-6f) << "degenerate triangle " << t;
        for (int corner = 0; corner < 3; ++corner) {
            const Vec3 normal = mesh.vertices[mesh.indices[t * 3 + static_cast<size_t>(corner)]].normal;
            // Smooth shapes have vertex normals that lean away from the flat face, so anything up
            // to about 78 degrees passes; a flipped winding gives a negative value.
            EXPECT_GT(glm::dot(glm::normalize(face), normal), 0.2f)
                << "triangle " << t << " corner " << corner;
        }
    }
}

TEST_P(PrimitiveMeshTest, ClosedShapesAreWatertightAndEncloseTheirVolume) {
    const MeshData mesh = BuildPrimitiveMesh(GetParam().kind);
    // Vertices are split where normals change, so edges are compared by position.
    std::map<std::tuple<long, long, long>, int> weld;
    // Rounds to a grid of 0.0001, so 0.25 becomes 2500 and vertices at the same place share a
    // number. emplace leaves a known position alone and returns its existing number.
    const auto id = [&weld](Vec3 p) {
        const auto key =
            std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
        return weld.emplace(key, static_cast<int>(weld.size())).first->second;
    };
    std::map<std::pair<int, int>, int> directedEdges;
    float volume = 0.0f;
    for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
        const Vec3 p[3] = {Corner(mesh, t, 0), Corner(mesh, t, 1), Corner(mesh, t, 2)};
        // Neighbours with matching winding run along their shared edge in opposite directions, so
        // a closed surface has one reverse for each directed edge.
        for (int e = 0; e < 3; ++e) ++directedEdges[{id(p[e]), id(p[(e + 1) % 3])}];
        // Signed volume of the tetrahedron between the triangle and the origin. Over a closed
        // surface the parts outside cancel out.
        volume += glm::dot(p[0], glm::cross(p[1], p[2])) / 6.0f;
    }
    int unmatched = 0;
    for (const auto& [edge, count] : directedEdges) {
        EXPECT_EQ(count, 1) << "edge used twice in one direction";
        const auto reverse = directedEdges.find({edge.second, edge.first});
        if (reverse == directedEdges.end()) ++unmatched;
    }
    if (GetParam().closed) {
        EXPECT_EQ(unmatched, 0);
        // Flat facets cut into round shapes: a 24-sided ring has about 98.9% of its circle's area,
        // well inside the 4% allowed.
        EXPECT_GT(volume, GetParam().volume * 0.96f);  // positive: the winding faces outwards
        EXPECT_LE(volume, GetParam().volume * 1.0001f);
    } else {
        // Two triangles have six directed edges. The shared diagonal accounts for a matched pair,
        // which leaves four.
        EXPECT_EQ(unmatched, 4);  // the plane's rim
        EXPECT_EQ(mesh.indices.size(), 6u);
        for (const MeshVertex& v : mesh.vertices) EXPECT_EQ(v.normal, kUp);
    }
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(AllMeshes, PrimitiveMeshTest, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& shape) {
                             return std::string(shape.param.name);
                         });

}  // namespace
}  // namespace sf
