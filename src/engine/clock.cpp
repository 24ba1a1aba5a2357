/*
 * Reads time values straight from the current runtime's clock and keeps no copy, so callers see
 * its latest state.
 */
#include "platform/clock.h"
#include "engine/runtime.h"

namespace sf::Clock {

double Now() { return Runtime::Current().clock().now; }
float DeltaTime() { return Runtime::Current().clock().delta; }
float FixedDeltaTime() { return Runtime::Current().clock().fixedDelta; }
uint64_t FrameCount() { return Runtime::Current().clock().frames; }

}  // namespace sf::Clock
