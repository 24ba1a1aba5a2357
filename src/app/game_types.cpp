/*
 * Fills a type registry that the caller owns with the types content files may use. Control runs
 * straight down a single function, which has no branches and keeps no state of its own. Two helper
 * functions add further types to the same registry, and the calls here add the rest. Each of these
 * direct calls names one type as a template argument, either as a component or as a shared asset.
 * The last call hands over a function instead of a type, so that scenes can be checked as well.
 */
#include "app/game_types.h"

#include "app/tutorial_scene_check.h"
#include "combat/build_tower.h"
#include "combat/bullet.h"
#include "combat/enemy.h"
#include "combat/enemy_base.h"
#include "combat/player_base.h"
#include "combat/range_bullet.h"
#include "combat/recovery_player_base.h"
#include "combat/slow_bullet.h"
#include "combat/tower.h"
#include "combat/turret.h"
#include "combat/walkable_enemy.h"
#include "content/type_registry.h"
#include "core/game_vault_manager.h"
#include "core/init_scene_controller.h"
#include "core/load_level_manager.h"
#include "core/progression.h"
#include "economy/open_location_trigger.h"
#include "economy/portal.h"
#include "economy/resource.h"
#include "economy/take_drop.h"
#include "items/drop.h"
#include "items/drop_info.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/joystick.h"
#include "platform/mesh_renderer.h"
#include "platform/navigation.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/ui_widgets.h"
#include "player/player_collect_resources.h"
#include "player/player_move_controller.h"
#include "registration/physics_types.h"
#include "registration/render_types.h"
#include "tutorial/drag_hand.h"
#include "tutorial/move_end_condition.h"
#include "tutorial/one_time_hints.h"
#include "tutorial/resource_end_condition.h"
#include "tutorial/tower_upgrade_callback.h"
#include "tutorial/tutorial_controller.h"
#include "ui/fight_camera.h"
#include "ui/fight_overlay.h"
#include "ui/flow_object.h"
#include "ui/frame_rate_display.h"
#include "ui/keep_hint.h"
#include "ui/level_card.h"
#include "ui/level_ui_controller.h"
#include "ui/post_process.h"
#include "ui/screen_confetti.h"
#include "ui/win_summary.h"
#include "widgets/damage_effect.h"
#include "widgets/loot_effect.h"
#include "widgets/store_ui_element.h"

namespace sf {

void RegisterGameTypes(TypeRegistry& types) {
    // Types added through this helper and through RegisterPhysicsTypes below are not repeated in
    // this list. A new type needs an entry in one of the three places.
    RegisterRenderTypes(types);
    types.AddComponent<Animator>();
    types.AddComponent<ParticleSystem>();
    types.AddComponent<Joystick>();
    RegisterPhysicsTypes(types);
    types.AddComponent<NavMeshSurface>();
    types.AddComponent<NavMeshWalkableBox>();
    types.AddComponent<NavMeshObstacle>();
    types.AddComponent<NavMeshAgent>();

    // AddAsset and AddComponent are separate calls, so the choice between them is part of what
    // content relies on. Changing a type from one to the other changes what kind of thing it is
    // registered as.
    types.AddAsset<GameVaultManager>();
    types.AddAsset<LoadLevelManager>();
    types.AddAsset<Progression>();
    types.AddAsset<DropInfo>();
    types.AddComponent<InitSceneController>();
    types.AddComponent<LevelUIController>();
    types.AddComponent<FightCamera>();
    types.AddComponent<FightOverlay>();
    types.AddComponent<LevelCard>();
    types.AddComponent<KeepHint>();
    types.AddComponent<ScreenConfetti>();
    types.AddComponent<WinSummary>();
    types.AddComponent<FrameRateDisplay>();
    types.AddComponent<StoreUIElement>();
    types.AddComponent<LootEffect>();
    types.AddComponent<Drop>();
    types.AddComponent<Resource>();
    types.AddComponent<TakeDrop>();
    types.AddComponent<OpenLocationTrigger>();
    types.AddComponent<Portal>();
    types.AddComponent<PlayerMoveController>();
    types.AddComponent<PlayerCollectResources>();
    types.AddComponent<DamageEffect>();
    types.AddComponent<Enemy>();
    // Related types each need their own line. A template call for one class cannot discover the
    // classes derived from it, so adding Enemy names only Enemy.
    types.AddComponent<WalkableEnemy>();
    types.AddComponent<EnemyBase>();
    types.AddComponent<Tower>();
    types.AddComponent<GunTower>();
    types.AddComponent<PlayerBase>();
    types.AddComponent<Bullet>();
    types.AddComponent<RangeBullet>();
    types.AddComponent<SlowBullet>();
    types.AddComponent<BuildTower>();
    types.AddComponent<RecoveryPlayerBase>();
    types.AddComponent<FlowObject>();
    types.AddComponent<PostProcess>();
    // The two end conditions are assets although they stand among the tutorial's components.
    types.AddAsset<MoveEndCondition>();
    types.AddAsset<ResourceEndCondition>();
    types.AddComponent<TutorialController>();
    types.AddComponent<TowerUpgradeCallback>();
    types.AddComponent<OneTimeHints>();
    types.AddComponent<DragHand>();
    // This passes the function's address. The check is not called from here.
    types.AddSceneCheck(&CheckTutorialScene);
}

}  // namespace sf
