#pragma once
#include "combat/shot_list.h"
#include "platform/animation_curve.h"
#include "platform/component.h"
#include "platform/fields.h"
#include "platform/ref.h"

namespace sf {

class Enemy;
class ParticleSystem;

/// A turret's homing shot: flies at its target every frame along an authored vertical arc and hits once it
/// is closer than distanceToDamage: damages the target, shows the hit effect and removes itself. A bullet
/// whose target dies in flight, or is gone without a death it heard, vanishes without a hit.
class Bullet : public Component {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"distanceToDamage", &Bullet::distanceToDamage},
                          Field{"moveSpeed", &Bullet::moveSpeed},
                          Field{"particlesOnDamagePrefab", &Bullet::particlesOnDamagePrefab},
                          Field{"flyCurve", &Bullet::flyCurve});
    }

    /// Arms a freshly made bullet; called once, right after it is created.
    void SetTarget(Enemy& newTarget, float damage);
    Enemy* Target() const { return target.Get(); }

    void Tick(float deltaSeconds) override;
    void OnTeardown() override;

    /// Readies the room for `shots` of these in flight at once, with the burst of each one's hit.
    void PrewarmCopies(std::size_t shots) const;

protected:
    /// The hit. Overrides run this base hit first; the bullet's object is removed at the end of the frame,
    /// so the rest of an override still sees its position and its target.
    virtual void Attack();

    Ref<Enemy> target;
    float damage = 0.0f;

private:
    friend class ShotList;
    void OnTargetDead(Enemy& unit);

    float distanceToDamage = 0.3f;
    float moveSpeed = 12.0f;
    Ref<ParticleSystem> particlesOnDamagePrefab;
    /// Height added per frame (not per second) as a function of the flight time in seconds.
    AnimationCurve flyCurve;

    float flyTime = 0.0f;
    bool isArmed = false;
    ShotList::Link shotLink_;
};

}  // namespace sf
