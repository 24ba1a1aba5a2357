/*
 * Turns a saved level number into a scene name and asks for that scene, wrapping numbers past the
 * last level.
 */
#include "core/load_level_manager.h"

#include "platform/scene.h"

namespace sf {

int LoadLevelManager::GetLevelToLoad(int number) const {
    if (number < 1) return 1;
    if (number <= totalLevels) return number;
    const int cycle = totalLevels - tutorialLevels;
    // With 10 levels, 2 of them tutorial, 11 gives offset 0 and level 3, 18 gives level 10, and 19
    // wraps to level 3.
    const int offset = number - totalLevels - 1;
    const int remainder = cycle == 0 ? offset : offset % cycle;  // no cycle: the number stands as it is
    return tutorialLevels + remainder + 1;
}

std::string LoadLevelManager::SceneName(int mappedNumber) { return "Level " + std::to_string(mappedNumber); }

void LoadLevelManager::LoadLevel(int number) const { LoadScene(SceneName(GetLevelToLoad(number))); }

}  // namespace sf
