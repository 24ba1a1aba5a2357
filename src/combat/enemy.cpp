#include "combat/enemy.h"

#include "core/game_vault_manager.h"
#include "core/progression.h"
#include "items/drop.h"
#include "items/one_shot_effect.h"
#include "items/scale_shake.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/mesh_renderer.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui_widgets.h"
#include "player/player_move_controller.h"
#include "widgets/damage_effect.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace sf {
namespace {
// "-12" for 12.7: the damage truncated toward zero. A cast to int would be undefined from 2^31 on, so the
// whole number is written from the float itself: at most 39 digits, an infinite hit as the largest float.
std::string DamageText(float hitDamage) {
    const float whole = std::trunc(std::min(hitDamage, std::numeric_limits<float>::max()));
    std::array<char, 48> digits{'-'};
    const auto end =
        std::to_chars(digits.data() + 1, digits.data() + digits.size(), whole, std::chars_format::fixed, 0)
            .ptr;
    return std::string(digits.data(), end);
}

std::vector<Enemy*>& StartedEnemies() {
    static std::vector<Enemy*> started;
    return started;
}
}  // namespace

Event<Enemy&> Enemy::OnStarted;

std::span<Enemy* const> Enemy::Started() { return StartedEnemies(); }

// Whole from the moment it exists: an enemy removed before its start (the chief of a camp restored as
// destroyed) goes with its hit points, not as one killed by damage.
void Enemy::PrewarmCopies(std::size_t copies) const {
    Prewarm(gameObject(), copies);
    // A damage number lives a second, about as long as an enemy under fire takes to be hit twice.
    if (damageEffectPrefab) Prewarm(damageEffectPrefab->gameObject(), 2 * copies);
    if (particlesOnHidePrefab) Prewarm(particlesOnHidePrefab->gameObject(), copies);
    if (vaultManager == nullptr) return;
    for (const DropCount& loot : loots)
        if (const Drop* drop = vaultManager->GetDropByInfo(loot.Drop))
            Prewarm(drop->gameObject(), copies * static_cast<std::size_t>(std::max(loot.Count, 0)));
}

void Enemy::Awake() { currentHp = hp; }

void Enemy::Start() {
    std::vector<Enemy*>& started = StartedEnemies();
    if (started_.index == StartedPlace::kNone) {
        started_.index = static_cast<uint32_t>(started.size());
        started.push_back(this);
    }
    camera = Camera::Main();
    currentHp = hp;
    if (hpBar) {
        hpBar->gameObject().SetActive(false);
        hpBarShown_ = false;
    }
    FillHp();
    lastAttackTime = 0.0;
    if (bounceTransform) startBounceSize = bounceTransform->transform().LocalScale();
    if (vaultManager) {
        vaultManager->OnPlayerBaseChangeState.AddListener<&Enemy::OnPlayerBaseChangeState>(this);
        OnPlayerBaseChangeState(vaultManager->IsPlayerBaseAlive());
    }
    if (renderer) startColor = renderer->color;
    OnStarted.Invoke(*this);
}

void Enemy::OnTeardown() {
    if (started_.index != StartedPlace::kNone) {
        std::vector<Enemy*>& started = StartedEnemies();
        started[started_.index] = started.back();
        started[started_.index]->started_.index = started_.index;
        started.pop_back();
        started_.index = StartedPlace::kNone;
    }
    incomingShots_.Clear();
    if (vaultManager)
        vaultManager->OnPlayerBaseChangeState.RemoveListener<&Enemy::OnPlayerBaseChangeState>(this);
}

// isAlive speaks of the player's base, not of this enemy.
void Enemy::OnPlayerBaseChangeState(bool isAlive) {
    if (collider) collider->SetEnabled(isAlive);
    for (const Ref<GameObject>& part : hideOnLosePlayerBase)
        if (part) part->SetActive(isAlive);
}

void Enemy::FillHp() {
    if (hpBar) hpBar->value = currentHp / hp;
}

