#pragma once
// Turning raw stick, key and touch readings into movement axes: x right +, y up (forward) +.
#include "platform/math.h"

namespace sf {

/// Radial dead zone: a vector shorter than `deadZone` (a fraction of full deflection, in [0, 1)) reads as
/// zero; beyond it the length is rescaled from [deadZone, 1] to [0, 1], so movement starts smoothly at the
/// zone's edge. The result is at most 1 long. A vector with NaN in it reads as zero.
Vec2 ApplyDeadZone(Vec2 raw, float deadZone);

/// Axes from four direction keys; opposite keys cancel, diagonals are 1 long.
Vec2 KeyAxes(bool left, bool right, bool up, bool down);

/// Sum of several sources, shortened to at most 1 long.
Vec2 CombineAxes(Vec2 a, Vec2 b, Vec2 c);

}  // namespace sf
