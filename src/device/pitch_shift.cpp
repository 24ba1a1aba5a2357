/*
 * Resamples by walking the input `ratio` frames per output frame, blending neighbouring frames
 * channel by channel.
 */
#include "device/pitch_shift.h"

#include <cmath>

namespace sf {

std::vector<int16_t> PitchShifted(std::span<const int16_t> samples, int channels, float ratio) {
    const std::size_t width = static_cast<std::size_t>(channels);
    const std::size_t frames = samples.size() / width;
    std::vector<int16_t> out;
    // The negated test also turns NaN away, which `ratio <= 0` would let through.
    if (frames == 0 || !(ratio > 0.0f)) return out;
    const auto step = static_cast<double>(ratio);
    // Keeps the last read position inside the input: 5 frames at ratio 2 give floor(4 / 2) + 1 =
    // 3, read at 0, 2 and 4.
    const auto outFrames = static_cast<std::size_t>(std::floor(static_cast<double>(frames - 1) / step)) + 1;
    out.resize(outFrames * width);
    for (std::size_t frame = 0; frame < outFrames; ++frame) {
        const double at = static_cast<double>(frame) * step;
        const auto before = static_cast<std::size_t>(at);
        const std::size_t after = before + 1 < frames ? before + 1 : before;
        const double t = at - static_cast<double>(before);
        for (std::size_t c = 0; c < width; ++c) {
            const double a = samples[before * width + c];
            const double b = samples[after * width + c];
            out[frame * width + c] = static_cast<int16_t>(std::lround(a + (b - a) * t));
        }
    }
    return out;
}

}  // namespace sf
