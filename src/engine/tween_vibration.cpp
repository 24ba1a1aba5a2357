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

/// Finds the stretch holding `time` and eases between its two ends. Stretch i lasts in proportion to i + 1
/// when `growing`, otherwise all last alike; it runs from key i - 1 (offset 0 before the first) to key i
/// (the last key is offset 0). `keyAt(i)` is asked only for keys before the last.
template <class KeyAt>
Vec3 BetweenKeys(int keys, float seconds, bool growing, Ease ease, float time, KeyAt keyAt) {
    time = std::clamp(time, 0.0f, seconds);
    const auto n = static_cast<float>(keys);
    const float weightSum = growing ? n * (n + 1.0f) / 2.0f : n;
    auto lengthOf = [&](int i) { return seconds * (growing ? static_cast<float>(i + 1) : 1.0f) / weightSum; };
    int stretch = 0;
    float start = 0.0f;
    while (stretch < keys - 1 && time > start + lengthOf(stretch)) start += lengthOf(stretch++);
    const float length = lengthOf(stretch);
    const float f = length > 0.0f ? (time - start) / length : 1.0f;
    const Vec3 from = stretch > 0 ? keyAt(stretch - 1) : Vec3{0.0f};
    const Vec3 to = stretch < keys - 1 ? keyAt(stretch) : Vec3{0.0f};
    return from + (to - from) * EaseAt(ease, f);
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
    return BetweenKeys(keys, p.seconds, true, ease, time, [&](int i) {
        const float left = strength * (1.0f - static_cast<float>(i) / static_cast<float>(keys));
        if (i == 0) return p.punch;
        if (i % 2 != 0) return -ClampMagnitude(p.punch, left * elasticity);
        return ClampMagnitude(p.punch, left);
    });
}

Vec3 ShakeOffset(const Shake& s, Ease ease, float time) {
    const int keys = VibrationKeyCount(s.vibrato, s.seconds);
    // Draw 0 is the first key's angle; draws 2i and 2i + 1 are key i's turn and tilt.
    auto spread = [&](uint32_t draw) { return -s.randomness + 2.0f * s.randomness * UnitHash(s.seed, draw); };
    return BetweenKeys(keys, s.seconds, s.fadeOut, ease, time, [&](int i) {
        float angle = 360.0f * UnitHash(s.seed, 0);
        for (uint32_t j = 1; j <= static_cast<uint32_t>(i); ++j) angle += spread(2 * j) - 180.0f;
        const float magnitude =
            s.fadeOut ? s.strength * (1.0f - static_cast<float>(i) / static_cast<float>(keys)) : s.strength;
        const float a = glm::radians(angle);
        const Quat tilt = glm::angleAxis(glm::radians(spread(2 * static_cast<uint32_t>(i) + 1)), kUp);
        return tilt * Vec3{magnitude * std::cos(a), magnitude * std::sin(a), 0.0f};
    });
}

}  // namespace sf::detail
