#include "bot/autoplay.h"

#include "bot/bot_moves.h"
#include "bot/bot_route.h"
#include "combat/build_tower.h"
#include "combat/enemy.h"
#include "combat/recovery_player_base.h"
#include "economy/portal.h"
#include "economy/resource.h"
#include "economy/take_drop.h"
#include "items/drop.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "player/player_move_controller.h"
#include "ui/level_ui_controller.h"

#include <algorithm>
#include <limits>

namespace sf {
namespace {

constexpr float kHarvestStandOff = 1.3f;  // how close the bot walks to a node before it lets the swing happen
// Items fly to the player from about two metres, so the way to one needs to be clear only to this far from
// it: a harvested item hovers inside its node, which a way to its very middle would always run into.
constexpr float kPickUpReach = 1.5f;
constexpr float kThreatRadius = 3.0f;    // an enemy this close is dealt with before anything else
constexpr float kFacedRadius = 5.0f;     // an enemy that has stopped to fight the player, seen this far
constexpr float kStrikeStandOff = 1.3f;  // the swing reaches about 2 m; step in a little closer
constexpr float kLowHealth = 0.35f;      // below this share of its health the bot backs off from a fight
constexpr float kHealed = 0.8f;          // and keeps backing off until it has this share again

/// How many more of `kind` the point needs beyond what the player carries.
int StillToGather(const TakeDrop& point, const PlayerMoveController& player, const DropInfo* kind) {
    return point.NeedDropCount(kind) - player.Store().Count(kind);
}

bool NeedsAnything(const TakeDrop& point) {
    for (const DropCount& need : point.NeedDrops())
        if (point.NeedDropCount(need.Drop) > 0) return true;
    return false;
}

bool Wanted(const TakeDrop& point) { return point.CanAddDrop() && NeedsAnything(point); }

/// True when the bot can get to `to`: the way is clear from where the player stands, through an opened gate
/// (NextStop), or from `home`, where the level began. A person who saw a rock from the start walks round the
/// tower that hides it now; judged from the spot alone, the rocks behind a tower came and went with each step
/// beside it, and with them the point the bot worked on.
bool CanGetTo(const PlayerMoveController& player, Vec3 home, Vec3 to, const GameObject* target) {
    bool reachable = false;
    NextStop(player.gameObject(), to, target, &reachable);
    return reachable || ClearWay(player.gameObject(), home, to, target);
}

/// True when every kind the point still needs can be carried in or harvested from a node the bot can get to
/// (a node that is growing back counts: it will be ready again).
bool CanBePaid(const TakeDrop& point, const PlayerMoveController& player, Vec3 home) {
    const std::vector<Resource*> nodes = FindObjectsOfType<Resource>();
    for (const DropCount& need : point.NeedDrops()) {
        if (StillToGather(point, player, need.Drop) <= 0) continue;
        bool found = false;
        for (const Resource* node : nodes) {
            const Drop* yields = node->GetDrop();
            if (yields == nullptr || yields->GetDropInfo() != need.Drop) continue;
            found = CanGetTo(player, home, node->transform().Position(), &node->gameObject());
            if (found) break;
        }
        if (!found) return false;
    }
    return true;
}

Portal* ActivePortal() {
    for (Portal* portal : FindObjectsOfType<Portal>())
        if (portal->IsActive()) return portal;
    return nullptr;
}

LevelUIController* Screen() { return FindObjectOfType<LevelUIController>(); }

bool Shown(const Ref<GameObject>& panel) { return panel && panel->ActiveInHierarchy(); }

/// The enemy to deal with now: the nearest one that is close, or that has stopped to fight the player, and
/// that can be got at. Enemies on their way out (killed, or vanishing) are left alone, and so is one behind a
/// wall of light or across water: goblins stop to fight a player they see, so one that stopped beyond a wall
/// the player cannot pass would hold a bot that pushed toward it there for good.
const Enemy* Threat(const PlayerMoveController& player) {
    const Vec3 at = player.transform().Position();
    const Enemy* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const Enemy* enemy : Enemy::Started()) {
        if (enemy->CurrentHp() <= 0.0f || !enemy->gameObject().ActiveInHierarchy()) continue;
        const Vec3 there = enemy->transform().Position();
        const float d = FlatDistance(at, there);
        if ((d < kThreatRadius || (enemy->IsPlayerTarget() && d < kFacedRadius)) && d < best &&
            ClearWay(player.gameObject(), at, there, &enemy->gameObject())) {
            best = d;
            nearest = enemy;
        }
    }
    return nearest;
}

}  // namespace

