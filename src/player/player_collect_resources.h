#pragma once
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace sf {

class ParticleSystem;
class PlayerMoveController;

/// The weapon's contact volume: while IsCollecting is on, every enemy whose collider enters it takes the
/// player's damage, with a hit effect where it was touched. The player links itself at its start.
class PlayerCollectResources : public Component {
public:
    static constexpr auto Fields() {
        using P = PlayerCollectResources;
        return sf::Fields(Field{"enemyDamagePrefab", &P::enemyDamagePrefab},
                          Field{"IsCollecting", &P::IsCollecting});
    }

    void SetPlayer(PlayerMoveController& owner) { player = &owner; }

    void OnTriggerEnter(Collider& other) override;

    bool IsCollecting = false;

private:
    Ref<ParticleSystem> enemyDamagePrefab;
    Ref<PlayerMoveController> player;
};

}  // namespace sf
