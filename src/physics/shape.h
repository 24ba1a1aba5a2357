#pragma once
// The collision shapes bodies are made of, and the exact geometry the queries use on them.
#include "platform/math.h"

#include <cstdint>

namespace sf {

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

/// A convex collision shape in its body's local frame, centred on the body's origin. Sizes are in world
/// units; a size that is negative or not finite counts as the smallest size (kMinShapeSize).
struct Shape {
    ShapeKind kind = ShapeKind::Sphere;
    Vec3 halfExtents{0.5f};  // box
    float radius = 0.5f;     // sphere and capsule
    float height = 2.0f;  // capsule: end to end along local y, caps included; below 2 * radius it is a sphere

    static Shape Box(Vec3 halfExtents) { return {ShapeKind::Box, halfExtents, 0.0f, 0.0f}; }
    static Shape Sphere(float radius) { return {ShapeKind::Sphere, Vec3{0.0f}, radius, 0.0f}; }
    static Shape Capsule(float radius, float height) {
        return {ShapeKind::Capsule, Vec3{0.0f}, radius, height};
    }

    friend bool operator==(const Shape&, const Shape&) = default;
};

inline constexpr float kMinShapeSize = 1e-4f;

/// The shape with every size made finite and at least kMinShapeSize.
Shape Sanitized(const Shape& shape);

/// The point of the (sanitized) shape nearest to `localPoint`, both in the shape's local frame. A point on or
/// inside the shape is its own nearest point.
Vec3 ClosestPointLocal(const Shape& shape, Vec3 localPoint);

}  // namespace sf
