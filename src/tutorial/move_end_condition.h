#pragma once
#include "platform/fields.h"
#include "tutorial/tutorial_end_condition.h"

namespace sf {

class GameVaultManager;

/// Met in the first physics tick in which the player moves. Shows no arrow.
class MoveEndCondition : public TutorialEndCondition {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"vaultManager", &MoveEndCondition::vaultManager});
    }

    void Track(Transform& arrow) override;
    void ForceStop() override;

    GameVaultManager* vaultManager = nullptr;

private:
    void OnPlayerMove();
};

}  // namespace sf
