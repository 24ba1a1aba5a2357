#include "combat/build_tower.h"

#include "combat/tower.h"
#include "core/analytics_controller.h"
#include "core/save_data_manager.h"
#include "items/one_shot_effect.h"
#include "items/scale_shake.h"
#include "platform/particles.h"
#include "platform/scene.h"
#include "platform/services.h"

#include <algorithm>

namespace sf {
namespace {
constexpr Vec3 kBuiltScale{1.0f};  // the tower's parent at rest, where each build's shake ends
}  // namespace

void BuildTower::Start() {
    const std::vector<TowerLevel> records = SaveDataManager::TowerLevels();
    const auto record =
        std::find_if(records.begin(), records.end(), [&](const TowerLevel& r) { return r.Id == id; });
    if (record != records.end()) {
        isBuilded = true;
        currentLevel = record->Level;
        // A save from content that gave this point more upgrades restores its last one, as a saved value
        // out of range reads as the nearest sound one.
        currentLevel = std::min(currentLevel, static_cast<int>(towerLevels.size()));
    }
    for (const auto& object : upgradeObjects)
        if (object) object->SetActive(false);
    const int levelBeforeRestore = currentLevel;
    RestoreCompletion();
    // A pre-built point that the bought list has just restored already stands; building it again here
    // would hand out an upgrade nobody paid for.
    if (isPreBuild && currentLevel == levelBeforeRestore) AfterTakenDrops(true);
    // The saved record counts towards the need in place now, the build or the next upgrade: a completion
    // empties the record (see TakeDrop::CheckOpen), so what it holds was handed for this need.
    if (currentLevel <= static_cast<int>(towerLevels.size())) RestoreProgress();
    FinishStart();
}

void BuildTower::AfterTakenDrops(bool isInit) {
    TakeDrop::AfterTakenDrops(isInit);
    // Items that arrive after the last upgrade (flights already under way) meet the old need again.
    if (isBuilded && currentLevel > static_cast<int>(towerLevels.size())) return;
    if (buildTowerParent)
        for (Transform* child : buildTowerParent->transform().Children()) Destroy(child->gameObject());
    const Ref<Tower>& chosen =
        isBuilded ? towerLevels[static_cast<std::size_t>(currentLevel - 1)].Tower : towerToBuild;
    if (chosen && buildTowerParent)
        InstantiateUnder(chosen->gameObject(), buildTowerParent->transform())
            .transform()
            .SetLocalPosition(Vec3{0.0f});
    for (const auto& object : hideAfterBuild)
        if (object) object->SetActive(false);
    showOnNeedDrop = upgradeObjects;
    if (!isInit && (!isPreBuild || isBuilded)) {
        PlayBuildEffects();
        const std::string_view towerName = chosen ? std::string_view(chosen->gameObject().Name()) : "";
        if (!isPreBuild && !isBuilded)
            AnalyticsController::BuiltTower(SaveDataManager::LastLevel(), towerName);
        if (isBuilded) {
            SaveUpgradeLevel();
            AnalyticsController::UpgradeTower(SaveDataManager::LastLevel(), towerName, currentLevel + 1);
        }
    }
    isBuilded = true;
    Services::Haptic().Pop();
    if (currentLevel < static_cast<int>(towerLevels.size())) {
        needDrops = towerLevels[static_cast<std::size_t>(currentLevel)].Drop;
        BeginStage();
        RefreshDropCanvas();
    }
    ++currentLevel;
}

void BuildTower::PlayBuildEffects() {
    if (particleOnBuildPrefab)
        SpawnOneShot(*particleOnBuildPrefab, transform().Position(),
                     particleOnBuildPrefab->transform().Rotation());
    if (!buildTowerParent) return;
    ShakeScaleBack(buildTowerParent->transform(), 0.35f, 1.0f, kBuiltScale);
}

void BuildTower::SaveUpgradeLevel() const {
    if (!MaySave()) return;
    std::vector<TowerLevel> records = SaveDataManager::TowerLevels();
    std::erase_if(records, [&](const TowerLevel& r) { return r.Id == id; });
    records.push_back(TowerLevel{id, currentLevel});
    SaveDataManager::SetTowerLevels(records);
}

}  // namespace sf
