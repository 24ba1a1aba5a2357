#pragma once
#include "platform/asset.h"
#include "platform/fields.h"

#include <string>

namespace sf {

/// Maps saved level numbers to level scenes and loads them. The first `totalLevels` numbers have scenes of
/// their own; later numbers cycle through the levels after the tutorial, so the tutorial is never replayed.
class LoadLevelManager : public Asset {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"totalLevels", &LoadLevelManager::totalLevels},
                          Field{"tutorialLevels", &LoadLevelManager::tutorialLevels});
    }

    /// Loads "Level {n}" for the mapped number at the end of the frame. A number below 1 cannot name a
    /// scene and loads level 1.
    void LoadLevel(int number) const;

    /// The level whose scene `number` plays.
    int GetLevelToLoad(int number) const;
    static std::string SceneName(int mappedNumber);

    int totalLevels = 1;
    int tutorialLevels = 0;
};

}  // namespace sf
