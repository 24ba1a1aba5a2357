#include "platform/display.h"

// The frame-pacing settings are the current world's (engine/current_world.cpp); what the build is, is not.
namespace sf::Display {

// Settled at compile time by NDEBUG, the macro that also switches off the standard assert.
bool IsDebugBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

}  // namespace sf::Display
