#pragma once
#include "economy/take_drop.h"

#include <vector>

namespace sf {

class ParticleSystem;
class Tower;

/// A build point: a deposit point whose first completion builds a tower under buildTowerParent and whose
/// every later completion replaces it by the tower of the next upgrade, until the last one. A pre-built
/// point has its base tower from the start. The number of upgrades bought is saved per point and rebuilt
/// when the level starts again.
class BuildTower : public TakeDrop {
public:
    /// One upgrade: what it costs and the tower that stands once it is bought.
    struct TowerLevels {
        static constexpr auto Fields() {
            return sf::Fields(Field{"Drop", &TowerLevels::Drop}, Field{"Tower", &TowerLevels::Tower});
        }
        std::vector<DropCount> Drop;
        Ref<sf::Tower> Tower;
    };

    static constexpr auto Fields() {
        using B = BuildTower;
        return sf::Fields(TakeDrop::Fields(), Field{"towerToBuild", &B::towerToBuild},
                          Field{"hideAfterBuild", &B::hideAfterBuild},
                          Field{"buildTowerParent", &B::buildTowerParent},
                          Field{"isPreBuild", &B::isPreBuild}, Field{"towerLevels", &B::towerLevels},
                          Field{"particleOnBuildPrefab", &B::particleOnBuildPrefab},
                          Field{"upgradeObjects", &B::upgradeObjects});
    }

    /// A tower stands.
    bool IsPreComplete() const override { return isBuilded; }
    /// Completions so far: 0 before the build, 1 after it, k + 1 after the k-th upgrade.
    int CurrentLevel() const { return currentLevel; }

    void Start() override;

protected:
    void AfterTakenDrops(bool isInit) override;

private:
    void PlayBuildEffects();
    void SaveUpgradeLevel() const;

    Ref<Tower> towerToBuild;
    std::vector<Ref<GameObject>> hideAfterBuild;
    Ref<GameObject> buildTowerParent;
    bool isPreBuild = false;
    std::vector<TowerLevels> towerLevels;
    Ref<ParticleSystem> particleOnBuildPrefab;
    std::vector<Ref<GameObject>> upgradeObjects;

    bool isBuilded = false;
    int currentLevel = 0;
};

}  // namespace sf
