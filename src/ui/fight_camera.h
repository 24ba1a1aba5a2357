#pragma once
#include "platform/fields.h"
#include "platform/layers.h"
#include "platform/object.h"
#include "platform/ref.h"
#include "ui/keep_threats.h"

namespace sf {

class GameVaultManager;
class PlayerBase;
class VirtualCamera;

/// Keeps the defence on screen: while goblins are within `watchRadius` of the headquarters (a wave that
/// has arrived) or it is being struck, the camera rig is asked to hold the keep and those goblins beside the
/// player; `lingerSeconds` after the last of them it lets go and the view eases back to the plain follow.
/// Without a `playerBase` set it watches the scene's headquarters, if there is one.
class FightCamera : public Component {
public:
    static constexpr auto Fields() {
        using F = FightCamera;
        return sf::Fields(Field{"rig", &F::rig}, Field{"playerBase", &F::playerBase},
                          Field{"vaultManager", &F::vaultManager}, Field{"enemyMask", &F::enemyMask},
                          Field{"watchRadius", &F::watchRadius}, Field{"keepExtent", &F::keepExtent},
                          Field{"lingerSeconds", &F::lingerSeconds});
    }

    void Start() override;
    void Tick(float deltaSeconds) override;

private:
    Ref<VirtualCamera> rig;
    Ref<PlayerBase> playerBase;
    GameVaultManager* vaultManager = nullptr;
    LayerMask enemyMask;
    float watchRadius = 14.0f;
    /// Half the keep's footprint and its height: what of it the view holds.
    Vec3 keepExtent{2.5f, 4.0f, 2.5f};
    float lingerSeconds = 1.5f;

    KeepThreats threats_;
    double lastThreatTime_ = -1e9;
};

}  // namespace sf