Vec2 Autoplay::Fight(const PlayerMoveController& player, const Enemy& enemy) {
    if (player.CurrentHp() < kLowHealth * fullHp_) healing_ = true;
    if (healing_ && player.CurrentHp() >= kHealed * fullHp_) healing_ = false;
    const Vec3 at = player.transform().Position();
    const Vec3 there = enemy.transform().Position();
    const Vec2 toEnemy = Toward(at, there);
    if (healing_) return -toEnemy;
    if (FlatDistance(at, there) > kStrikeStandOff) return toEnemy;
    // In reach: stand and let the swing happen once it faces the enemy (a tap of the stick turns the player).
    return Facing(player, toEnemy) ? Vec2{0.0f} : toEnemy;
}

TakeDrop* Autoplay::ChoosePoint(const PlayerMoveController& player) {
    for (RecoveryPlayerBase* recovery : FindObjectsOfType<RecoveryPlayerBase>())
        if (Wanted(*recovery)) return recovery;

    const std::vector<BuildTower*> builds = FindObjectsOfType<BuildTower>();
    for (BuildTower* build : builds)
        if (!build->IsPreComplete() && Wanted(*build) && CanBePaid(*build, player, home_)) return build;

    if (upgrading_ && upgrading_->CurrentLevel() > upgradingFromLevel_) {
        upgrading_ = nullptr;
        upgradeWanted_ = false;
    }
    if (const LevelUIController* screen = Screen(); screen != nullptr && Shown(screen->savePlayerBaseObject))
        upgradeWanted_ = true;
    if (upgradeWanted_ && !upgrading_) {
        // The lowest tower first: every line gets stronger before one gets its top level.
        for (BuildTower* build : builds)
            if (Wanted(*build) && CanBePaid(*build, player, home_) &&
                (!upgrading_ || build->CurrentLevel() < upgrading_->CurrentLevel()))
                upgrading_ = build;
        if (upgrading_) upgradingFromLevel_ = upgrading_->CurrentLevel();
    }
    if (upgrading_ && Wanted(*upgrading_)) return upgrading_.Get();

    for (TakeDrop* point : FindObjectsOfType<TakeDrop>())
        if (dynamic_cast<BuildTower*>(point) == nullptr && !point->IsPreComplete() && Wanted(*point) &&
            CanBePaid(*point, player, home_))
            return point;
    return nullptr;
}

Autoplay::Autoplay(Progression* shop) : winPanel_(shop) {
    if (shop) BuyCheapestUpgrade(*shop);
}

Vec2 Autoplay::Steer(double now) {
    if (winPanel_.Handle(now)) return Vec2{0.0f};

    PlayerMoveController* player = FindObjectOfType<PlayerMoveController>();
    if (player == nullptr || !player->IsCanMove()) return Vec2{0.0f};
    const Vec3 at = player->transform().Position();
    if (player != player_.Get()) {
        player_ = player;
        home_ = at;
        fullHp_ = 0.0f;
        healing_ = false;
    }
    fullHp_ = std::max(fullHp_, player->CurrentHp());

    if (const Enemy* enemy = Threat(*player)) return Fight(*player, *enemy);

    if (Portal* portal = ActivePortal()) {
        const Vec3 there = portal->transform().Position();
        return walkIn_.Steer(at, there, NextStop(player->gameObject(), there, &portal->gameObject()), stuck_,
                             now);
    }
    TakeDrop* point = ChoosePoint(*player);
    if (point != nullptr) return Work(*player, *point, now);
    // Nothing to do from here: wait at home, where the level began.
    return FlatDistance(at, home_) > 1.0f ? stuck_.Unstick(Toward(at, home_), at, now) : Vec2{0.0f};
}

