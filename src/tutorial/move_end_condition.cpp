/*
 * Listens for the vault manager's move event and unsubscribes before completing, so one tracking
 * completes on one move; without a manager it never listens.
 */
#include "tutorial/move_end_condition.h"

#include "core/game_vault_manager.h"

namespace sf {

void MoveEndCondition::Track(Transform& /*arrow*/) {
    if (vaultManager) vaultManager->OnPlayerMove.AddListener<&MoveEndCondition::OnPlayerMove>(this);
}

void MoveEndCondition::ForceStop() {
    if (vaultManager) vaultManager->OnPlayerMove.RemoveListener<&MoveEndCondition::OnPlayerMove>(this);
}

void MoveEndCondition::OnPlayerMove() {
    ForceStop();
    Complete();
}

}  // namespace sf
