#pragma once
#include "platform/audio.h"
#include "platform/math.h"

namespace sf {

struct CameraView;

/// Where the listener at `camera`'s focus (the ground it looks at) hears a sound made at `where`: panned by
/// where the point shows across a portrait screen, and farther the farther it is from the focus.
SoundPlace PlaceOf(const CameraView& camera, Vec3 where);

}  // namespace sf
