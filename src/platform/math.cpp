/*
 * Converts between Euler angles and quaternions, and builds, blends and measures rotations.
 * EulerDegrees fixes the factor order that ToEulerDegrees inverts, so the two must change
 * together.
 */
#include "platform/math.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace sf {

Quat EulerDegrees(Vec3 degrees) {
    const Vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

namespace {
// Adding 360 to a tiny negative remainder can round to exactly 360, which the last line turns into
// 0; -30 gives 330.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    return d >= 360.0f ? 0.0f : d;
}
}  // namespace

Vec3 ToEulerDegrees(Quat q) {
    // Inverse of yaw * pitch * roll (Y, X, Z).
    const float sinPitch = 2.0f * (q.w * q.x - q.y * q.z);
    float pitch;
    float yaw;
    float roll;
    // Near vertical pitch, yaw and roll turn about the same axis, so roll becomes 0 and yaw, read
    // from the rotated right axis, carries both.
    if (std::abs(sinPitch) >= 0.9999f) {
        pitch = std::copysign(glm::half_pi<float>(), sinPitch);
        yaw = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        roll = 0.0f;
    } else {
        pitch = std::asin(sinPitch);
        yaw = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        roll = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    return {Wrap360(glm::degrees(pitch)), Wrap360(glm::degrees(yaw)), Wrap360(glm::degrees(roll))};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    // Squared length: vectors shorter than 1e-6 can't be normalised reliably.
    if (glm::length2(forward) < 1e-12f) return kIdentity;
    const Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    if (glm::length2(r) < 1e-12f) {
        // Looking straight along `up`: any right vector perpendicular to f will do.
        r = glm::cross(std::abs(f.x) < 0.9f ? kRight : kForward, f);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Quat Nlerp(Quat a, Quat b, float t) {
    // q and -q are the same rotation; a negative dot means the long way round.
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(
        Quat{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t});
}

float AngleDegrees(Quat a, Quat b) {
    // Rounding can push the dot past 1, where acos gives NaN.
    const float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

float YawDegrees(Quat rotation) {
    const Vec3 f = rotation * kForward;
    return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace sf
