#include "render/primitive_mesh.h"

#include <glm/gtc/constants.hpp>

#include <cmath>
#include <span>

namespace sf {

namespace {

constexpr int kSegments = 24;

// One point of a shape's outline in the (radius, height) half-plane, with the outline's normal there.
struct ProfilePoint {
    float radius;
    float y;
    Vec2 normal;  // (radial, vertical), unit length
};

void AddQuad(MeshData& mesh, Vec3 centre, Vec3 u, Vec3 v) {
    // cross(u, v) is the outward normal; corners run so each triangle's winding agrees with it.
    const Vec3 normal = glm::normalize(glm::cross(u, v));
    const auto base = static_cast<uint16_t>(mesh.vertices.size());
    mesh.vertices.push_back({centre - u - v, normal});
    mesh.vertices.push_back({centre + u - v, normal});
    mesh.vertices.push_back({centre + u + v, normal});
    mesh.vertices.push_back({centre - u + v, normal});
    for (const int i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(static_cast<uint16_t>(base + i));
}

// Turns an outline, listed from the bottom of the shape to its top, about the y axis. The outline is smooth;
// where a shape has a sharp edge each side is turned separately, so the edge keeps one normal per side.
void AddRevolved(MeshData& mesh, std::span<const ProfilePoint> outline) {
    const size_t base = mesh.vertices.size();
    for (const ProfilePoint& p : outline) {
        for (int j = 0; j < kSegments; ++j) {
            const float angle = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(kSegments);
            const Vec3 radial{std::cos(angle), 0.0f, std::sin(angle)};
            mesh.vertices.push_back({radial * p.radius + Vec3{0.0f, p.y, 0.0f},
                                     glm::normalize(radial * p.normal.x + Vec3{0.0f, p.normal.y, 0.0f})});
        }
    }
    const auto index = [base](size_t ring, int segment) {
        return static_cast<uint16_t>(base + ring * kSegments + static_cast<size_t>(segment % kSegments));
    };
    // Going up the outline and then around (growing angle) gives an outward cross product. Triangles that
    // would collapse onto a point of radius 0 (a pole or an apex) are left out.
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
        for (int j = 0; j < kSegments; ++j) {
            const uint16_t a = index(i, j), b = index(i + 1, j), c = index(i, j + 1), d = index(i + 1, j + 1);
            if (outline[i].radius > 0.0f) mesh.indices.insert(mesh.indices.end(), {a, b, c});
            if (outline[i + 1].radius > 0.0f) mesh.indices.insert(mesh.indices.end(), {b, d, c});
        }
    }
}

// `steps` + 1 outline points along a circle of `radius` centred on the axis at `centreY`, from latitude
// `fromRadians` up to `toRadians`, appended to `outline`.
void AppendArc(std::vector<ProfilePoint>& outline, int steps, float radius, float centreY, float fromRadians,
               float toRadians) {
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const float latitude = fromRadians + (toRadians - fromRadians) * t;
        const float c = std::cos(latitude), s = std::sin(latitude);
        // Exactly zero at a pole, so no sliver of a triangle is made there.
        const float r = std::abs(c) < 1e-5f ? 0.0f : radius * c;
        outline.push_back({r, centreY + radius * s, {c, s}});
    }
}

}  // namespace

MeshData BuildPrimitiveMesh(MeshKind kind) {
    MeshData mesh;
    constexpr float kHalf = 0.5f;
    constexpr float kQuarterTurn = glm::half_pi<float>();
    constexpr Vec2 kFacingDown{0.0f, -1.0f}, kFacingUp{0.0f, 1.0f}, kFacingOut{1.0f, 0.0f};
    const auto revolve = [&mesh](std::initializer_list<ProfilePoint> outline) {
        AddRevolved(mesh, std::span(outline.begin(), outline.size()));
    };
    switch (kind) {
        case MeshKind::Box:
            for (const Vec3 n : {kRight, -kRight, kUp, -kUp, kForward, -kForward}) {
                const Vec3 u = std::abs(n.y) > 0.5f ? kForward : kUp;
                AddQuad(mesh, n * kHalf, u * kHalf, glm::cross(n, u) * kHalf);
            }
            break;
        case MeshKind::Plane: AddQuad(mesh, Vec3{0.0f}, kForward * kHalf, kRight * kHalf); break;
        case MeshKind::Sphere: {
            std::vector<ProfilePoint> outline;
            AppendArc(outline, 12, kHalf, 0.0f, -kQuarterTurn, kQuarterTurn);
            AddRevolved(mesh, outline);
            break;
        }
        case MeshKind::Cylinder:
            revolve({{0.0f, -kHalf, kFacingDown}, {kHalf, -kHalf, kFacingDown}});
            revolve({{kHalf, -kHalf, kFacingOut}, {kHalf, kHalf, kFacingOut}});
            revolve({{kHalf, kHalf, kFacingUp}, {0.0f, kHalf, kFacingUp}});
            break;
        case MeshKind::Cone: {
            const Vec2 side = glm::normalize(Vec2{1.0f, kHalf});  // height 1 over base radius 0.5
            revolve({{0.0f, -kHalf, kFacingDown}, {kHalf, -kHalf, kFacingDown}});
            revolve({{kHalf, -kHalf, side}, {0.0f, kHalf, side}});
            break;
        }
        case MeshKind::Capsule: {
            // Radius 0.25: two half spheres and the straight band between their equators.
            constexpr float kRadius = 0.25f;
            std::vector<ProfilePoint> outline;
            AppendArc(outline, 6, kRadius, -kRadius, -kQuarterTurn, 0.0f);
            AppendArc(outline, 6, kRadius, kRadius, 0.0f, kQuarterTurn);
            AddRevolved(mesh, outline);
            break;
        }
    }
    return mesh;
}

}  // namespace sf
