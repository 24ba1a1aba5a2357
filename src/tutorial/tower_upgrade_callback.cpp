#include "tutorial/tower_upgrade_callback.h"

#include "combat/build_tower.h"

namespace sf {

// The build point counts its build as the first completion, so k upgrades bought is level k + 1.
bool TowerUpgradeCallback::IsPreComplete() const {
    return buildPoint && buildPoint->CurrentLevel() > upgrades;
}

void TowerUpgradeCallback::Start() { wasComplete = IsPreComplete(); }

void TowerUpgradeCallback::Tick(float /*deltaSeconds*/) {
    const bool complete = IsPreComplete();
    if (complete && !wasComplete) CallTutorialCallback();
    wasComplete = complete;
}

}  // namespace sf
