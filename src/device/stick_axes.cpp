/*
 * Stateless helpers that turn stick and key readings into vectors at most 1 long, so neither a
 * diagonal nor a sum of sources exceeds full deflection.
 */
#include "device/stick_axes.h"

#include <algorithm>
#include <cmath>

namespace sf {

namespace {
Vec2 ClampLength(Vec2 v) {
    const float length = glm::length(v);
    return length > 1.0f ? v / length : v;
}
}  // namespace

Vec2 ApplyDeadZone(Vec2 raw, float deadZone) {
    // The upper limit keeps the divisor below at 0.05 or more.
    deadZone = std::clamp(deadZone, 0.0f, 0.95f);
    const float length = glm::length(raw);
    if (!std::isfinite(length) || length <= deadZone || length == 0.0f) return Vec2{0.0f};
    // With a dead zone of 0.2, a length of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5.
    const float scaled = std::min((length - deadZone) / (1.0f - deadZone), 1.0f);
    return raw * (scaled / length);
}

Vec2 KeyAxes(bool left, bool right, bool up, bool down) {
    const Vec2 v{static_cast<float>(right) - static_cast<float>(left),
                 static_cast<float>(up) - static_cast<float>(down)};
    // Normalizing a zero vector would divide by zero, so it is returned as it is.
    return v == Vec2{0.0f} ? v : glm::normalize(v);
}

Vec2 CombineAxes(Vec2 a, Vec2 b, Vec2 c) { return ClampLength(a + b + c); }

}  // namespace sf
