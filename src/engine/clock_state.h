#pragma once
#include <cstdint>

namespace sf::detail {

/// The clock as the frame loop advances it; read through platform/clock.h.
struct ClockState {
    double now = 0.0;
    float delta = 0.0f;
    float fixedDelta = 0.02f;
    uint64_t frames = 0;
};

}  // namespace sf::detail
