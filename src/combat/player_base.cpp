#include "combat/player_base.h"

#include "combat/recovery_player_base.h"
#include "core/game_vault_manager.h"
#include "core/progression.h"
#include "core/save_data_manager.h"
#include "items/one_shot_effect.h"
#include "items/scale_shake.h"
#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/particles.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui_widgets.h"
#include "widgets/face_camera.h"

namespace sf {
namespace {
void SetActive(const Ref<GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}
}  // namespace

void PlayerBase::Awake() {
    authoredHp_ = baseHp;
    if (vaultManager && vaultManager->progression) {
        baseHp = authoredHp_ * vaultManager->progression->Strength(UpgradeKind::KeepHealth);
        vaultManager->progression->OnUpgradeBought.AddListener<&PlayerBase::OnUpgradeBought>(this);
    }
    const float fraction = SaveDataManager::PlayerBaseHp();
    lastAttackTime = 0.0;
    isAttack = false;
    startScale = transform().LocalScale();
    currentHp = fraction * baseHp;
    if (hpBar) hpBar->gameObject().SetActive(fraction < 1.0f);
    if (vaultManager) vaultManager->OnPlayerWin.AddListener<&PlayerBase::RefreshHp>(this);
}

// The cameras are looked up at start, not at awake: a scene is built object by object, so at the
// headquarters' awake the cameras may not exist yet.
void PlayerBase::Start() {
    GunTower::Start();
    camera = Camera::Main();
    virtualCameraShake = FindObjectOfType<VirtualCamera>();
    CheckLoseBase();
    RefreshHpBar();
    RefreshAliveObject();
}

void PlayerBase::CheckLoseBase() {
    if (currentHp > 0.0f) return;
    // Overshoot is cut off: 5 hit points less a strike of 8 would leave -3, and the bar and the
    // saved fraction would go negative with it.
    currentHp = 0.0f;
    if (vaultManager) vaultManager->LosePlayerBase();
    RefreshAliveObject();
    if (recoveryPlayerBase) recoveryPlayerBase->Prepare();
    ShowEffect(particlesOnLosePrefab);
}

void PlayerBase::AddDamage(float strike) {
    // A second loss would report it again and empty the recovery point of what was already delivered; once
    // the level is over the fight is over too, whatever still walks behind the win panel.
    if (vaultManager && (!vaultManager->IsPlayerBaseAlive() || vaultManager->IsLevelOver())) return;
    if (hpBar) hpBar->gameObject().SetActive(true);
    currentHp -= strike;
    CheckLoseBase();
    RefreshHpBar();
    lastAttackTime = Clock::Now();
    if (virtualCameraShake) virtualCameraShake->noise.amplitudeGain = shakeCameraAmplitude;
    ShowEffect(particlesOnDamagePrefab);
    ShakeScale();
    if (!isAttack) {
        isAttack = true;
        if (vaultManager) vaultManager->AttackPlayerBase(true);
    }
}

void PlayerBase::Tick(float /*deltaSeconds*/) {
    if (canvasTransform) FaceCameraDirection(canvasTransform->transform(), camera.Get());
    // Every accepted strike renews lastAttackTime, so with a delay of 2 seconds, strikes at 10 and
    // 11.5 end the attack just after 13.5.
    if (isAttack && Clock::Now() > lastAttackTime + static_cast<double>(delayBeforeEndAttack)) {
        if (vaultManager) vaultManager->AttackPlayerBase(false);
        isAttack = false;
        if (virtualCameraShake) virtualCameraShake->noise.amplitudeGain = 0.0f;
    }
}

void PlayerBase::Recovery() {
    currentHp = baseHp;
    if (hpBar) hpBar->gameObject().SetActive(false);
    ShowEffect(particlesOnRecoveryPrefab);
    if (vaultManager) vaultManager->RecoveryPlayerBase();
    RefreshAliveObject();
    RefreshHpBar();
    ShakeScale();
}

void PlayerBase::RefreshAliveObject() {
    // Without a vault manager the headquarters counts as standing.
    const bool alive = vaultManager == nullptr || vaultManager->IsPlayerBaseAlive();
    SetActive(deadBaseObject, !alive);
    SetActive(aliveBaseObject, alive);
    if (recoveryPlayerBase) recoveryPlayerBase->gameObject().SetActive(!alive);
}

void PlayerBase::RefreshHpBar() {
    if (hpBar) hpBar->value = baseHp > 0.0f ? currentHp / baseHp : 0.0f;
}

void PlayerBase::RefreshHp() { currentHp = baseHp; }

// Stronger walls bought mid-level stand at once, holding the share of health the keep had: what the saved
// fraction would give after a restart. A lost keep stays lost until it is rebuilt.
void PlayerBase::OnUpgradeBought(UpgradeKind kind) {
    if (kind != UpgradeKind::KeepHealth || vaultManager == nullptr || vaultManager->progression == nullptr)
        return;
    const float fraction = baseHp > 0.0f ? currentHp / baseHp : 0.0f;
    baseHp = authoredHp_ * vaultManager->progression->Strength(UpgradeKind::KeepHealth);
    currentHp = fraction * baseHp;
    RefreshHpBar();
}

void PlayerBase::ShowEffect(const Ref<ParticleSystem>& effect) const {
    if (!effect) return;
    const Vec3 at =
        particlesPointTransform ? particlesPointTransform->transform().Position() : transform().Position();
    SpawnOneShot(*effect, at, effect->transform().Rotation());
}

void PlayerBase::ShakeScale() {
    Transform& self = transform();
    Tween::KillTweens(self);
    ShakeScaleBack(self, 0.3f, attackBounceForce, startScale);
}

void PlayerBase::OnPauseChange(bool paused) {
    if (paused) SaveHp();
}

void PlayerBase::OnTeardown() {
    if (vaultManager) vaultManager->OnPlayerWin.RemoveListener<&PlayerBase::RefreshHp>(this);
    if (vaultManager && vaultManager->progression)
        vaultManager->progression->OnUpgradeBought.RemoveListener<&PlayerBase::OnUpgradeBought>(this);
    SaveHp();
}

void PlayerBase::SaveHp() const {
    // A level that is over has had its headquarters reset to whole for the next one.
    if (vaultManager && vaultManager->IsLevelOver()) return;
    if (baseHp > 0.0f) SaveDataManager::SetPlayerBaseHp(currentHp / baseHp);
}

}  // namespace sf
