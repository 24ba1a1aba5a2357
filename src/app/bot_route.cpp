/*
 * Picks the next point to walk to: the goal itself when the straight line is clear, otherwise an
 * open gate with a clear line to the goal. It looks one gate ahead, so a route needing two in a
 * row counts as unreachable.
 */
#include "app/bot_route.h"

#include "economy/open_location_trigger.h"
#include "items/drop.h"
#include "platform/physics.h"
#include "platform/scene.h"

#include <array>

namespace sf {
namespace {

float FlatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }

}  // namespace

bool ClearWay(const GameObject& traveller, Vec3 from, Vec3 to, const GameObject* ignore) {
    const float length = FlatDistance(from, to);
    std::array<Collider*, 8> found{};
    // Both ends are left out: a length of 3 is sampled at 0.5, 1, 1.5 and 2. At length 1 or less
    // nothing is sampled and the way counts as clear, which also avoids dividing by zero.
    for (float d = 0.5f; d < length - 0.5f; d += 0.5f) {
        Vec3 sample = from + (to - from) * (d / length);
        sample.y = from.y + 1.0f;
        const int n = Physics::OverlapSphere(sample, 0.4f, found, LayerMask::All());
        for (int i = 0; i < n; ++i) {
            const Collider& c = *found[static_cast<std::size_t>(i)];
            if (c.isTrigger || &c.gameObject() == ignore || c.transform().IsChildOf(traveller.transform()) ||
                (ignore != nullptr && c.transform().IsChildOf(ignore->transform())) ||
                c.gameObject().GetComponent<Drop>() != nullptr)
                continue;
            return false;
        }
    }
    return true;
}

Vec3 NextStop(const GameObject& traveller, Vec3 to, const GameObject* target, bool* reachable) {
    const Vec3 at = traveller.transform().Position();
    if (reachable != nullptr) *reachable = true;
    if (ClearWay(traveller, at, to, target)) return to;
    // A gate whose own way in is blocked from here still leads there; the walk to it feels its way round.
    const GameObject* viaBlocked = nullptr;
    for (const OpenLocationTrigger* gate : FindObjectsOfType<OpenLocationTrigger>()) {
        const GameObject& pad = gate->gameObject();
        const Vec3 door = pad.transform().Position();
        // The leg beyond the gate is tested first, because a gate that does not lead to the goal
        // is no use however easily reached.
        if (!gate->IsOpen() || !ClearWay(traveller, door, to, target)) continue;
        // The first gate that passes wins, not the nearest.
        if (ClearWay(traveller, at, door, &pad)) return door;
        viaBlocked = &pad;
    }
    if (viaBlocked != nullptr) return viaBlocked->transform().Position();
    if (reachable != nullptr) *reachable = false;
    return to;
}

}  // namespace sf
