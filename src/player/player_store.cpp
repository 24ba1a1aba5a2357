// The player's carried items: counting, saving and the two displays (panel rows and the stack on the back).
#include "core/game_vault_manager.h"
#include "core/save_data_manager.h"
#include "items/drop.h"
#include "items/drop_info.h"
#include "items/one_shot_effect.h"
#include "platform/camera.h"
#include "platform/particles.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/tween.h"
#include "player/carried_stack_layout.h"
#include "player/player_move_controller.h"
#include "widgets/loot_effect.h"
#include "widgets/store_ui_element.h"

#include <algorithm>

namespace sf {
namespace {
// Saved records are matched by name, as they hold no DropInfo pointer. The result points into the
// vector, so use it before adding or erasing records.
StoreData* SavedRecordOf(std::vector<StoreData>& saved, const DropInfo* drop) {
    auto it = std::find_if(saved.begin(), saved.end(),
                           [&](const StoreData& r) { return r.DropName == drop->Name; });
    return it == saved.end() ? nullptr : &*it;
}

void DestroyChildren(GameObject& parent) {
    for (Transform* child : parent.transform().Children()) Destroy(child->gameObject());
}

}  // namespace

void PlayerMoveController::AddToStore(const DropInfo* drop) {
    if (drop == nullptr) return;
    if (store_.Contains(drop)) {
        store_.Add(drop, 1);
        if (StoreData* record = SavedRecordOf(saveStore, drop)) record->Count = store_.Count(drop);
    } else {
        store_.Set(drop, 1);
        saveStore.push_back({1, drop->Name});
    }
    ++itemsGathered;
    ShowLootLabel(drop);
    Services::Haptic().Vibrate(20);
    {
        // The ledger's count of collected items moves with the store, so a kill never splits them.
        const SettingsTransaction oneChange(Services::Settings());
        if (SaveStore()) SaveDataManager::AddLevelCollected(drop->Name, 1);
    }
    if (collectDropParticlePrefab)
        SpawnOneShot(*collectDropParticlePrefab, transform().Position(), Random::Rotation());
    RefreshStoreCanvas();
    RefreshStack();
    OnChangeStore.Invoke();
}

void PlayerMoveController::ShowLootLabel(const DropInfo* drop) {
    if (!lootEffectPrefab) return;
    LootEffect& label = Instantiate(
        *lootEffectPrefab, transform().Position() + Vec3{0, 2, 0} + Random::InsideUnitSphere(), kIdentity);
    Transform& at = label.transform();
    if (const Camera* view = camera.Get()) {
        // Uses the camera's rotation, not its position, so labels scattered by the random offset
        // all face the same way.
        const Quat rotation = view->transform().Rotation();
        at.LookAt(at.Position() + rotation * Vec3{0, 0, -1}, rotation * kUp);
    }
    label.Fill(drop, 1, false);
    // The callback runs after this function has returned, so it captures a pointer to the object
    // by value, not the local reference.
    GameObject* object = &label.gameObject();
    Tween::Sequence()
        .Append(Tween::MoveY(at, 1.0f, 1.0f).SetRelative().SetEase(Ease::OutBounce))
        .Join(Tween::Scale(at, 1.1f, 1.0f))
        .OnComplete([object] { Destroy(*object); });
}

// A kind that is not carried changes nothing and raises no event.
void PlayerMoveController::RemoveFromStore(const DropInfo* drop, int count) {
    if (!store_.Contains(drop)) return;
    OnChangeStore.Invoke();
    // Strictly greater, so no kind stays with a count of zero: taking 3 of 5 leaves 2, while
    // taking 5 or 7 removes the kind and its saved record.
    if (store_.Count(drop) > count) {
        store_.Set(drop, store_.Count(drop) - count);
        if (StoreData* record = SavedRecordOf(saveStore, drop)) record->Count = store_.Count(drop);
    } else {
        store_.Remove(drop);
        std::erase_if(saveStore, [&](const StoreData& r) { return r.DropName == drop->Name; });
    }
    Services::Haptic().Vibrate(10);
    SaveStore();
    RefreshStoreCanvas();
    RefreshStack();
}

bool PlayerMoveController::SaveStore() const {
    // After a win the level's progress is reset; items that land later must not bring it back.
    if (gameVaultManager != nullptr && gameVaultManager->IsLevelOver()) return false;
    SaveDataManager::SetPlayerStore(saveStore);
    SaveEarnedCoins();
    return true;
}

void PlayerMoveController::PrewarmCarrying() const {
    // The stack is made anew at each change, before the old one's destruction takes effect, so twice the
    // most shown, and as many again flying to a deposit point or out of a harvest.
    const auto shown = static_cast<std::size_t>(std::clamp(dropLimit, 0.0f, 100.0f));
    std::size_t kinds = 0;
    if (gameVaultManager != nullptr) {
        for (const Ref<Drop>& drop : gameVaultManager->allDrops) {
            if (!drop) continue;
            Prewarm(drop->gameObject(), 3 * shown);
            ++kinds;
        }
    }
    // A label rises for a second after each pickup; the panel's rows are made anew too.
    constexpr std::size_t kLabelsAlive = 4;
    if (lootEffectPrefab) Prewarm(lootEffectPrefab->gameObject(), kLabelsAlive);
    if (storeElementPrefab) Prewarm(storeElementPrefab->gameObject(), 2 * kinds);
    if (collectDropParticlePrefab) Prewarm(collectDropParticlePrefab->gameObject(), kLabelsAlive);
}

// Rebuilds the rows from the store on each change, so a removed kind needs no handling of its own.
// An empty store hides the whole panel.
void PlayerMoveController::RefreshStoreCanvas() {
    if (!storeCanvasContainer) return;
    DestroyChildren(*storeCanvasContainer);
    if (storeElementPrefab) {
        store_.ForEach([&](const DropInfo* kind, int count) {
            InstantiateUnder(*storeElementPrefab, storeCanvasContainer->transform()).Fill(kind, count);
        });
    }
    storeCanvasContainer->SetActive(!store_.Empty());
}

void PlayerMoveController::RefreshStack() {
    if (!isNeedStack || !stackContainer) return;
    DestroyChildren(*stackContainer);
    Transform& container = stackContainer->transform();
    int r = 0;
    store_.ForEach([&](const DropInfo* kind, int count) {
        const Drop* pattern = gameVaultManager ? gameVaultManager->GetDropByInfo(kind) : nullptr;
        const int shown = CarriedStack::ItemsShown(count, stackPerDrop, dropLimit);
        for (int i = 0; i < shown; ++i) {
            if (pattern == nullptr) break;
            Drop& item = InstantiateUnder(*pattern, container);
            item.RemovePhysics();
            item.transform().SetLocalPosition(
                CarriedStack::SlotPosition(r, gridSize, {xOffset, yOffset, zOffset}));
            ++r;
        }
    });
    container.SetLocalScale(startStackScale);
    // A bounce of a quarter of its height: a punch of tens would stretch the stack out of sight and turn it
    // inside out at every change, so the few items of a new stack would hardly ever be seen.
    Tween::PunchScale(container, stackPunch, 0.3f, 10, 1.0f).OnComplete([this] {
        if (stackContainer) stackContainer->transform().SetLocalScale(startStackScale);
    });
}

}  // namespace sf
