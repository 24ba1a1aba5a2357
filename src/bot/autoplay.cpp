#include "bot/autoplay.h"

#include "bot/bot_moves.h"
#include "bot/bot_route.h"
#include "bot/bot_view.h"

#include <algorithm>
#include <limits>

namespace sf {
namespace {

constexpr float kHarvestStandOff = 1.3f;  // how close the bot walks to a node before it lets the swing happen
// Items fly to the player from about two metres, so the way to one needs to be clear only to this far from
// it: a harvested item hovers inside its node, which a way to its very middle would always run into.
constexpr float kPickUpReach = 1.5f;
constexpr float kThreatRadius = 3.0f;  // an enemy this close is dealt with before anything else
constexpr float kFacedRadius = 5.0f;   // an enemy that has stopped to fight the player, seen this far
// The way to an enemy is judged up to its body, which reaches 0.8 m from its middle (a chief's) and would
// otherwise stand in its own way.
constexpr float kEnemyBody = 1.3f;
constexpr float kStrikeStandOff = 1.3f;  // the swing reaches about 2 m; step in a little closer
constexpr float kLowHealth = 0.35f;      // below this share of its health the bot backs off from a fight
constexpr float kHealed = 0.8f;          // and keeps backing off until it has this share again

/// How many more of `kind` the point needs beyond what the player carries.
int StillToGather(const PadSight& point, const PlayerSight& player, ItemKind kind) {
    return point.Wants(kind) - player.Carrying(kind);
}

bool NeedsAnything(const PadSight& point) {
    return std::any_of(point.wanted.begin(), point.wanted.end(),
                       [](const ItemCount& c) { return c.count > 0; });
}

bool Wanted(const PadSight& point) { return point.accepting && NeedsAnything(point); }

/// True when the bot can get to `to`: the way is clear from where the player stands, through an opened gate
/// (NextStop), or from `home`, where the level began. A person who saw a rock from the start walks round the
/// tower that hides it now; judged from the spot alone, the rocks behind a tower came and went with each step
/// beside it, and with them the point the bot worked on.
bool CanGetTo(const View& view, Vec3 home, Vec3 to, const Seen& target) {
    bool reachable = false;
    NextStop(view, to, target, &reachable);
    return reachable || view.WayClear(home, to, target);
}

/// True when every kind the point still needs can be carried in or harvested from a node the bot can get to
/// (a node that is growing back counts: it will be ready again).
bool CanBePaid(const View& view, const PadSight& point, Vec3 home) {
    const PlayerSight& player = *view.Player();
    for (const ItemCount& need : point.wanted) {
        if (StillToGather(point, player, need.kind) <= 0) continue;
        bool found = false;
        for (const NodeSight& node : view.Nodes()) {
            if (node.yields == nullptr || node.yields != need.kind) continue;
            found = CanGetTo(view, home, node.position, node.seen);
            if (found) break;
        }
        if (!found) return false;
    }
    return true;
}

const PadSight* ActivePortal(const View& view) {
    for (const PadSight& pad : view.Pads())
        if (pad.activePortal) return &pad;
    return nullptr;
}

/// The enemy to deal with now: the nearest one that is close, or that has stopped to fight the player, and
/// that can be got at. One behind a wall of light or across water is left alone: goblins stop to fight a
/// player they see, so one that stopped beyond a wall the player cannot pass would hold a bot that pushed
/// toward it there for good.
const EnemySight* Threat(const View& view) {
    const Vec3 at = view.Player()->position;
    const EnemySight* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const EnemySight& enemy : view.Enemies()) {
        const float d = FlatDistance(at, enemy.position);
        if ((d < kThreatRadius || (enemy.facingPlayer && d < kFacedRadius)) && d < best &&
            view.WayClear(at, enemy.position, Seen{}, kEnemyBody)) {
            best = d;
            nearest = &enemy;
        }
    }
    return nearest;
}

}  // namespace

Vec2 Autoplay::Fight(const PlayerSight& player, const EnemySight& enemy) {
    if (player.health < kLowHealth * fullHp_) healing_ = true;
    if (healing_ && player.health >= kHealed * fullHp_) healing_ = false;
    const Vec3 at = player.position;
    const Vec3 there = enemy.position;
    const Vec2 toEnemy = Toward(at, there);
    if (healing_) return -toEnemy;
    if (FlatDistance(at, there) > kStrikeStandOff) return toEnemy;
    // In reach: stand and let the swing happen once it faces the enemy (a tap of the stick turns the player).
    return Facing(player, toEnemy) ? Vec2{0.0f} : toEnemy;
}

