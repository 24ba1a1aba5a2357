#include "core/game_vault_manager.h"

#include "core/analytics_controller.h"
#include "core/hideable_enemy.h"
#include "core/progression.h"
#include "core/save_data_manager.h"
#include "items/drop.h"
#include "items/drop_info.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/settings_store.h"

#include <algorithm>
#include <limits>

namespace sf {

void GameVaultManager::HideAllWalkableEnemies() {
    for (HideableEnemy* enemy : FindObjectsOfType<HideableEnemy>()) enemy->Kill(false);
}

void GameVaultManager::LosePlayerBase() {
    HideAllWalkableEnemies();
    isPlayerBaseAlive_ = false;
    SaveDataManager::SetLevelBaseLost(true);
    AnalyticsController::LosePlayerBase(SaveDataManager::LastLevel());
    OnPlayerBaseChangeState.Invoke(false);
}

void GameVaultManager::PlayerWin(int time, int deathCount) {
    isLevelOver_ = true;
    // Before the listeners hear of the win, so the win panel shows what it earned. The par star counts the
    // level's whole play time: the player saves it before it wins, and a quit and resume does not restart it.
    const int played = std::max(time, SaveDataManager::LevelPlaySeconds());
    if (progression)
        progression->RecordWin(SaveDataManager::LastLevel(), static_cast<float>(played),
                               !isPlayerBaseAlive_ || SaveDataManager::LevelBaseLost());
    OnPlayerWin.Invoke();
    HideAllWalkableEnemies();
    const int level = SaveDataManager::LastLevel();
    AnalyticsController::LevelFinish(level, time, deathCount);
    // The next level and its empty progress are one change: a kill between them would start the next level
    // with what the won one held.
    const SettingsTransaction oneChange(Services::Settings());
    // The count never wraps: at the largest number the player keeps replaying the last level it maps to.
    SaveDataManager::SetLastLevel(level < std::numeric_limits<int>::max() ? level + 1 : level);
    ResetPlayerSave();
}

void GameVaultManager::ResetPlayerSave() {
    const SettingsTransaction oneChange(Services::Settings());
    SaveDataManager::SetPlayerStore({});
    SaveDataManager::SetLevelDropObjects({});
    SaveDataManager::SetLevelBuyObjects({});
    SaveDataManager::SetTowerLevels({});
    SaveDataManager::SetDestroyedEnemyBases({});
    SaveDataManager::SetPlayerHp(1.0f);
    SaveDataManager::SetPlayerBaseHp(1.0f);
    SaveDataManager::SetLevelBaseLost(false);
    SaveDataManager::SetLevelPlaySeconds(0);
    SaveDataManager::SetStoreDataList(SaveDataManager::LEVEL_COLLECTED, {});
    SaveDataManager::SetStoreDataList(SaveDataManager::LEVEL_SPENT, {});
}

void GameVaultManager::LeaveLevel() {
    isLevelOver_ = true;
    ResetPlayerSave();
}

void GameVaultManager::RecoveryPlayerBase() {
    isPlayerBaseAlive_ = true;
    OnPlayerBaseChangeState.Invoke(true);
}

Drop* GameVaultManager::GetDropByInfo(const DropInfo* info) const {
    // Empty catalogue slots are skipped, and the comparison is by pointer, so an equal name is not
    // enough here.
    for (const Ref<Drop>& drop : allDrops)
        if (drop && drop->GetDropInfo() == info) return drop.Get();
    return nullptr;
}

Drop* GameVaultManager::GetDropByName(std::string_view dropName) const {
    for (const Ref<Drop>& drop : allDrops)
        if (drop && drop->GetDropInfo() != nullptr && drop->GetDropInfo()->Name == dropName)
            return drop.Get();
    return nullptr;
}

void GameVaultManager::SpawnLoot(std::span<const DropCount> loot, Vec3 position) const {
    for (const DropCount& entry : loot) {
        for (int i = 0; i < entry.Count; ++i) {
            const Drop* pattern = GetDropByInfo(entry.Drop);
            // Ends only this entry; the following ones still spawn. A count of 0 or less never
            // gets this far.
            if (pattern == nullptr) break;
            Instantiate(*pattern, position, Random::Rotation());
        }
    }
}

}  // namespace sf
