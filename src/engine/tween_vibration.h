#pragma once
// Punches and shakes as offsets from the value they started at, evaluated at any time without storing
// their keys (platform/tween.h gives the formulas). Both end at offset 0.
#include "platform/ease.h"
#include "platform/math.h"

#include <cstdint>

namespace sf::detail {

struct Punch {
    Vec3 punch{0.0f};
    float seconds = 0.0f;
    int vibrato = 10;
    float elasticity = 1.0f;  // clamped to [0, 1] when evaluated
};

struct Shake {
    float strength = 1.0f;
    float seconds = 0.0f;
    int vibrato = 10;
    float randomness = 90.0f;  // degrees
    bool fadeOut = true;
    uint32_t seed = 0;  // every draw of the shake derives from it
};

/// Keys beyond this are not made: finding the current key costs a step per key passed.
inline constexpr int kMaxVibrationKeys = 4096;

/// Number of keys of a punch or shake: max(2, int(vibrato x seconds)), at most kMaxVibrationKeys.
int VibrationKeyCount(int vibrato, float seconds);

/// The offset `time` seconds into the punch (time clamped to [0, seconds]).
Vec3 PunchOffset(const Punch& punch, Ease ease, float time);
/// The offset `time` seconds into the shake (time clamped to [0, seconds]). Costs a hash per key passed.
Vec3 ShakeOffset(const Shake& shake, Ease ease, float time);

}  // namespace sf::detail
