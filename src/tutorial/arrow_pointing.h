#pragma once
// How the tutorial's arrows point: the bobbing arrow over a target, and the arrow at the player's feet that
// turns toward it. Shared by the tutorial's steps and the one-time hints, so both look and move alike.
#include "platform/math.h"
#include "platform/tween.h"

namespace sf {

class GameObject;
class Transform;
class TutorialCallback;

/// Switches `arrow` on over `target`'s tutorial place (its own position without one) and starts its bobbing
/// in `sequence`, killing the bobbing held there before.
void PointArrowAt(GameObject& arrow, const TutorialCallback& target, TweenHandle& sequence);

/// Starts `arrow` bobbing from where it stands up by 2 units and back, once a second, in `sequence`, killing
/// the bobbing held there before.
void BobArrow(Transform& arrow, TweenHandle& sequence);

/// Switches the arrow at the player's feet on and turns it, level, toward `to`.
void TurnNavigationArrow(GameObject& navigation, Vec3 to);

}  // namespace sf
