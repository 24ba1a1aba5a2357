#pragma once
// How the bot finds its way on foot, with what a person sees: whether the straight way to a place is free of
// anything solid, and, when it is not, whether an opened gate leads there (a person knows the way into a
// location goes through its gate).
#include "bot/bot_view.h"
#include "platform/math.h"

namespace sf {

/// Where the player heads for to come within `shortOf` metres of `to` (where `target` stands, or nothing):
/// `to` itself when that way is clear, else the pad of an opened gate from which it is clear (one that is
/// also clear to walk to from here first), else `to` (and the bot feels its way round). `reachable` is false
/// only in that last case.
Vec3 NextStop(const View& view, Vec3 to, const Seen& target, bool* reachable = nullptr, float shortOf = 0.5f);

}  // namespace sf
