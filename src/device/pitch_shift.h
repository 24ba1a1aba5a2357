#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace sf {

/// `samples` (interleaved frames of `channels` samples) played `ratio` times as fast, as a tape would: higher
/// and shorter above 1, lower and longer below. Read between samples by linear interpolation.
std::vector<int16_t> PitchShifted(std::span<const int16_t> samples, int channels, float ratio);

}  // namespace sf
