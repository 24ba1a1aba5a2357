#pragma once
// Frame pacing, build facts and the overlay's readability that the game sets or reads. The window (when there
// is one) applies the pacing; a headless run keeps the values so the game behaves the same.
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

/// How the overlay reads, as the player chose it: every widget text is drawn `TextScale()` times its
/// authored size (1 is the authored look), and with the colour-safe palette on, bars and screen effects
/// that have a colour-safe variant use it instead of telling things apart by red against green.
void SetTextScale(float scale);
float TextScale();
void SetColourSafe(bool on);
bool ColourSafe();

}  // namespace sf::Display
