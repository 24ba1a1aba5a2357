/*
 * Turns the elapsed fraction of a tween into eased progress. EaseAt clamps the fraction to 0..1
 * and picks the curve; the helpers keep no state and count on that clamp. Several forms are
 * derived from a sibling, either mirrored as 1 - f(1 - t) or joined from two half-size copies. The
 * curves run from 0 to 1, but the back and elastic ones leave that range on the way.
 */
#include "platform/ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sf {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBackOvershoot = 1.70158f;
// InOut halves the height of a curve, and this larger factor makes up for it: InBack dips to about
// -0.1 with kBackOvershoot and to about -0.2 with this one, which is -0.1 again once halved.
constexpr float kInOutBackOvershoot = kBackOvershoot * 1.525f;

// Multiplies n - 1 times, so n must be at least 1: Power(0.5, 3) goes 0.5, 0.25, 0.125.
float Power(float t, int n) {
    float r = t;
    for (int i = 1; i < n; ++i) r *= t;
    return r;
}
float InPower(float t, int n) { return Power(t, n); }
float OutPower(float t, int n) { return 1.0f - Power(1.0f - t, n); }
float InOutPower(float t, int n) {
    return t < 0.5f ? 0.5f * Power(2.0f * t, n) : 1.0f - 0.5f * Power(2.0f - 2.0f * t, n);
}

float OutBounce(float t) {
    // The first fall takes 1 / kWidth of the time line; each bounce is a parabola of that curvature.
    constexpr float kWidth = 2.75f;
    constexpr float kCurve = kWidth * kWidth;  // 7.5625 exactly
    if (t < 1.0f / kWidth) return kCurve * t * t;
    // The later arcs are centred on their lowest point and meet at height 1. At t = 0.5 the shift
    // gives -0.04545, and 7.5625 * 0.002066 + 0.75 is about 0.7656.
    if (t < 2.0f / kWidth) {
        t -= 1.5f / kWidth;
        return kCurve * t * t + 0.75f;
    }
    if (t < 2.5f / kWidth) {
        t -= 2.25f / kWidth;
        return kCurve * t * t + 0.9375f;
    }
    t -= 2.625f / kWidth;
    return kCurve * t * t + 0.984375f;
}

// Amplitude 1: the phase shift is a quarter period.
float OutElastic(float t, float period) {
    // The ends are returned exactly, as the decaying wave has not died out at 1: with a period of
    // 0.3 it would still add about 0.0005.
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    return std::exp2(-10.0f * t) * std::sin((t - period / 4.0f) * 2.0f * kPi / period) + 1.0f;
}
float InElastic(float t, float period) { return 1.0f - OutElastic(1.0f - t, period); }

// 2^-10 is not 0, so without the test the curve would start at about 0.001; OutExpo has the same
// gap at its end.
float InExpo(float t) { return t <= 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f)); }
float OutExpo(float t) { return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t); }

// Needs t within 0..1, or the root is taken of a negative number and gives NaN.
float InCirc(float t) { return 1.0f - std::sqrt(1.0f - t * t); }
float OutCirc(float t) { return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f)); }

// Negative while t is below s / (s + 1), about 0.63 for kBackOvershoot, and 1 at t = 1 whatever s
// is.
float InBack(float t, float s) { return t * t * ((s + 1.0f) * t - s); }
float OutBack(float t, float s) { return 1.0f - InBack(1.0f - t, s); }

/// Runs the In curve on each half: up to 0.5 on the first, and mirrored on the second.
template <class In>
float InOut(float t, In in) {
    return t < 0.5f ? 0.5f * in(2.0f * t) : 1.0f - 0.5f * in(2.0f - 2.0f * t);
}

}  // namespace

float EaseAt(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine: return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine: return 0.5f * (1.0f - std::cos(t * kPi));
        case Ease::InQuad: return InPower(t, 2);
        case Ease::OutQuad: return OutPower(t, 2);
        case Ease::InOutQuad: return InOutPower(t, 2);
        case Ease::InCubic: return InPower(t, 3);
        case Ease::OutCubic: return OutPower(t, 3);
        case Ease::InOutCubic: return InOutPower(t, 3);
        case Ease::InQuart: return InPower(t, 4);
        case Ease::OutQuart: return OutPower(t, 4);
        case Ease::InOutQuart: return InOutPower(t, 4);
        case Ease::InQuint: return InPower(t, 5);
        case Ease::OutQuint: return OutPower(t, 5);
        case Ease::InOutQuint: return InOutPower(t, 5);
        case Ease::InExpo: return InExpo(t);
        case Ease::OutExpo: return OutExpo(t);
        case Ease::InOutExpo: return InOut(t, InExpo);
        case Ease::InCirc: return InCirc(t);
        case Ease::OutCirc: return OutCirc(t);
        case Ease::InOutCirc: return InOut(t, InCirc);
        case Ease::InBack: return InBack(t, kBackOvershoot);
        case Ease::OutBack: return OutBack(t, kBackOvershoot);
        case Ease::InOutBack: return InOut(t, [](float u) { return InBack(u, kInOutBackOvershoot); });
        case Ease::InElastic: return InElastic(t, 0.3f);
        case Ease::OutElastic: return OutElastic(t, 0.3f);
        case Ease::InOutElastic: return InOut(t, [](float u) { return InElastic(u, 0.45f); });
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return InOut(t, [](float u) { return 1.0f - OutBounce(1.0f - u); });
    }
    // An ease value that matches no case runs linearly.
    return t;
}

}  // namespace sf