Vec2 Autoplay::Work(const PlayerMoveController& player, TakeDrop& point, double now) {
    const Vec3 at = player.transform().Position();
    if (player.IsHandingOverTo(point)) return Vec2{0.0f};  // let the items land before counting again

    bool carryingAll = true;
    bool carryingSome = false;
    for (const DropCount& need : point.NeedDrops()) {
        if (StillToGather(point, player, need.Drop) > 0) carryingAll = false;
        if (point.NeedDropCount(need.Drop) > 0 && player.Store().Count(need.Drop) > 0) carryingSome = true;
    }

    // Loose drops of a needed kind first (the nearest, when the way to it is seen), then the nearest node
    // that yields one.
    Vec3 goal{0.0f};
    Vec3 route{0.0f};  // the next stop on the way to the goal
    const GameObject* goalObject = nullptr;
    float best = std::numeric_limits<float>::max();
    bool harvest = false;
    if (!carryingAll) {
        for (Drop* drop : FindObjectsOfType<Drop>()) {
            if (drop->transform().Parent() != nullptr ||
                StillToGather(point, player, drop->GetDropInfo()) <= 0)
                continue;
            if (const float d = FlatDistance(at, drop->transform().Position()); d < best) {
                best = d;
                goal = drop->transform().Position();
                goalObject = &drop->gameObject();
            }
        }
        if (goalObject != nullptr) {
            bool reachable = false;
            route = NextStop(player.gameObject(), goal, goalObject, &reachable, kPickUpReach);
            if (!reachable) best = std::numeric_limits<float>::max();
        }
        // The nearest node in view from here (or through an opened gate); when none is, the nearest one in
        // view from where the level began, walked to round whatever hides it from here.
        for (const bool fromHome : {false, true}) {
            if (best < std::numeric_limits<float>::max()) break;
            for (Resource* node : FindObjectsOfType<Resource>()) {
                const Drop* yields = node->GetDrop();
                if (!node->IsCanCollect() || yields == nullptr ||
                    StillToGather(point, player, yields->GetDropInfo()) <= 0)
                    continue;
                const Vec3 there = node->transform().Position();
                bool reachable = false;
                Vec3 stop = there;
                if (fromHome)
                    reachable = ClearWay(player.gameObject(), home_, there, &node->gameObject());
                else
                    stop = NextStop(player.gameObject(), there, &node->gameObject(), &reachable);
                if (!reachable) continue;
                if (const float d = FlatDistance(at, there); d < best) {
                    best = d;
                    goal = there;
                    route = stop;
                    harvest = true;
                }
            }
        }
    }
    const bool nothingToGather = best == std::numeric_limits<float>::max();
    if (carryingAll || (nothingToGather && carryingSome)) {
        // Deliver: walk into the point (standing in it already, step out and come back in).
        const Vec3 there = point.transform().Position();
        return walkIn_.Steer(at, there, NextStop(player.gameObject(), there, &point.gameObject()), stuck_,
                             now);
    }
    if (nothingToGather) return Vec2{0.0f};  // wait for nodes to grow back
    if (harvest && best <= kHarvestStandOff) {
        // Stand still and let the swing happen, once facing the node (a tap of the stick turns the player).
        const Vec2 toNode = Toward(at, goal);
        return Facing(player, toNode) ? Vec2{0.0f} : toNode;
    }
    return stuck_.Unstick(Toward(at, route), at, now);
}

}  // namespace sf
