/*
 * Turns each haptic effect into one rumble with a strength and a duration. device_ stays null
 * unless Initialize opens a device that accepts rumble, and Rumble checks it, so calls made before
 * that or without hardware do nothing.
 */
#include "device/sdl_haptics.h"

#include <SDL.h>

namespace sf {

SdlHaptics::~SdlHaptics() {
    if (device_ != nullptr) SDL_HapticClose(device_);
    if (initialized_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHaptics::Initialize() {
    if (initialized_) return;
    // Kept apart from device_, because the subsystem must be shut down even when no device opened.
    initialized_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    if (!initialized_ || SDL_NumHaptics() < 1) return;
    device_ = SDL_HapticOpen(0);
    if (device_ != nullptr && SDL_HapticRumbleInit(device_) != 0) {
        SDL_HapticClose(device_);
        device_ = nullptr;
    }
}

void SdlHaptics::Rumble(float strength, int milliseconds) {
    if (device_ != nullptr && milliseconds > 0)
        SDL_HapticRumblePlay(device_, strength, static_cast<Uint32>(milliseconds));
}

void SdlHaptics::Pop() { Rumble(0.8f, 25); }

void SdlHaptics::Nope() {
    // One rumble stands for the three beats: SDL's simple rumble cannot queue a pattern without blocking.
    Rumble(0.6f, 300);
}

void SdlHaptics::Vibrate(int milliseconds) { Rumble(0.5f, milliseconds); }

}  // namespace sf
