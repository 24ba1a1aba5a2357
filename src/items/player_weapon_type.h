#pragma once
#include "platform/fields.h"

#include <array>

namespace sf {

/// The hand-held tools. Resource nodes name the one that harvests them; the sword is also shown against
/// enemies.
enum class PlayerWeaponType { Sword = 0, Pickaxe = 1, Axe = 2 };

constexpr auto EnumNames(PlayerWeaponType) {
    return std::array{EnumName{"Sword", PlayerWeaponType::Sword},
                      EnumName{"Pickaxe", PlayerWeaponType::Pickaxe}, EnumName{"Axe", PlayerWeaponType::Axe}};
}

}  // namespace sf
