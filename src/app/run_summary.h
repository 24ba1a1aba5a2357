#pragma once
#include <string>

namespace sf {

/// One line on how the run ended: the saved level number, the scene, game seconds, the player's deaths and
/// carried items, and the deposit points completed in the scene.
std::string RunSummary();

}  // namespace sf
