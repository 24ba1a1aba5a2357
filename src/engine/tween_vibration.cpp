#include "engine/tween_vibration.h"

#include <algorithm>
#include <cmath>

namespace sf::detail {
namespace {

/// A float in [0, 1) that depends only on (seed, index): the shake's draws can be replayed every frame in
/// the same order without keeping a generator's state.
float UnitHash(uint32_t seed, uint32_t index) {
    uint32_t h = seed ^ (index * 0x9E3779B9u);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

Vec3 ClampMagnitude(Vec3 v, float maxLength) {
    const float length = glm::length(v);
    return length > maxLength ? v * (maxLength / length) : v;
}

/// Walks the keys up to the stretch holding `time` and eases between that stretch's two ends. Stretch i
/// lasts in proportion to i + 1 when `growing`, otherwise all last alike. `keyAt(i)` is called for
/// i = 0, 1, ... in order and only for keys before the last (which is offset 0).
template <class KeyAt>
Vec3 WalkKeys(int keys, float seconds, bool growing, Ease ease, float time, KeyAt keyAt) {
    time = std::clamp(time, 0.0f, seconds);
    const auto n = static_cast<float>(keys);
    const float weightSum = growing ? n * (n + 1.0f) / 2.0f : n;
    float stretchStart = 0.0f;
    Vec3 previous{0.0f};
    for (int i = 0; i < keys; ++i) {
        const Vec3 key = i < keys - 1 ? keyAt(i) : Vec3{0.0f};
        const float length = seconds * (growing ? static_cast<float>(i + 1) : 1.0f) / weightSum;
        if (time <= stretchStart + length || i == keys - 1) {
            const float f = length > 0.0f ? (time - stretchStart) / length : 1.0f;
            return previous + (key - previous) * EaseAt(ease, f);
        }
        stretchStart += length;
        previous = key;
    }
    return Vec3{0.0f};
}

}  // namespace

int VibrationKeyCount(int vibrato, float seconds) {
    const float keys = static_cast<float>(vibrato) * seconds;
    return keys >= 2.0f ? static_cast<int>(std::min(keys, static_cast<float>(kMaxVibrationKeys))) : 2;
}

Vec3 PunchOffset(const Punch& p, Ease ease, float time) {
    const int keys = VibrationKeyCount(p.vibrato, p.seconds);
    const float strength = glm::length(p.punch);
    const float elasticity = std::clamp(p.elasticity, 0.0f, 1.0f);
    return WalkKeys(keys, p.seconds, true, ease, time, [&](int i) {
        const float left = strength * (1.0f - static_cast<float>(i) / static_cast<float>(keys));
        if (i == 0) return p.punch;
        if (i % 2 != 0) return -ClampMagnitude(p.punch, left * elasticity);
        return ClampMagnitude(p.punch, left);
    });
}

Vec3 ShakeOffset(const Shake& s, Ease ease, float time) {
    const int keys = VibrationKeyCount(s.vibrato, s.seconds);
    float angle = 0.0f;
    auto draw = [&](uint32_t index) { return -s.randomness + 2.0f * s.randomness * UnitHash(s.seed, index); };
    return WalkKeys(keys, s.seconds, s.fadeOut, ease, time, [&](int i) {
        const auto index = static_cast<uint32_t>(i);
        angle = i == 0 ? 360.0f * UnitHash(s.seed, 0) : angle - 180.0f + draw(2 * index);
        const float magnitude =
            s.fadeOut ? s.strength * (1.0f - static_cast<float>(i) / static_cast<float>(keys)) : s.strength;
        const float a = glm::radians(angle);
        const Quat spin = glm::angleAxis(glm::radians(draw(2 * index + 1)), kUp);
        return spin * Vec3{magnitude * std::cos(a), magnitude * std::sin(a), 0.0f};
    });
}

}  // namespace sf::detail
