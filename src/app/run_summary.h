#pragma once
#include <string>

namespace sf {

/// One line on how the run ended: the saved level number, the scene, game seconds, the player's deaths and
/// carried items, the deposit points completed in the scene, then the fight: `enemiesKilled`, the towers
/// standing, and the headquarters' hit points as a whole percentage ("no headquarters" on a level without).
std::string RunSummary(int enemiesKilled);

}  // namespace sf
