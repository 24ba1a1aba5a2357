#pragma once
#include "items/player_weapon_type.h"
#include "platform/fields.h"
#include "platform/ref.h"

namespace sf {

class GameObject;

/// One tool's scene object; entries of the same type are switched together.
struct PlayerWeapon {
    static constexpr auto Fields() {
        return sf::Fields(Field{"WeaponObject", &PlayerWeapon::WeaponObject},
                          Field{"Type", &PlayerWeapon::Type});
    }
    Ref<GameObject> WeaponObject;
    PlayerWeaponType Type = PlayerWeaponType::Sword;
};

}  // namespace sf
