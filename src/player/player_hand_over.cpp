// Handing carried items to a deposit point: taken from the store at once, launched one by one in a random
// order with shrinking pauses, and the point's progress saved once they have had time to land. The point's
// record counts them from the start, written in one change with the player's store.
#include "core/game_vault_manager.h"
#include "economy/take_drop.h"
#include "items/drop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "player/carried_stack_layout.h"
#include "player/player_move_controller.h"

#include <algorithm>

namespace sf {

void PlayerMoveController::StartHandOver(TakeDrop& point) {
    DropStore handed;
    {
        // A kill at any moment finds each handed item either still carried or counted at the point.
        const SettingsTransaction oneChange(Services::Settings());
        for (const DropStore::Entry& held : store_.Entries()) {
            const int need = point.NeedDropCount(held.kind);
            if (need <= 0) continue;
            const int n = need < held.count ? need : held.count;
            RemoveFromStore(held.kind, n);
            handed.Set(held.kind, n);
        }
        if (!handed.Empty()) point.ExpectDrops(handed);
    }
    // The entry goes in before the routine runs, so a routine that ends at once can take it out again.
    currentGiveDrop.emplace_back(Ref<TakeDrop>(point), RoutineHandle{});
    const RoutineHandle handle = StartRoutine(GiveDropFromStore(std::move(handed), Ref<TakeDrop>(point)));
    for (auto& entry : currentGiveDrop)
        if (entry.first.Get() == &point) entry.second = handle;
}

Vec3 PlayerMoveController::StackTop() const {
    if (!isNeedStack || !stackContainer) return transform().Position() + Vec3{0.0f, 1.5f, 0.0f};
    int shown = 0;
    store_.ForEach([&](const DropInfo*, int count) {
        shown += CarriedStack::ItemsShown(count, stackPerDrop, dropLimit);
    });
    return stackContainer->transform().TransformPoint(
        CarriedStack::SlotPosition(shown, gridSize, {xOffset, yOffset, zOffset}));
}

Routine PlayerMoveController::GiveDropFromStore(DropStore drops, Ref<TakeDrop> takeDrop) {
    struct Keyed {
        float key;
        uint32_t place;  // equal keys keep the store's order, as a stable sort would, without its buffer
        const DropInfo* kind;
    };
    PooledList<Keyed> launches;
    drops.ForEach([&](const DropInfo* kind, int count) {
        for (int i = 0; i < count; ++i)
            launches.push_back({0.0f, static_cast<uint32_t>(launches.size()), kind});
    });
    float lastDelay = giveDropDelay;
    for (Keyed& k : launches) k.key = Random::Value();
    std::sort(launches.begin(), launches.end(), [](const Keyed& a, const Keyed& b) {
        return a.key < b.key || (a.key == b.key && a.place < b.place);
    });

    for (const Keyed& launch : launches) {
        const Drop* pattern = gameVaultManager ? gameVaultManager->GetDropByInfo(launch.kind) : nullptr;
        if (pattern != nullptr && takeDrop) {
            const Vec3 at = transform().Position() + Random::InsideUnitSphere() * deltaDropCreate;
            Drop& copy = Instantiate(*pattern, at, Random::Rotation());
            copy.SetTarget(*takeDrop, true);
            copy.ShowFlightFrom(StackTop());
        }
        if (lastDelay > giveDropDelayStep) {
            co_await WaitForSeconds{lastDelay};
            lastDelay -= giveDropDelayStep;
        }
    }
    co_await WaitForSeconds{3.0f};
    if (takeDrop) takeDrop->SaveDropProgress();
    std::erase_if(currentGiveDrop, [&](const auto& entry) { return entry.first == takeDrop; });
}

}  // namespace sf
