/*
 * Runs a harvest node's cycle: each hit lowers the count, hides a piece and plays effects, and the
 * last hit starts a routine that restores the node after a wait. The count decides whether a hit
 * is allowed, so it must stay in step with the visible pieces.
 */
#include "economy/resource.h"

#include "items/one_shot_effect.h"
#include "items/scale_shake.h"
#include "platform/assert.h"
#include "platform/physics.h"
#include "platform/random.h"

namespace sf {
namespace {
void SetAllActive(const std::vector<Ref<GameObject>>& objects, bool active) {
    for (const auto& object : objects)
        if (object) object->SetActive(active);
}
}  // namespace

void Resource::Start() {
    currentResourceCount = resourceCount;
    if (bounceTransform) startBounceScale = bounceTransform->transform().LocalScale();
    SetAllActive(toggleOffOnCollected, true);
}

void Resource::Shake(float strength) {
    if (!bounceTransform) return;
    ShakeScaleBack(bounceTransform->transform(), 0.3f, strength, startBounceScale);
}

void Resource::SetCollected() {
    SF_ASSERT(IsCanCollect(), "a harvest hit on a node with nothing left to give");
    --currentResourceCount;
    Shake(bounceSize);
    // The lowered count is the index: with three pieces, the hits hide 2, 1, then 0. A count
    // beyond the list hides nothing.
    if (currentResourceCount >= 0 && static_cast<std::size_t>(currentResourceCount) < collectedMesh.size())
        if (const auto& piece = collectedMesh[static_cast<std::size_t>(currentResourceCount)])
            piece->SetActive(false);
    for (const auto& effect : particlesOnCollectedPrefabs)
        if (effect) SpawnOneShot(*effect, transform().Position(), Random::Rotation());
    // Switched off from the first hit on, and back on only at regrowth.
    SetAllActive(toggleOffOnCollected, false);
    if (currentResourceCount <= 0) {
        (void)StartRoutine(SpawnResource());
        if (collider) collider->SetEnabled(false);
    }
}

Routine Resource::SpawnResource() {
    co_await WaitForSeconds{respawnTime};
    SetAllActive(collectedMesh, true);
    currentResourceCount = resourceCount;
    if (collider) collider->SetEnabled(true);
    Shake(1.0f);
    SetAllActive(toggleOffOnCollected, true);
}

}  // namespace sf
