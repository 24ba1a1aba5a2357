/*
 * Sorts a curve's keys once at construction, so that evaluation can binary-search for the two keys
 * around a time and blend them.
 */
#include "platform/animation_curve.h"

#include <algorithm>
#include <memory>

namespace sf {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    // Stable, so keys sharing a time keep their given order: between the end keys, the last of
    // them supplies the value from that time on, which makes a step.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    if (!keys.empty()) shared_ = std::make_shared<const std::vector<Keyframe>>(std::move(keys));
}

bool operator==(const AnimationCurve& a, const AnimationCurve& b) {
    return std::ranges::equal(a.Keys(), b.Keys());
}

float AnimationCurve::Evaluate(float time) const {
    const std::span<const Keyframe> keys = Keys();
    if (keys.empty()) return 0.0f;
    if (!(time > keys.front().time)) return keys.front().value;  // also catches NaN
    if (time >= keys.back().time) return keys.back().value;

    // The first key later than `time`; it exists and is not the first, by the two tests above.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;

    // Tangents are slopes per unit of time, so they are scaled by `span` to match `s`. With flat
    // keys (0, 0) and (2, 10), time 0.5 gives s = 0.25, h01 = 0.15625 and the result 1.5625.
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace sf
