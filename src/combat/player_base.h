#pragma once
#include "combat/turret.h"
#include "platform/math.h"
#include "player/player_move_controller.h"

namespace sf {

class Camera;
class GameVaultManager;
class ParticleSystem;
class RecoveryPlayerBase;
class Slider;
class VirtualCamera;
enum class UpgradeKind;

/// The headquarters: a turret that the walking enemies march to and strike. It has hit points and a bar,
/// shakes itself and the camera while struck, is lost at zero hit points (its ruin shows and the recovery
/// point switches on) and is rebuilt by that point. Its hit points survive a restart as a saved fraction.
class PlayerBase : public GunTower {
public:
    /// After the player, whose start counts the headquarters as standing; this start may then lose it again
    /// from a saved fraction of 0.
    static constexpr int kExecutionOrder = PlayerMoveController::kExecutionOrder + 1;

    static constexpr auto Fields() {
        using P = PlayerBase;
        return sf::Fields(
            GunTower::Fields(), Field{"hpBar", &P::hpBar}, Field{"baseHp", &P::baseHp},
            Field{"canvasTransform", &P::canvasTransform}, Field{"aliveBaseObject", &P::aliveBaseObject},
            Field{"deadBaseObject", &P::deadBaseObject}, Field{"vaultManager", &P::vaultManager},
            Field{"recoveryPlayerBase", &P::recoveryPlayerBase},
            Field{"delayBeforeEndAttack", &P::delayBeforeEndAttack, kIntervalRange},
            Field{"attackBounceForce", &P::attackBounceForce},
            Field{"shakeCameraAmplitude", &P::shakeCameraAmplitude},
            Field{"particlesPointTransform", &P::particlesPointTransform},
            Field{"particlesOnDamagePrefab", &P::particlesOnDamagePrefab},
            Field{"particlesOnLosePrefab", &P::particlesOnLosePrefab},
            Field{"particlesOnRecoveryPrefab", &P::particlesOnRecoveryPrefab});
    }

    /// One strike of a walking enemy. A strike that brings the hit points to 0 loses the headquarters
    /// before the bar, the camera noise and the shake of that same strike. A lost headquarters takes none.
    void AddDamage(float strike);
    /// Full hit points again; the vault hears that the headquarters stands.
    void Recovery();

    float CurrentHp() const { return currentHp; }
    float BaseHp() const { return baseHp; }
    bool IsAttack() const { return isAttack; }

    void Awake() override;
    void Start() override;
    void Tick(float deltaSeconds) override;
    void OnPauseChange(bool paused) override;
    void OnTeardown() override;

private:
    void RefreshHp();
    void OnUpgradeBought(UpgradeKind kind);
    void RefreshHpBar();
    void RefreshAliveObject();
    void CheckLoseBase();
    void ShowEffect(const Ref<ParticleSystem>& effect) const;
    void ShakeScale();
    void SaveHp() const;

    Ref<Slider> hpBar;
    float baseHp = 100.0f;
    Ref<GameObject> canvasTransform;
    Ref<GameObject> aliveBaseObject;
    Ref<GameObject> deadBaseObject;
    GameVaultManager* vaultManager = nullptr;
    Ref<RecoveryPlayerBase> recoveryPlayerBase;
    float delayBeforeEndAttack = 2.0f;
    float attackBounceForce = 0.1f;
    float shakeCameraAmplitude = 1.0f;
    Ref<GameObject> particlesPointTransform;
    Ref<ParticleSystem> particlesOnDamagePrefab;
    Ref<ParticleSystem> particlesOnLosePrefab;
    Ref<ParticleSystem> particlesOnRecoveryPrefab;

    float currentHp = 1.0f;
    float authoredHp_ = 0.0f;  // the designer's health, before the walls bought
    Ref<Camera> camera;
    double lastAttackTime = 0.0;
    bool isAttack = false;
    /// The scene's virtual camera, whose noise shakes the view while the headquarters is struck.
    Ref<VirtualCamera> virtualCameraShake;
    Vec3 startScale{1.0f};
};

}  // namespace sf
