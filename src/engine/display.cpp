/*
 * Keeps the display settings on the current runtime; these functions only store and return them.
 */
#include "platform/display.h"
#include "engine/runtime.h"

namespace sf::Display {

void SetTargetFrameRate(int framesPerSecond) {
    Runtime::Current().display().targetFrameRate = framesPerSecond;
}
int TargetFrameRate() { return Runtime::Current().display().targetFrameRate; }
void SetVSyncCount(int count) { Runtime::Current().display().vSyncCount = count; }
int VSyncCount() { return Runtime::Current().display().vSyncCount; }
int RefreshRateHz() { return Runtime::Current().display().refreshRateHz; }
// Zero or a negative rate is stored as 60, so this setter leaves no value below 1.
void SetRefreshRateHz(int hertz) { Runtime::Current().display().refreshRateHz = hertz > 0 ? hertz : 60; }

// Settled at compile time by NDEBUG, the macro that also switches off the standard assert.
bool IsDebugBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

}  // namespace sf::Display
