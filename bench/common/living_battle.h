#pragma once
// The living heavy battle, as a content scene on the bundled templates: lanes side by side on one field, each
// 140 m long with a keep at its south end, 40 crossbow towers in four rows of ten on the 30 m before it and
// two camps at its north end, each sending a wave of grunts every second. The grunts have their authored
// health, so the towers, the keep and the player kill them, they drop their wood, and the camps' waves
// replace them; one player (on the first lane) walks a patrol up and down among the towers, fights what
// comes near and picks up what falls there.
#include "content/content_loader.h"
#include "platform/math.h"

#include <string>

namespace sf::bench {

inline constexpr const char* kLivingBattleScene = "Living battle";
/// Grunts each camp sends every second.
inline constexpr int kLivingBattleWave = 2;

/// The scene's content file: `lanes` lanes of 40 m x 140 m.
ContentSource LivingBattleSource(int lanes);

/// The stick of the player's patrol at game time `seconds`: 30 m up the lane, a step aside, back down, a
/// step back, twelve seconds a round, as a thumb would hold it.
Vec2 LivingBattleStick(double seconds);

}  // namespace sf::bench
