#pragma once
#include "platform/math.h"

#include <cstdint>

namespace sf::Random {

/// Restarts the game's random sequence; the same seed gives the same sequence on every machine.
void Seed(uint64_t seed);
/// A float in [0, 1], both ends included.
float Value();
/// A float in [min, max].
float Range(float min, float max);
/// An int in [min, max), or min when the range is empty.
int Range(int min, int max);
/// A point inside the sphere of radius 1, uniformly distributed over its volume.
Vec3 InsideUnitSphere();
/// A rotation drawn uniformly from all rotations.
Quat Rotation();

}  // namespace sf::Random