void Enemy::ShowDamageNumber(float hitDamage) {
    if (!damageEffectPrefab) return;
    DamageEffect& number =
        Instantiate(*damageEffectPrefab, transform().Position() + Vec3{0.0f, 0.5f, 0.0f}, kIdentity);
    Transform& place = number.transform();
    if (camera) {
        const Quat view = camera->transform().Rotation();
        place.LookAt(place.Position() + view * Vec3{0.0f, 0.0f, -1.0f}, view * kUp);
        place.SetRotation(EulerDegrees({0.0f, YawDegrees(place.Rotation()), 0.0f}));
    }
    Text* text = number.GetText();
    if (text) text->text = hitDamage > 0.0f ? DamageText(hitDamage) : "slow";

    constexpr float kRiseSeconds = 1.0f;
    TweenSequence sequence =
        Tween::Sequence()
            .Append(Tween::MoveY(place, 1.0f, kRiseSeconds).SetRelative().SetEase(Ease::OutBounce))
            .Join(Tween::Scale(place, 1.1f, kRiseSeconds));
    if (text)
        sequence.Join(
            Tween::FadeTo(text->color, text->objectId(), 0.0f, kRiseSeconds).SetEase(Ease::InQuart));
    Destroy(number.gameObject(), kRiseSeconds);
}

void Enemy::AddDamage(float hitDamage) {
    if (isDead) return;
    ShowHpBar();
    ShowDamageNumber(hitDamage);

    if (bounceTransform) {
        // Shakes of earlier hits keep running; each one puts the start scale back when it ends.
        ShakeScaleBack(bounceTransform->transform(), 0.5f, bounceSize, startBounceSize);
    }
    if (renderer) {
        Tween::KillTweens(renderer->color, renderer->objectId());
        renderer->color = Color{1.0f, 0.0f, 0.0f, 1.0f};
        Tween::ColorTo(renderer->color, renderer->objectId(), startColor, 0.3f);
    }

    currentHp -= hitDamage;
    FillHp();
    if (currentHp <= 0.0f) Kill(true);
}

void Enemy::Kill(bool isDropLoot) {
    // A second bullet in the frame of the death, or a hit while shrinking away, must not die again: that
    // would scatter the loot twice and destroy a boss's base twice.
    if (isDead) return;
    isDead = true;
    OnDead.Invoke(*this);
    incomingShots_.RaiseTargetDead(*this);
    CallTutorialCallback();
    if (isDropLoot) {
        if (vaultManager) {
            vaultManager->CountDefeat();
            vaultManager->SpawnLoot(loots, transform().Position());
            if (vaultManager->progression) vaultManager->progression->EarnCoins(coins);
        }
        Destroy(gameObject());
        return;
    }
    if (particlesOnHidePrefab)
        SpawnOneShot(*particlesOnHidePrefab, transform().Position(),
                     particlesOnHidePrefab->transform().Rotation());
    const Ref<GameObject> object(&gameObject());
    Tween::Scale(transform(), 0.0f, 0.3f).OnComplete([object] {
        if (object) Destroy(*object);
    });
}

void Enemy::ShowHpBar() {
    if (hpBarShown_ || !hpBar) return;
    hpBar->gameObject().SetActive(true);
    hpBarShown_ = true;
    TurnHpBarToCamera();
}

// A hidden bar is not turned: in a crowd that would reach every enemy's canvas each step for nothing.
void Enemy::TurnHpBarToCamera() {
    if (!hpBarShown_ || !camera || !hpBarCanvas) return;
    const Quat view = camera->transform().Rotation();
    Transform& canvas = hpBarCanvas->transform();
    canvas.LookAt(canvas.Position() + view * Vec3{0.0f, 0.0f, -1.0f}, view * Vec3{0.0f, -1.0f, 0.0f});
}

void Enemy::PhysicsTick(float stepSeconds) {
    if (vaultManager == nullptr || !vaultManager->IsPlayerBaseAlive()) return;
    TurnHpBarToCamera();

    PlayerCharacter* player = vaultManager->Player.Get();
    const Vec3 position = transform().Position();
    if (player == nullptr || !player->IsCanMove() ||
        glm::distance(position, player->transform().Position()) >= visionDistance) {
        isPlayerTarget = false;
        return;
    }

    isPlayerTarget = true;
    const Vec3 target = player->transform().Position();
    const Quat aim = LookRotation({target.x - position.x, 0.0f, target.z - position.z}, kUp);
    const Quat turned =
        Nlerp(transform().Rotation(), aim, std::clamp(rotationSpeed * stepSeconds, 0.0f, 1.0f));
    transform().SetRotation(turned);

    const double now = Clock::Now();
    if (AngleDegrees(aim, turned) < 45.0f && now > lastAttackTime + static_cast<double>(attackDelay) &&
        glm::distance(position, target) < attackDistance) {
        lastAttackTime = now;
        if (animator) animator->SetTrigger("Attack");
        player->AddDamage(damage);
    }
}

}  // namespace sf
