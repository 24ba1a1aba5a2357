/*
 * Checks AnimationCurve in three ways: against a table of hand-worked points, against finite
 * differences taken at the keys, and with a NaN time. Each table row builds its own curve, so the
 * rows share no state and can be added or reordered freely.
 */
#include "platform/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sf {
namespace {

struct CurveCase {
    const char* what;
    // A key's braces read time, value, inTangent, outTangent, so {0, 0, 9, 1} arrives with slope 9
    // and leaves with slope 1.
    std::vector<Keyframe> keys;
    float time;
    float expected;
};

// Expected values worked by hand from the Hermite basis at s = (t - t0) / (t1 - t0):
// h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s, h01 = -2s^3 + 3s^2, h11 = s^3 - s^2;
// tangents scale by t1 - t0.
const CurveCase kCases[] = {
    {"flat tangents ease in and out, a quarter in", {{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.25f, 0.15625f},
    {"flat tangents, halfway", {{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.5f, 0.5f},
    {"flat tangents, three quarters", {{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.75f, 0.84375f},
    {"tangents along the chord make a line", {{0, 0, 0, 2}, {2, 4, 2, 0}}, 0.5f, 1.0f},
    {"a bump from tangents alone", {{0, 0, 0, 1}, {1, 0, -1, 0}}, 0.5f, 0.25f},
    {"tangents scale with the span", {{0, 0, 0, 1}, {2, 0, -1, 0}}, 1.0f, 0.5f},
    {"out-tangent of the first key, in-tangent of the second", {{0, 0, 9, 1}, {2, 0, -1, 9}}, 1.0f, 0.5f},
    {"offset span", {{1, 2, 0, 0}, {3, 6, 0, 0}}, 2.0f, 4.0f},
    {"the segment around the time", {{0, 0, 0, 0}, {1, 10, 0, 0}, {2, 0, 0, 0}}, 1.5f, 5.0f},
    {"exactly on a middle key", {{0, 0, 0, 0}, {1, 10, 0, 0}, {2, 0, 0, 0}}, 1.0f, 10.0f},
    {"before the first key holds its value", {{1, 3, 5, 5}, {2, 7, 5, 5}}, -4.0f, 3.0f},
    {"after the last key holds its value", {{1, 3, 5, 5}, {2, 7, 5, 5}}, 9.0f, 7.0f},
    {"one key is a constant", {{1, 3, 5, 5}}, 0.0f, 3.0f},
    {"no key is zero", {}, 2.0f, 0.0f},
    {"keys given out of order are sorted", {{1, 1, 0, 0}, {0, 0, 0, 0}}, 0.25f, 0.15625f},
};

TEST(AnimationCurveTest, EvaluatesTheCubicHermiteCurveClampedOutsideItsKeys) {
    for (const CurveCase& c : kCases) {
        const AnimationCurve curve(c.keys);
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f) << c.what;
    }
}

TEST(AnimationCurveTest, IsContinuousAcrossKeysAndMatchesTheKeySlopes) {
    const AnimationCurve curve({{0, 0, 0, 1.5f}, {1, 2, -0.5f, 3}, {3, 1, 0.25f, 0}});
    // A one-sided difference is off by about h / 2 times the second derivative. That is largest
    // just before the key at 1, about -11, giving an error near 0.0055, which fits the 1e-2
    // tolerance; steeper keys would need a smaller h.
    const float h = 1e-3f;
    for (const Keyframe& k : curve.Keys()) {
        EXPECT_NEAR(curve.Evaluate(k.time), k.value, 1e-5f);
        // The first key has no segment before it, so a difference there would measure the clamp
        // and not the tangent.
        if (k.time > 0.0f) {
            EXPECT_NEAR((curve.Evaluate(k.time) - curve.Evaluate(k.time - h)) / h, k.inTangent, 1e-2f);
        }
        if (k.time < 3.0f) {
            EXPECT_NEAR((curve.Evaluate(k.time + h) - curve.Evaluate(k.time)) / h, k.outTangent, 1e-2f);
        }
    }
}

TEST(AnimationCurveTest, ANanTimeReadsTheFirstValue) {
    const AnimationCurve curve({{0, 4, 0, 0}, {1, 8, 0, 0}});
    // NaN makes every ordering comparison false, so the result hangs on how Evaluate phrases its
    // tests; this pins it to the first value.
    EXPECT_EQ(curve.Evaluate(std::nanf("")), 4.0f);
}

}  // namespace
}  // namespace sf
