#pragma once
// Frame pacing and build facts the game sets or reads at start-up. The window (when there is one) applies
// the pacing; a headless run keeps the values so the game behaves the same.
namespace sf::Display {

void SetTargetFrameRate(int framesPerSecond);
int TargetFrameRate();
/// 0: present without waiting for the vertical blank; 1: on every blank.
void SetVSyncCount(int count);
int VSyncCount();
/// The refresh rate in hertz of the display's current mode (60 when nothing better is known).
int RefreshRateHz();
void SetRefreshRateHz(int hertz);  // the window reports what the display has
bool IsDebugBuild();

}  // namespace sf::Display
