/*
 * Fills the world with a crowd straight from code, copying the templates of a game whose content
 * must already be loaded. BuildHeavyBattleField makes the one ground and its navigation surface;
 * BuildHeavyBattleLane then adds one lane around a given centre. The order within a lane matters:
 * the grunts take the keep as their target, and the arrows take the grunts.
 */
#include "heavy_battle.h"

#include "combat/bullet.h"
#include "combat/player_base.h"
#include "combat/walkable_enemy.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/scene.h"

#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace sf::bench {
namespace {

/// Sets a designer-set field by its content name, as content loading does.
template <class C, class V>
void SetField(C& component, std::string_view name, const V& value) {
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    using Member = std::remove_reference_t<decltype(component.*(field.member))>;
                    // Fields that cannot take this value type drop out at compile time; without
                    // the check the assignment would have to compile for every field. A name that
                    // matches none of the rest changes nothing.
                    if constexpr (std::is_assignable_v<Member&, const V&>)
                        if (field.name == name) component.*(field.member) = value;
                }(),
                ...);
        },
        C::Fields());
}

}  // namespace

void BuildHeavyBattleField(float centreX, float width) {
    GameObject& ground = CreateObject("Ground");
    // Half the box's height below zero, which puts its top at y = 0, where towers and grunts are
    // placed.
    ground.transform().SetPosition({centreX, -0.5f, 60.0f});
    ground.transform().SetLocalScale({width, 1.0f, 140.0f});
    ground.AddComponent<BoxCollider>();
    ground.AddComponent<NavMeshWalkableBox>();
    CreateObject("Navigation").AddComponent<NavMeshSurface>().cellSize = 0.3f;
}

void BuildHeavyBattleLane(const HeadlessGame& game, float x) {
    PlayerBase& keep =
        Instantiate(*game.Template("Headquarters").GetComponent<PlayerBase>(), {x, 0, -8}, Quat{1, 0, 0, 0});
    for (int i = 0; i < 40; ++i)
        Instantiate(game.Template("Crossbow Tower I"),
                    {x + (i % 2 == 0 ? -4.0f : 4.0f), 0.0f, 3.0f * static_cast<float>(i / 2)},
                    Quat{1, 0, 0, 0});

    // Fields are set on the copies, before their start hooks run: the templates stay as authored.
    const WalkableEnemy& grunt = *game.Template("Grunt").GetComponent<WalkableEnemy>();
    std::vector<WalkableEnemy*> crowd;
    for (int i = 0; i < 500; ++i) {
        // Twenty columns 1.5 apart and 25 rows 4.5 apart: grunt 499 stands at x + 13.5, z = 118.
        const Vec3 at{x - 15.0f + 1.5f * static_cast<float>(i % 20), 0.0f,
                      10.0f + 4.5f * static_cast<float>(i / 20)};
        WalkableEnemy& enemy = Instantiate(grunt, at, Quat{1, 0, 0, 0});
        SetField<WalkableEnemy>(enemy, "hp", 1e9f);
        enemy.SetTarget(keep);
        crowd.push_back(&enemy);
    }
    const Bullet& arrow = *game.Template("Arrow").GetComponent<Bullet>();
    for (int i = 0; i < 200; ++i) {
        Bullet& shot =
            Instantiate(arrow, {x - 10.0f + 0.1f * static_cast<float>(i), 2.0f, -4.0f}, Quat{1, 0, 0, 0});
        SetField(shot, "moveSpeed", 0.5f);
        // Counts back from the last grunt, so arrow 199 takes grunt 300. The crowd must be at
        // least as large as the number of arrows, or the unsigned index wraps.
        shot.SetTarget(*crowd[crowd.size() - 1 - static_cast<std::size_t>(i)], 1.0f);
    }
    const GameObject& wood = game.Template("Wood Drop");
    for (int i = 0; i < 300; ++i)
        Instantiate(wood, {x - 18.0f + 0.12f * static_cast<float>(i), 0.0f, -12.0f}, Quat{1, 0, 0, 0});
}

}  // namespace sf::bench
