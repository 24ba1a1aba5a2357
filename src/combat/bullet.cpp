#include "combat/bullet.h"

#include "combat/enemy.h"
#include "items/one_shot_effect.h"
#include "platform/particles.h"
#include "platform/scene.h"

namespace sf {

void Bullet::PrewarmCopies(std::size_t shots) const {
    Prewarm(gameObject(), shots);
    if (particlesOnDamagePrefab) Prewarm(particlesOnDamagePrefab->gameObject(), shots);
}

void Bullet::SetTarget(Enemy& newTarget, float newDamage) {
    target = newTarget;
    isArmed = true;
    newTarget.incomingShots_.Add(*this);
    damage = newDamage;
    flyTime = 0.0f;
}

void Bullet::Tick(float deltaSeconds) {
    flyTime += deltaSeconds;
    Enemy* aimed = target.Get();
    // A bullet whose target died earlier in this frame is already on its way out and must not hit it.
    if (gameObject().IsDestroyRequested()) return;
    if (aimed == nullptr) {
        // A shot fired at an enemy that was already on its way out never hears its death: without this it
        // would hang in the air for good once that enemy is gone.
        if (isArmed) Destroy(gameObject());
        return;
    }
    Transform& self = transform();
    const Vec3 position = self.Position();
    const Vec3 toTarget = aimed->transform().Position() - position;
    if (glm::length(toTarget) < distanceToDamage) {
        Attack();
        return;
    }
    const float length = glm::length(toTarget);
    const Vec3 direction = length > 1e-5f ? toTarget / length : Vec3{0.0f};
    self.SetPosition(position + direction * (deltaSeconds * moveSpeed) +
                     Vec3{0.0f, flyCurve.Evaluate(flyTime), 0.0f});
    self.SetRotation(LookRotation(toTarget, kUp));
}

void Bullet::Attack() {
    if (Enemy* hit = target.Get()) hit->AddDamage(damage);
    if (particlesOnDamagePrefab) SpawnOneShot(*particlesOnDamagePrefab, transform().Position(), kIdentity);
    Destroy(gameObject());
}

void Bullet::OnTargetDead(Enemy& /*unit*/) { Destroy(gameObject()); }

void Bullet::OnTeardown() { ShotList::Remove(*this); }

}  // namespace sf
