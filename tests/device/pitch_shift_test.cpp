#include "device/pitch_shift.h"

#include <gtest/gtest.h>

#include <vector>

namespace sf {
namespace {

// Stereo frames whose left ear rises by 100 a frame and whose right ear falls by 100, so every frame read,
// and every point read between two, can be told from the samples alone.
std::vector<int16_t> Ramp(int frames) {
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i) {
        samples.push_back(static_cast<int16_t>(i * 100));
        samples.push_back(static_cast<int16_t>(-i * 100));
    }
    return samples;
}

TEST(PitchShift, ReadsTheSoundFasterOrSlowerKeepingTheEarsApart) {
    struct Case {
        float ratio;
        std::vector<int16_t> expected;
    };
    const Case cases[] = {
        {1.0f, Ramp(5)},
        {2.0f, {0, 0, 200, -200, 400, -400}},  // every other frame: an octave up, half as long
        {0.5f, {0, 0, 50, -50, 100, -100, 150, -150, 200, -200}},  // between the frames: an octave down
        {1.5f, {0, 0, 150, -150, 300, -300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        const std::vector<int16_t> in = c.ratio == 0.5f ? Ramp(3) : Ramp(5);
        EXPECT_EQ(PitchShifted(in, 2, c.ratio), c.expected);
    }
}

TEST(PitchShift, NothingToReadOrNoWayToReadItGivesNothing) {
    EXPECT_TRUE(PitchShifted({}, 2, 1.05f).empty());
    EXPECT_TRUE(PitchShifted(Ramp(4), 2, 0.0f).empty());
    EXPECT_EQ(PitchShifted(Ramp(1), 2, 1.05f), Ramp(1)) << "a single frame stays itself";
}

}  // namespace
}  // namespace sf
