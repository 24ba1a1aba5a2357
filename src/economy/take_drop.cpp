#include "economy/take_drop.h"

#include "core/game_vault_manager.h"
#include "core/save_data_manager.h"
#include "items/drop.h"
#include "items/drop_info.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "widgets/face_camera.h"
#include "widgets/store_ui_element.h"

#include <algorithm>

namespace sf {

bool TakeDrop::CanAddDrop() const {
    return !isLockedOnLosePlayerBase || vaultManager == nullptr || vaultManager->IsPlayerBaseAlive();
}

void TakeDrop::Start() {
    currentDrop.Clear();
    const std::vector<std::string> bought = SaveDataManager::LevelBuyObjects();
    if (std::find(bought.begin(), bought.end(), id) != bought.end()) {
        for (const DropCount& need : needDrops) currentDrop.Add(need.Drop, need.Count);
        CheckOpen(true);
    } else {
        const std::vector<LevelDrops> records = SaveDataManager::LevelDropObjects();
        const auto record =
            std::find_if(records.begin(), records.end(), [&](const LevelDrops& r) { return r.Id == id; });
        if (record != records.end() && vaultManager != nullptr) {
            for (const StoreData& saved : record->Store) {
                // A kind the catalogue no longer has cannot be counted; it is left out.
                if (const Drop* pattern = vaultManager->GetDropByName(saved.DropName))
                    currentDrop.Add(pattern->GetDropInfo(), saved.Count);
            }
        }
    }
    isCanvasShow = true;
    RefreshDropCanvas();
    if (vaultManager) vaultManager->OnPlayerBaseChangeState.AddListener<&TakeDrop::OnLosePlayerBase>(this);
    camera = Camera::Main();
}

void TakeDrop::OnTeardown() {
    if (vaultManager) vaultManager->OnPlayerBaseChangeState.RemoveListener<&TakeDrop::OnLosePlayerBase>(this);
}

int TakeDrop::NeedDropCount(const DropInfo* drop) const {
    for (const DropCount& need : needDrops)
        if (need.Drop == drop) return need.Count - currentDrop.Count(drop);
    return 0;
}

void TakeDrop::AddToStore(const DropInfo* drop) {
    currentDrop.Add(drop, 1);
    RefreshDropCanvas();
    CheckOpen(false);
}

void TakeDrop::CheckOpen(bool isInit) {
    for (const DropCount& need : needDrops)
        if (!currentDrop.Contains(need.Drop) || currentDrop.Count(need.Drop) < need.Count) return;
    AfterTakenDrops(isInit);
    std::vector<std::string> bought = SaveDataManager::LevelBuyObjects();
    if (std::find(bought.begin(), bought.end(), id) == bought.end()) {
        bought.push_back(id);
        SaveDataManager::SetLevelBuyObjects(bought);
    }
}

void TakeDrop::AfterTakenDrops(bool /*isInit*/) {
    isFillDrop = true;
    CallTutorialCallback();
}

void TakeDrop::SaveDropProgress() {
    std::vector<LevelDrops> records = SaveDataManager::LevelDropObjects();
    std::erase_if(records, [&](const LevelDrops& r) { return r.Id == id; });
    if (!isFillCanvas) return;
    LevelDrops record{id, {}};
    currentDrop.ForEach([&](const DropInfo* kind, int count) {
        if (kind != nullptr) record.Store.push_back({count, kind->Name});
    });
    records.push_back(std::move(record));
    SaveDataManager::SetLevelDropObjects(records);
}

void TakeDrop::RefreshDropCanvas() {
    ClearDropContainer();
    bool rows = false;
    for (const DropCount& need : needDrops) {
        const int missing = need.Count - currentDrop.Count(need.Drop);
        if (missing <= 0) continue;
        if (dropPrefab && dropContainer) {
            InstantiateUnder(*dropPrefab, dropContainer->transform()).Fill(need.Drop, missing);
        }
        rows = true;
    }
    isFillCanvas = rows && CanAddDrop();
    for (const auto& object : showOnNeedDrop)
        if (object) object->SetActive(isFillCanvas);
    if (!isFillCanvas && dropContainer) {
        Tween::KillTweens(dropContainer->transform());
        dropContainer->SetActive(false);
        isCanvasShow = false;
    }
}

void TakeDrop::ClearDropContainer() {
    if (!dropContainer) return;
    for (Transform* child : dropContainer->transform().Children()) Destroy(child->gameObject());
}

void TakeDrop::Tick(float /*deltaSeconds*/) {
    if (canvasTransform) FaceCameraDirection(canvasTransform->transform(), camera.Get());
    if (isFillCanvas) ChangeDropContainerState();
}

void TakeDrop::ChangeDropContainerState() {
    if (!dropContainer) return;
    const int n = Physics::OverlapSphere(transform().Position(), showCanvasRadius, checkPlayer, playerMask);
    dropContainer->SetActive(true);
    Transform& container = dropContainer->transform();
    if (n >= 1) {
        if (isCanvasShow) return;
        container.SetLocalScale(Vec3{1.0f});
        Tween::KillTweens(container);
        Tween::Scale(container, 1.2f, 0.3f).SetEase(Ease::OutBack);
        isCanvasShow = true;
    } else if (isCanvasShow) {
        container.SetLocalScale(Vec3{1.2f});
        Tween::KillTweens(container);
        Tween::Scale(container, 1.0f, 0.3f).SetEase(Ease::InBack);
        isCanvasShow = false;
    } else {
        container.SetLocalScale(Vec3{1.0f});
    }
}

void TakeDrop::OnLosePlayerBase(bool /*state*/) { RefreshDropCanvas(); }

}  // namespace sf
