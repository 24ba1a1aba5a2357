#include "app/autoplay.h"

#include "economy/drop.h"
#include "economy/portal.h"
#include "economy/resource.h"
#include "economy/take_drop.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "player/player_move_controller.h"
#include "ui/level_ui_controller.h"

#include <array>
#include <limits>

namespace sf {
namespace {

constexpr float kHarvestStandOff = 1.3f;   // how close the bot walks to a node before it lets the swing happen
constexpr float kArrived = 0.4f;
constexpr double kClickDelay = 1.5;        // a person looks at the win panel before tapping it

float FlatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }

/// How many more of `kind` the point needs beyond what the player carries.
int StillToGather(const TakeDrop& point, const PlayerMoveController& player, const DropInfo* kind) {
    return point.NeedDropCount(kind) - player.Store().Count(kind);
}

bool NeedsAnything(const TakeDrop& point) {
    for (const DropCount& need : point.NeedDrops())
        if (point.NeedDropCount(need.Drop) > 0) return true;
    return false;
}

TakeDrop* NextPoint() {
    for (TakeDrop* point : FindObjectsOfType<TakeDrop>())
        if (!point->IsPreComplete() && point->CanAddDrop() && NeedsAnything(*point)) return point;
    return nullptr;
}

Portal* ActivePortal() {
    for (Portal* portal : FindObjectsOfType<Portal>())
        if (portal->IsActive()) return portal;
    return nullptr;
}

bool ClickWinButton() {
    for (LevelUIController* screen : FindObjectsOfType<LevelUIController>()) {
        if (!screen->winContainer || !screen->winContainer->ActiveInHierarchy() || !screen->nextLevelButton) continue;
        screen->nextLevelButton->Click();
        return true;
    }
    return false;
}

/// True when nothing solid stands between the player and `target` (sampled every half metre at waist
/// height): the bot does not set off for a node behind a barrier or another node.
bool ClearPath(const PlayerMoveController& player, const GameObject& target) {
    const Vec3 from = player.transform().Position();
    const Vec3 to = target.transform().Position();
    const float length = FlatDistance(from, to);
    std::array<Collider*, 8> found{};
    for (float d = 0.5f; d < length - 0.5f; d += 0.5f) {
        const Vec3 sample = from + (to - from) * (d / length) + Vec3{0.0f, 1.0f, 0.0f};
        const int n = Physics::OverlapSphere(sample, 0.4f, found, LayerMask::All());
        for (int i = 0; i < n; ++i) {
            const Collider& c = *found[static_cast<std::size_t>(i)];
            const Transform& t = c.transform();
            if (c.isTrigger || &c.gameObject() == &target || t.IsChildOf(player.transform()) ||
                c.gameObject().GetComponent<Drop>() != nullptr)
                continue;
            return false;
        }
    }
    return true;
}

bool WinShown() {
    for (LevelUIController* screen : FindObjectsOfType<LevelUIController>())
        if (screen->winContainer && screen->winContainer->ActiveInHierarchy()) return true;
    return false;
}

}  // namespace

Vec2 Autoplay::Toward(Vec3 from, Vec3 to) const {
    const Vec2 flat{to.x - from.x, to.z - from.z};
    return glm::length(flat) > 1e-4f ? glm::normalize(flat) : Vec2{0.0f};
}

Vec2 Autoplay::Unstick(Vec2 wanted, Vec3 position, double now) {
    if (now < detourUntil_) return detour_;
    if (glm::length(wanted) < 0.5f || glm::distance(position, lastPosition_) > 0.5f) {
        lastPosition_ = position;
        lastProgressAt_ = now;
        return wanted;
    }
    if (now - lastProgressAt_ > 1.5) {
        // Pushed against something for a while: sidestep, then try again.
        detour_ = Vec2{-wanted.y, wanted.x};
        detourUntil_ = now + 1.0;
        lastProgressAt_ = now;
        lastPosition_ = position;
        return detour_;
    }
    return wanted;
}

Vec2 Autoplay::Steer(double now) {
    if (WinShown()) {
        if (winSeenAt_ < 0.0) winSeenAt_ = now;
        if (now - winSeenAt_ > kClickDelay && ClickWinButton()) winSeenAt_ = -1.0;
        return Vec2{0.0f};
    }
    winSeenAt_ = -1.0;

    PlayerMoveController* player = FindObjectOfType<PlayerMoveController>();
    if (player == nullptr || !player->IsCanMove()) return Vec2{0.0f};
    const Vec3 at = player->transform().Position();

    if (Portal* portal = ActivePortal()) return Unstick(Toward(at, portal->transform().Position()), at, now);

    TakeDrop* point = NextPoint();
    if (point == nullptr) return Vec2{0.0f};
    if (player->IsHandingOverTo(*point)) return Vec2{0.0f};  // let the items land before counting again
    if (now < backOffUntil_) return Toward(point->transform().Position(), at);

    bool carryingAll = true;
    bool carryingSome = false;
    for (const DropCount& need : point->NeedDrops()) {
        if (StillToGather(*point, *player, need.Drop) > 0) carryingAll = false;
        if (point->NeedDropCount(need.Drop) > 0 && player->Store().Count(need.Drop) > 0) carryingSome = true;
    }

    // Loose drops of a needed kind first, then the nearest node that yields one.
    Vec3 goal{0.0f};
    float best = std::numeric_limits<float>::max();
    bool harvest = false;
    if (!carryingAll) {
        for (Drop* drop : FindObjectsOfType<Drop>()) {
            if (drop->transform().Parent() != nullptr ||
                StillToGather(*point, *player, drop->GetDropInfo()) <= 0)
                continue;
            if (const float d = FlatDistance(at, drop->transform().Position()); d < best) {
                best = d;
                goal = drop->transform().Position();
            }
        }
        if (best == std::numeric_limits<float>::max()) {
            for (Resource* node : FindObjectsOfType<Resource>()) {
                const Drop* yields = node->GetDrop();
                if (!node->IsCanCollect() || yields == nullptr ||
                    StillToGather(*point, *player, yields->GetDropInfo()) <= 0 ||
                    !ClearPath(*player, node->gameObject()))
                    continue;
                if (const float d = FlatDistance(at, node->transform().Position()); d < best) {
                    best = d;
                    goal = node->transform().Position();
                    harvest = true;
                }
            }
        }
    }
    const bool nothingToGather = best == std::numeric_limits<float>::max();
    if (carryingAll || (nothingToGather && carryingSome)) {
        // Deliver: walk into the point; standing in it already, step out and come back in.
        const Vec3 target = point->transform().Position();
        if (FlatDistance(at, target) < kArrived) {
            if (stillAtPointSince_ < 0.0) stillAtPointSince_ = now;
            if (now - stillAtPointSince_ > 1.0) {
                backOffUntil_ = now + 1.0;
                stillAtPointSince_ = -1.0;
            }
            return Vec2{0.0f};
        }
        stillAtPointSince_ = -1.0;
        return Unstick(Toward(at, target), at, now);
    }
    if (nothingToGather) return Vec2{0.0f};  // wait for nodes to grow back
    if (harvest && best <= kHarvestStandOff) {
        // Stand still and let the swing happen, once facing the node (a tap of the stick turns the player).
        const Vec2 toNode = Toward(at, goal);
        const Vec3 forward = player->transform().Forward();
        const bool facing = glm::dot(toNode, glm::normalize(Vec2{forward.x, forward.z} + Vec2{1e-6f, 0.0f})) > 0.9f;
        return facing ? Vec2{0.0f} : toNode;
    }
    return Unstick(Toward(at, goal), at, now);
}

}  // namespace sf
