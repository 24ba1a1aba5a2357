#pragma once
#include "items/tutorial_callback.h"
#include "platform/fields.h"
#include "platform/ref.h"

namespace sf {

class BuildTower;

/// A tutorial target for "upgrade this tower": done once its build point has bought `upgrades` upgrades. A
/// build point itself counts as done as soon as its first tower stands, so a step that teaches upgrading
/// waits on this instead. It raises its completion once, in the first frame after the upgrade lands; an
/// upgrade restored from the save makes it done from the start.
class TowerUpgradeCallback : public TutorialCallback {
public:
    static constexpr auto Fields() {
        using T = TowerUpgradeCallback;
        return sf::Fields(TutorialCallback::Fields(), Field{"buildPoint", &T::buildPoint},
                          Field{"upgrades", &T::upgrades, Range{1, 100}});
    }

    bool IsPreComplete() const override;

    void Start() override;
    void Tick(float deltaSeconds) override;

private:
    Ref<BuildTower> buildPoint;
    int upgrades = 1;

    bool wasComplete = false;
};

}  // namespace sf
