#include "engine/clock_state.h"
#include "platform/clock.h"

namespace sf::Clock {

double Now() { return detail::g_clock.now; }
float DeltaTime() { return detail::g_clock.delta; }
float FixedDeltaTime() { return detail::g_clock.fixedDelta; }
uint64_t FrameCount() { return detail::g_clock.frames; }

}  // namespace sf::Clock
