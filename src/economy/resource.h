#pragma once
#include "items/player_weapon_type.h"
#include "items/tutorial_callback.h"
#include "platform/fields.h"
#include "platform/routine.h"

#include <vector>

namespace sf {

class Collider;
class Drop;
class ParticleSystem;

/// A harvestable node (a tree, a rock): a number of pieces, one knocked off per harvest hit with the
/// matching tool; exhausted, it switches its collider off and grows back whole after `respawnTime`.
class Resource : public TutorialCallback {
public:
    static constexpr auto Fields() {
        return sf::Fields(
            TutorialCallback::Fields(), Field{"respawnTime", &Resource::respawnTime, kIntervalRange},
            Field{"collectedMesh", &Resource::collectedMesh},
            Field{"toggleOffOnCollected", &Resource::toggleOffOnCollected}, Field{"drop", &Resource::drop},
            Field{"resourceCount", &Resource::resourceCount}, Field{"collider", &Resource::collider},
            Field{"bounceTransform", &Resource::bounceTransform}, Field{"bounceSize", &Resource::bounceSize},
            Field{"weaponType", &Resource::weaponType},
            Field{"particlesOnCollectedPrefabs", &Resource::particlesOnCollectedPrefabs});
    }

    bool IsCanCollect() const { return currentResourceCount > 0; }
    Drop* GetDrop() const { return drop.Get(); }
    PlayerWeaponType WeaponType() const { return weaponType; }

    /// One harvest hit; the caller makes the drop. Call only while IsCanCollect.
    void SetCollected();

    void Start() override;

private:
    Routine SpawnResource();
    void Shake(float strength);

    float respawnTime = 10.0f;
    std::vector<Ref<GameObject>> collectedMesh;
    std::vector<Ref<GameObject>> toggleOffOnCollected;
    Ref<Drop> drop;
    int resourceCount = 3;
    Ref<Collider> collider;
    Ref<GameObject> bounceTransform;
    float bounceSize = 0.3f;
    PlayerWeaponType weaponType = PlayerWeaponType::Axe;
    std::vector<Ref<ParticleSystem>> particlesOnCollectedPrefabs;

    int currentResourceCount = 0;
    Vec3 startBounceScale{1.0f};
};

}  // namespace sf
