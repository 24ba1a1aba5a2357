#include "physics/shape.h"

#include <algorithm>
#include <cmath>

namespace sf {
namespace {
float SafeSize(float size) { return std::isfinite(size) ? std::max(size, kMinShapeSize) : kMinShapeSize; }

// Nearest point of a ball around `centre`; points inside stay where they are.
Vec3 ClosestOnBall(Vec3 centre, float radius, Vec3 point) {
    const Vec3 offset = point - centre;
    const float distanceSquared = glm::dot(offset, offset);
    if (distanceSquared <= radius * radius) return point;
    return centre + offset * (radius / std::sqrt(distanceSquared));
}
}  // namespace

Shape Sanitized(const Shape& shape) {
    Shape s = shape;
    s.halfExtents = {SafeSize(shape.halfExtents.x), SafeSize(shape.halfExtents.y),
                     SafeSize(shape.halfExtents.z)};
    s.radius = SafeSize(shape.radius);
    s.height = std::isfinite(shape.height) ? std::max(shape.height, 0.0f) : 0.0f;
    return s;
}

Vec3 ClosestPointLocal(const Shape& shape, Vec3 p) {
    switch (shape.kind) {
        case ShapeKind::Box: return glm::clamp(p, -shape.halfExtents, shape.halfExtents);
        case ShapeKind::Sphere: return ClosestOnBall(Vec3{0.0f}, shape.radius, p);
        case ShapeKind::Capsule: {
            // A capsule is every point within `radius` of its core segment on the y axis.
            const float halfCore = std::max(shape.height * 0.5f - shape.radius, 0.0f);
            return ClosestOnBall(Vec3{0.0f, std::clamp(p.y, -halfCore, halfCore), 0.0f}, shape.radius, p);
        }
    }
    return p;
}

}  // namespace sf
