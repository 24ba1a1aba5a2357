#pragma once
#include "platform/math.h"

namespace sf {

class ParticleSystem;

/// The one-shot effect pattern: a copy of the effect's template at a point, destroyed after the effect's
/// duration. Returns the copy's effect.
ParticleSystem& SpawnOneShot(const ParticleSystem& effectTemplate, Vec3 position, Quat rotation);

}  // namespace sf
