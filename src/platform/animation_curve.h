#pragma once
#include "platform/fields.h"

#include <memory>
#include <span>
#include <vector>

namespace sf {

/// One key of an animation curve: the value at a time and the slopes (value per unit of time) with which the
/// curve arrives at the key (`inTangent`) and leaves it (`outTangent`).
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    static constexpr auto Fields() {
        return sf::Fields(Field{"time", &Keyframe::time}, Field{"value", &Keyframe::value},
                          Field{"inTangent", &Keyframe::inTangent},
                          Field{"outTangent", &Keyframe::outTangent});
    }
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

/// An authored curve of one float over time. Between two keys it is the cubic Hermite spline through both
/// values with the first key's out-tangent and the second key's in-tangent; before the first key and after
/// the last it holds the end value. A curve without keys is 0 everywhere.
class AnimationCurve {
public:
    AnimationCurve() = default;
    /// Keys in strictly increasing time order (content loading checks this; unordered keys are sorted here).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// The curve's value at `time`. Costs a binary search over the keys; never allocates.
    float Evaluate(float time) const;
    std::span<const Keyframe> Keys() const {
        return shared_ ? std::span<const Keyframe>(*shared_) : std::span<const Keyframe>();
    }

    friend bool operator==(const AnimationCurve& a, const AnimationCurve& b);

private:
    // Keys never change after construction, so copies share them: copying a shot that carries its flight
    // curve costs no allocation.
    std::shared_ptr<const std::vector<Keyframe>> shared_;
};

}  // namespace sf
