#include "platform/display.h"
#include "engine/current_world.h"
#include "engine/world.h"

namespace sf::Display {

void SetTargetFrameRate(int framesPerSecond) {
    detail::CurrentWorld().display().targetFrameRate = framesPerSecond;
}
int TargetFrameRate() { return detail::CurrentWorld().display().targetFrameRate; }
void SetVSyncCount(int count) { detail::CurrentWorld().display().vSyncCount = count; }
int VSyncCount() { return detail::CurrentWorld().display().vSyncCount; }
int RefreshRateHz() { return detail::CurrentWorld().display().refreshRateHz; }
void SetRefreshRateHz(int hertz) { detail::CurrentWorld().display().SetRefreshRateHz(hertz); }

bool IsDebugBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

}  // namespace sf::Display
