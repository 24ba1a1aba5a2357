#pragma once
// The heavy battle far beyond any level, as the benchmarks that run it and draw it build it: lanes side by
// side, each a 40 m x 140 m stretch of one field with a keep at its south end, 500 grunts spread along it
// walking south, 40 crossbow towers in two rows beside it, 200 slow arrows homing on its farthest grunts
// and 300 loose drops. Grunts cannot die (their hit points are out of reach), so the crowd stays the same
// while it is measured.
#include "headless_game.h"

namespace sf::bench {

constexpr float kHeavyBattleLaneWidth = 40.0f;

/// The ground, `width` wide and as long as a lane, centred on x = `centreX`, walkable and with the
/// navigation surface that builds its mesh.
void BuildHeavyBattleField(float centreX, float width);
/// One lane's keep, towers, grunts, arrows and drops, centred on x = `x`.
void BuildHeavyBattleLane(const HeadlessGame& game, float x);

}  // namespace sf::bench
