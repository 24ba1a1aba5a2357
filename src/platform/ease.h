#pragma once
// Easing curves: Robert Penner's equations on a normalised time. Every curve maps 0 to 0 and 1 to 1;
// Back, Elastic and Bounce leave [0, 1] in between (Back overshoots by the classic 1.70158, InOutBack by
// 1.70158 x 1.525; Elastic uses amplitude 1 and period 0.3, InOutElastic 0.45).
#include <cstdint>

namespace sf {

enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// The ease of every tween that does not name one.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// The eased progress at `t`, which is clamped to [0, 1].
float EaseAt(Ease ease, float t);

}  // namespace sf
