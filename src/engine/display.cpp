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

void SetTextScale(float scale) { detail::CurrentWorld().display().SetTextScale(scale); }
float TextScale() { return detail::CurrentWorld().display().textScale; }
void SetColourSafe(bool on) { detail::CurrentWorld().display().colourSafe = on; }
bool ColourSafe() { return detail::CurrentWorld().display().colourSafe; }

bool IsDebugBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

}  // namespace sf::Display
