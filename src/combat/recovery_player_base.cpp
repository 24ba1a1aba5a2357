/*
 * Restarts a deposit point's collection when the headquarters is lost, and calls Recovery on the
 * headquarters once the point is filled.
 */
#include "combat/recovery_player_base.h"

#include "combat/player_base.h"

namespace sf {

void RecoveryPlayerBase::Start() {
    TakeDrop::Start();
    if (IsPreComplete() && playerBase && playerBase->CurrentHp() <= 0.0f) Prepare();
}

void RecoveryPlayerBase::Prepare() {
    BeginStage();
    RefreshDropCanvas();
}

void RecoveryPlayerBase::AfterTakenDrops(bool isInit) {
    TakeDrop::AfterTakenDrops(isInit);
    // An initializing call stops here, so it neither refills the hit points nor fires the tutorial
    // callback.
    if (isInit) return;
    if (playerBase) playerBase->Recovery();
    CallTutorialCallback();
}

void RecoveryPlayerBase::OnDisable() {
    currentDrop.Clear();
    for (const DropCount& need : needDrops) currentDrop.Add(need.Drop, need.Count);
    RefreshDropCanvas();
    if (dropContainer) dropContainer->SetActive(false);
}

}  // namespace sf
