/*
 * Draws numbers, points and rotations from one 64-bit state. Each result comes from Next, which
 * advances that state, so the same seed and the same order of calls repeat the same results.
 */
#include "platform/random.h"
#include "engine/current_world.h"
#include "engine/world.h"

#include <cmath>

namespace sf::Random {
namespace {
// SplitMix64: tiny, fast, and the same sequence on every platform (std distributions are not).
uint64_t Next() {
    uint64_t z = (detail::CurrentRandom().state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr float kTwoPi = 6.28318530717958647692f;
}  // namespace

void Seed(uint64_t seed) { detail::CurrentRandom().state = seed; }

float Value() {
    // The top 24 bits fit a float exactly; dividing by 2^24 - 1 makes both 0 and 1 reachable.
    constexpr uint64_t kMax = (1ull << 24) - 1;
    return static_cast<float>(Next() >> 40) / static_cast<float>(kMax);
}

float Range(float min, float max) { return min + (max - min) * Value(); }

int Range(int min, int max) {
    // An empty or reversed range returns min and leaves the state unadvanced.
    if (max <= min) return min;
    // Widened first, as the full int range overflows int. Max is excluded: Range(2, 5) has span 3
    // and gives 2 to 4.
    const auto span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

Vec3 InsideUnitSphere() {
    // Redrawing points outside the ball keeps the rest uniform, at three draws a try.
    for (;;) {
        const Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (glm::length2(p) <= 1.0f) return p;
    }
}

Quat Rotation() {
    // Shoemake's method: uniform over the rotation group.
    const float u1 = Value();
    const float u2 = Value() * kTwoPi;
    const float u3 = Value() * kTwoPi;
    const float a = std::sqrt(1.0f - u1);
    const float b = std::sqrt(u1);
    return glm::normalize(Quat{b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)});
}

}  // namespace sf::Random
