#pragma once
#include "combat/bullet.h"

#include <array>

namespace sf {

class Collider;

/// A bullet whose hit also damages every other enemy on the "Enemy" layer within damageRange of it, once
/// each, with the full damage.
class RangeBullet : public Bullet {
public:
    static constexpr auto Fields() {
        return sf::Fields(Bullet::Fields(), Field{"damageRange", &RangeBullet::damageRange});
    }

protected:
    void Attack() override;

private:
    float damageRange = 2.0f;
    std::array<Collider*, 20> attackCheck{};
};

}  // namespace sf
