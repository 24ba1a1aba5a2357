#pragma once
#include "combat/bullet.h"

namespace sf {

/// A bullet whose hit also slows a walking target: its speed becomes slowModifier of its normal speed for
/// slowTime seconds, replacing any slow it had. Other enemies are only damaged.
class SlowBullet : public Bullet {
public:
    static constexpr auto Fields() {
        return sf::Fields(Bullet::Fields(), Field{"slowTime", &SlowBullet::slowTime},
                          Field{"slowModifier", &SlowBullet::slowModifier});
    }

protected:
    void Attack() override;

private:
    float slowTime = 2.0f;
    /// In [0, 1].
    float slowModifier = 0.5f;
};

}  // namespace sf