std::optional<PadSight> Autoplay::ChoosePoint(const View& view) {
    for (const PadSight& pad : view.Pads())
        if (pad.recovery && Wanted(pad)) return pad;

    for (const PadSight& pad : view.Pads())
        if (pad.tower && !pad.builtFromStart && Wanted(pad) && CanBePaid(view, pad, home_)) return pad;

    std::optional<PadSight> upgrading = view.Recall(upgrading_);
    if (upgrading && upgrading->towerLevel > upgradingFromLevel_) {
        upgrading_ = Seen{};
        upgrading.reset();
        upgradeWanted_ = false;
    }
    if (view.Overlay().keepUnderAttack) upgradeWanted_ = true;
    if (upgradeWanted_ && !upgrading) {
        // The lowest tower first: every line gets stronger before one gets its top level.
        for (const PadSight& pad : view.Pads())
            if (pad.tower && Wanted(pad) && CanBePaid(view, pad, home_) &&
                (!upgrading || pad.towerLevel < upgrading->towerLevel))
                upgrading = pad;
        if (upgrading) {
            upgrading_ = upgrading->seen;
            upgradingFromLevel_ = upgrading->towerLevel;
        }
    }
    if (upgrading && Wanted(*upgrading)) return upgrading;

    for (const PadSight& pad : view.Pads())
        if (!pad.tower && !pad.builtFromStart && Wanted(pad) && CanBePaid(view, pad, home_)) return pad;
    return std::nullopt;
}

Autoplay::Autoplay(Progression* shop)
    : winPanel_(shop != nullptr ? std::optional<ShopView>(ShopView(*shop)) : std::nullopt) {
    if (shop) BuyCheapestUpgrade(ShopView(*shop));
}

Vec2 Autoplay::Steer(double now) {
    const View view;
    bool newLevel = false;
    const PlayerSight* player = SteerablePlayer(view, winPanel_, player_, now, newLevel);
    if (player == nullptr) return Vec2{0.0f};
    const Vec3 at = player->position;
    if (newLevel) {
        home_ = at;
        fullHp_ = 0.0f;
        healing_ = false;
    }
    fullHp_ = std::max(fullHp_, player->health);

    if (const EnemySight* enemy = Threat(view)) return Fight(*player, *enemy);

    if (const PadSight* portal = ActivePortal(view)) {
        const Vec3 there = portal->position;
        return walkIn_.Steer(at, there, NextStop(view, there, portal->seen), stuck_, now);
    }
    if (const std::optional<PadSight> point = ChoosePoint(view)) return Work(view, *point, now);
    // Nothing to do from here: wait at home, where the level began.
    return FlatDistance(at, home_) > 1.0f ? stuck_.Unstick(Toward(at, home_), at, now) : Vec2{0.0f};
}

Vec2 Autoplay::Work(const View& view, const PadSight& point, double now) {
    const PlayerSight& player = *view.Player();
    const Vec3 at = player.position;
    if (point.receiving) return Vec2{0.0f};  // let the items land before counting again

    bool carryingAll = true;
    bool carryingSome = false;
    for (const ItemCount& need : point.wanted) {
        if (StillToGather(point, player, need.kind) > 0) carryingAll = false;
        if (need.count > 0 && player.Carrying(need.kind) > 0) carryingSome = true;
    }

    // Loose items of a needed kind first (the nearest, when the way to it is seen), then the nearest node
    // that yields one.
    Vec3 goal{0.0f};
    Vec3 route{0.0f};  // the next stop on the way to the goal
    const ItemSight* goalItem = nullptr;
    float best = std::numeric_limits<float>::max();
    bool harvest = false;
    if (!carryingAll) {
        for (const ItemSight& item : view.LooseItems()) {
            if (StillToGather(point, player, item.kind) <= 0) continue;
            if (const float d = FlatDistance(at, item.position); d < best) {
                best = d;
                goal = item.position;
                goalItem = &item;
            }
        }
        if (goalItem != nullptr) {
            bool reachable = false;
            route = NextStop(view, goal, goalItem->seen, &reachable, kPickUpReach);
            if (!reachable) best = std::numeric_limits<float>::max();
        }
        // The nearest node in view from here (or through an opened gate); when none is, the nearest one in
        // view from where the level began, walked to round whatever hides it from here.
        for (const bool fromHome : {false, true}) {
            if (best < std::numeric_limits<float>::max()) break;
            for (const NodeSight& node : view.Nodes()) {
                if (!node.harvestable || node.yields == nullptr ||
                    StillToGather(point, player, node.yields) <= 0)
                    continue;
                const Vec3 there = node.position;
                bool reachable = false;
                Vec3 stop = there;
                if (fromHome)
                    reachable = view.WayClear(home_, there, node.seen);
                else
                    stop = NextStop(view, there, node.seen, &reachable);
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
        const Vec3 there = point.position;
        return walkIn_.Steer(at, there, NextStop(view, there, point.seen), stuck_, now);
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
