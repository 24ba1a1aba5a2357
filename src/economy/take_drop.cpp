#include "economy/take_drop.h"

#include "core/game_vault_manager.h"
#include "core/progression.h"
#include "core/save_data_manager.h"
#include "items/drop.h"
#include "items/drop_info.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "platform/tween.h"
#include "platform/ui_widgets.h"
#include "widgets/face_camera.h"
#include "widgets/store_ui_element.h"

#include <algorithm>

namespace sf {

// Locked only while the flag is set, a vault manager exists and the player base is not alive;
// without a manager the point stays open.
bool TakeDrop::CanAddDrop() const {
    return !isLockedOnLosePlayerBase || vaultManager == nullptr || vaultManager->IsPlayerBaseAlive();
}

void TakeDrop::Start() {
    needDrops = GrownNeeds(needDrops);
    if (!RestoreCompletion()) RestoreProgress();
    FinishStart();
}

bool TakeDrop::RestoreCompletion() {
    currentDrop.Clear();
    onTheWay.Clear();
    const std::vector<std::string> bought = SaveDataManager::LevelBuyObjects();
    if (std::find(bought.begin(), bought.end(), id) == bought.end()) return false;
    for (const DropCount& need : needDrops) currentDrop.Add(need.Drop, need.Count);
    CheckOpen(true);
    return true;
}

void TakeDrop::RestoreProgress() {
    const std::vector<LevelDrops> records = SaveDataManager::LevelDropObjects();
    const auto record =
        std::find_if(records.begin(), records.end(), [&](const LevelDrops& r) { return r.Id == id; });
    if (record == records.end() || vaultManager == nullptr) return;
    for (const StoreData& saved : record->Store) {
        // A kind the catalogue no longer has cannot be counted; it is left out.
        if (const Drop* pattern = vaultManager->GetDropByName(saved.DropName))
            currentDrop.Add(pattern->GetDropInfo(), saved.Count);
    }
    // The record may already meet the need: the last items were on their way when the app ended, or the need
    // was lowered since. The completion never ran, so it runs now as it would have in play.
    if (!needDrops.empty()) CheckOpen(false);
}

void TakeDrop::FinishStart() {
    isCanvasShow = true;
    RefreshDropCanvas();
    if (vaultManager) vaultManager->OnPlayerBaseChangeState.AddListener<&TakeDrop::OnLosePlayerBase>(this);
    camera = Camera::Main();
}

void TakeDrop::BeginStage() {
    currentDrop.Clear();
    stageSettled_ = false;
}

void TakeDrop::OnPauseChange(bool paused) {
    if (paused) SaveDropProgress();
}

void TakeDrop::OnTeardown() {
    SaveDropProgress();
    if (vaultManager) vaultManager->OnPlayerBaseChangeState.RemoveListener<&TakeDrop::OnLosePlayerBase>(this);
}

// Units on their way are not subtracted: with a need of 10, 4 arrived and 3 sent, the answer is 6.
// A kind the point does not ask for gives 0.
int TakeDrop::NeedDropCount(const DropInfo* drop) const {
    for (const DropCount& need : needDrops)
        if (need.Drop == drop) return need.Count - currentDrop.Count(drop);
    return 0;
}

void TakeDrop::AddToStore(const DropInfo* drop) {
    currentDrop.Add(drop, 1);
    // Arrived, no longer on its way: the saved record, which counts both, stays right without a write.
    if (const int coming = onTheWay.Count(drop); coming > 1)
        onTheWay.Set(drop, coming - 1);
    else
        onTheWay.Remove(drop);
    RefreshDropCanvas();
    CheckOpen(false);
}

void TakeDrop::CheckOpen(bool isInit) {
    for (const DropCount& need : needDrops)
        if (!currentDrop.Contains(need.Drop) || currentDrop.Count(need.Drop) < need.Count) return;
    // What arrived is used up and the record moves on to the next need (units still on their way), in one
    // change with the completion's own writes; a later arrival that meets the same need again settles
    // nothing.
    const bool settles = !isInit && !stageSettled_ && MaySave();
    stageSettled_ = true;
    const DropStore arrived = currentDrop;
    const SettingsTransaction oneChange(Services::Settings());
    AfterTakenDrops(isInit);
    if (!MaySave()) return;
    static std::vector<std::string> bought;  // read at every completion: keeps its memory
    SaveDataManager::ReadLevelBuyObjects(bought);
    if (std::find(bought.begin(), bought.end(), id) == bought.end()) {
        bought.push_back(id);
        SaveDataManager::SetLevelBuyObjects(bought);
    }
    if (!settles) return;
    arrived.ForEach([](const DropInfo* kind, int count) {
        if (kind != nullptr) SaveDataManager::AddLevelSpent(kind->Name, count);
    });
    WriteRecord(onTheWay);
}

void TakeDrop::AfterTakenDrops(bool /*isInit*/) {
    isFillDrop = true;
    CallTutorialCallback();
}

bool TakeDrop::MaySave() const { return vaultManager == nullptr || !vaultManager->IsLevelOver(); }

std::vector<DropCount> TakeDrop::GrownNeeds(const std::vector<DropCount>& authored) const {
    std::vector<DropCount> needs = authored;
    const Progression* progression = vaultManager ? vaultManager->progression : nullptr;
    if (progression == nullptr) return needs;
    const int level = SaveDataManager::LastLevel();
    for (DropCount& need : needs) need.Count = progression->NeedCount(need.Count, level);
    return needs;
}

void TakeDrop::SaveDropProgress() {
    // A met or locked point writes nothing: its record already counts everything sent to it (WriteProgress at
    // every hand-over), and arrivals only move units from on their way to arrived.
    if (isFillCanvas) WriteProgress();
}

void TakeDrop::ExpectDrops(const DropStore& sent) {
    sent.ForEach([&](const DropInfo* kind, int count) { onTheWay.Add(kind, count); });
    WriteProgress();
}

void TakeDrop::WriteProgress() const {
    if (!MaySave()) return;
    static DropStore counted;  // written at every hand-over: keeps its memory
    counted = currentDrop;
    onTheWay.ForEach([&](const DropInfo* kind, int count) { counted.Add(kind, count); });
    WriteRecord(counted);
}

void TakeDrop::WriteRecord(const DropStore& counted) const {
    // Written at every hand-over, so the records read and written back keep their memory between writes.
    static std::vector<LevelDrops> records;
    SaveDataManager::ReadLevelDropObjects(records);
    // This point's record goes last, after the others in their order; a point with nothing counted has none.
    auto own = std::find_if(records.begin(), records.end(), [&](const LevelDrops& r) { return r.Id == id; });
    if (own == records.end()) {
        records.emplace_back().Id.assign(id);
    } else {
        std::rotate(own, own + 1, records.end());
        // Later records of the same id (a save edited by hand) are dropped, as before.
        std::erase_if(records, [&](const LevelDrops& r) { return r.Id == id && &r != &records.back(); });
    }
    std::vector<StoreData>& store = records.back().Store;
    std::size_t kinds = 0;
    counted.ForEach([&](const DropInfo* kind, int count) {
        if (kind == nullptr) return;
        if (kinds == store.size()) store.emplace_back();
        store[kinds].Count = count;
        store[kinds++].DropName.assign(kind->Name);
    });
    store.resize(kinds);
    if (store.empty()) records.pop_back();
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
    if (Slider* bar = fillBar.Get()) {
        int needed = 0, arrived = 0;
        for (const DropCount& need : needDrops) {
            needed += std::max(need.Count, 0);
            arrived += std::clamp(currentDrop.Count(need.Drop), 0, std::max(need.Count, 0));
        }
        bar->minValue = 0.0f;
        bar->maxValue = static_cast<float>(std::max(needed, 1));
        bar->value = static_cast<float>(arrived);
        bar->gameObject().SetActive(isFillCanvas);
    }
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

// Tweens start only when the player crosses the radius; isCanvasShow remembers the last side. The
// overlap buffer has room for one collider, enough to tell whether somebody is near.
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

// Losing or regaining the base can change CanAddDrop, which the refresh asks again, so the passed
// state is not needed.
void TakeDrop::OnLosePlayerBase(bool /*state*/) { RefreshDropCanvas(); }

}  // namespace sf
