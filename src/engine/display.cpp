#include "platform/display.h"

namespace sf::Display {
namespace {
int g_targetFrameRate = 60;
int g_vSyncCount = 1;
int g_refreshRateHz = 60;
}  // namespace

void SetTargetFrameRate(int framesPerSecond) { g_targetFrameRate = framesPerSecond; }
int TargetFrameRate() { return g_targetFrameRate; }
void SetVSyncCount(int count) { g_vSyncCount = count; }
int VSyncCount() { return g_vSyncCount; }
int RefreshRateHz() { return g_refreshRateHz; }
void SetRefreshRateHz(int hertz) { g_refreshRateHz = hertz > 0 ? hertz : 60; }

bool IsDebugBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

}  // namespace sf::Display
