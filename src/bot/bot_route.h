#pragma once
// How the bot finds its way on foot, with what a person sees: whether the straight way to a place is free of
// anything solid, and, when it is not, whether an opened gate leads there (a person knows the way into a
// location goes through its gate).
#include "platform/math.h"

namespace sf {

class GameObject;

/// True when nothing solid stands on the straight way from `from` to within `shortOf` metres of `to` (sampled
/// every half metre at waist height). Triggers, drops, `ignore` and everything under `traveller` do not
/// count.
bool ClearWay(const GameObject& traveller, Vec3 from, Vec3 to, const GameObject* ignore,
              float shortOf = 0.5f);

/// Where to head for to come within `shortOf` metres of `to` (whose object is `target`, or null): `to` itself
/// when that way is clear, else the pad of an opened gate from which it is clear (one that is also clear to
/// walk to from here first), else `to` (and the bot feels its way round). `reachable` is false only in that
/// last case.
Vec3 NextStop(const GameObject& traveller, Vec3 to, const GameObject* target, bool* reachable = nullptr,
              float shortOf = 0.5f);

}  // namespace sf
