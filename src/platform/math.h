#pragma once
// Vectors, rotations and colours as the game uses them: single-precision, world units, unit
// quaternions for rotations, colours as linear RGBA in [0, 1].
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/norm.hpp>

#include <cstdint>

namespace sf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;

struct Int2 {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Int2&, const Int2&) = default;
};

inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline const Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

/// Rotation from Euler angles in degrees, applied as yaw (y), then pitch (x), then roll (z).
Quat EulerDegrees(Vec3 degrees);
/// Euler angles in degrees (x, y, z), each in [0, 360), of a rotation built as EulerDegrees does.
Vec3 ToEulerDegrees(Quat rotation);
/// Rotation whose forward (+z) points along `forward` and whose up is as close to `up` as it can be.
/// A zero `forward` gives the identity.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);
/// Normalised linear interpolation, taking the short way round.
Quat Nlerp(Quat a, Quat b, float t);
/// Angle in degrees between two rotations, in [0, 180].
float AngleDegrees(Quat a, Quat b);
/// Heading in degrees of a rotation's forward about the vertical axis.
float YawDegrees(Quat rotation);

}  // namespace sf
