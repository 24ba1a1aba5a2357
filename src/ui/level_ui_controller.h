#pragma once
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"

#include <vector>

namespace sf {

class Button;
class Text;
class GameVaultManager;
class LoadLevelManager;
class ParticleSystem;

/// The level's screen overlay: the warning panel while the headquarters is under attack, the recovery panel
/// while it is lost, the win panel with its celebration, and the way on to the next level.
class LevelUIController : public Component {
public:
    /// Before the player (-100), whose start says the headquarters stands, and the headquarters, whose start
    /// may declare it lost again from its save: the screen listens by then and shows that loss.
    static constexpr int kExecutionOrder = -200;

    static constexpr auto Fields() {
        using L = LevelUIController;
        return sf::Fields(
            Field{"vaultManager", &L::vaultManager}, Field{"savePlayerBaseObject", &L::savePlayerBaseObject},
            Field{"recoveryPlayerBaseObject", &L::recoveryPlayerBaseObject},
            Field{"winContainer", &L::winContainer}, Field{"particlesOnWin", &L::particlesOnWin},
            Field{"levelManager", &L::levelManager}, Field{"nextLevelButton", &L::nextLevelButton},
            Field{"levelTitle", &L::levelTitle});
    }

    void Start() override;
    void OnTeardown() override;

    void PlayerBaseAttackState(bool state);
    /// `state` true: the headquarters stands.
    void PlayerBaseLoseState(bool state);
    void ShowWinContainer();
    /// Leaves the level (its progress reset, and not written again by this scene as it unloads) and loads the
    /// level of the saved number: the next one after a win, the same one from its start otherwise.
    void StartNextLevel();

    GameVaultManager* vaultManager = nullptr;
    Ref<GameObject> savePlayerBaseObject;
    Ref<GameObject> recoveryPlayerBaseObject;
    Ref<GameObject> winContainer;
    std::vector<Ref<ParticleSystem>> particlesOnWin;
    LoadLevelManager* levelManager = nullptr;
    /// The win panel's control; a tap on it starts the next level.
    Ref<Button> nextLevelButton;
    /// The title at the top: its authored text with "{0}" replaced by the saved level number, which keeps
    /// counting past the last authored level while the scenes repeat.
    Ref<Text> levelTitle;

private:
    void ShowLevelNumber();
};

}  // namespace sf
