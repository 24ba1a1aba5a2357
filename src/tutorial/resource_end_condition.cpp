/*
 * Ends a tutorial step once the player's store holds enough of one item, and meanwhile keeps an
 * arrow over a matching node. Track gathers the nodes, then sets two things going: a listener that
 * tests the store on each change, and a routine run by the player that picks the nearest node
 * after each physics tick. ForceStop takes both down, whether the goal is met or the caller gives
 * up.
 */
#include "tutorial/resource_end_condition.h"

#include "economy/resource.h"
#include "items/drop.h"
#include "platform/scene.h"
#include "player/player_move_controller.h"
#include "tutorial/arrow_pointing.h"
#include "tutorial/nearest_harvestable.h"

namespace sf {

namespace {
constexpr float kArrowHeight = 4.0f;
}  // namespace

void ResourceEndCondition::Track(Transform& arrow) {
    ForceStop();  // a condition tracked again while still tracking starts over instead of watching twice
    resources.clear();
    for (Resource* node : FindObjectsOfType<Resource>()) {
        const Drop* drop = node->GetDrop();
        if (drop && drop->GetDropInfo() == dropInfo) resources.emplace_back(node);
    }
    player = FindObjectOfType<PlayerMoveController>();
    arrowTransform = &arrow.gameObject();
    lastClosestResource = nullptr;
    // Content loading refuses a scene with a resource step and no player (CheckTutorialScene).
    if (!player) return;
    isTracking = true;
    player->OnChangeStore.AddListener<&ResourceEndCondition::OnChangePlayerStore>(this);
    arrow.gameObject().SetActive(true);
    updateCoroutine = player->StartRoutine(PlayerUpdate());
    // Items already held raise no change, so the store is tested once by hand. This comes last
    // because it can complete at once, and ForceStop then needs the listener, the routine and the
    // flag in place.
    OnChangePlayerStore();
}

void ResourceEndCondition::ForceStop() {
    if (!isTracking) return;
    isTracking = false;
    if (PlayerMoveController* watched = player.Get()) {
        watched->StopRoutine(updateCoroutine);
        watched->OnChangeStore.RemoveListener<&ResourceEndCondition::OnChangePlayerStore>(this);
    }
    Tween::Kill(sequence);
    sequence = {};
    if (GameObject* arrow = arrowTransform.Get()) arrow->SetActive(false);
}

void ResourceEndCondition::OnChangePlayerStore() {
    const PlayerMoveController* watched = player.Get();
    if (!watched || !watched->Store().Contains(dropInfo) || watched->Store().Count(dropInfo) < count) return;
    // Stopping comes first: a listener of Complete may start a step that tracks this same
    // condition, and a later stop would end that new tracking.
    ForceStop();
    Complete();
}

Resource* ResourceEndCondition::ClosestHarvestable() const {
    return NearestHarvestable(resources, player->transform().Position(),
                              [](const Resource&) { return true; });
}

Routine ResourceEndCondition::PlayerUpdate() {
    for (;;) {
        co_await WaitForPhysicsTick{};
        GameObject* arrow = arrowTransform.Get();
        if (!arrow) continue;
        Resource* closest = ClosestHarvestable();
        if (!closest) {
            arrow->SetActive(false);
            continue;
        }
        if (closest == lastClosestResource.Get()) continue;
        arrow->SetActive(true);
        lastClosestResource = closest;
        arrow->transform().SetPosition(closest->transform().Position() + Vec3{0.0f, kArrowHeight, 0.0f});
        // The arrow is a top object of the scene, so its own height is its world height.
        BobArrow(arrow->transform(), sequence);
    }
}

}  // namespace sf
