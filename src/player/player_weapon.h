#pragma once
#include "platform/fields.h"
#include "platform/ref.h"

#include <array>

namespace sf {

class GameObject;

/// The hand-held tools. Resource nodes name the one that harvests them; the sword is also shown against
/// enemies.
enum class PlayerWeaponType { Sword = 0, Pickaxe = 1, Axe = 2 };

constexpr auto EnumNames(PlayerWeaponType) {
    return std::array{EnumName{"Sword", PlayerWeaponType::Sword}, EnumName{"Pickaxe", PlayerWeaponType::Pickaxe},
                      EnumName{"Axe", PlayerWeaponType::Axe}};
}

/// One tool's scene object; entries of the same type are switched together.
struct PlayerWeapon {
    static constexpr auto Fields() {
        return sf::Fields(Field{"WeaponObject", &PlayerWeapon::WeaponObject}, Field{"Type", &PlayerWeapon::Type});
    }
    Ref<GameObject> WeaponObject;
    PlayerWeaponType Type = PlayerWeaponType::Sword;
};

}  // namespace sf
