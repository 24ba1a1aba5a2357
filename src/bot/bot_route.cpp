#include "bot/bot_route.h"

#include "bot/bot_moves.h"

namespace sf {
namespace {
constexpr float kOnPad = 1.0f;
}  // namespace

Vec3 NextStop(const View& view, Vec3 to, const Seen& target, bool* reachable, float shortOf) {
    const Vec3 at = view.Player()->position;
    if (reachable != nullptr) *reachable = true;
    if (view.WayClear(at, to, target, shortOf)) return to;
    // A gate whose own way in is blocked from here still leads there; the walk to it feels its way round.
    const PadSight* viaBlocked = nullptr;
    for (const PadSight& gate : view.Pads()) {
        const Vec3 door = gate.position;
        if (!gate.openGate || !view.WayClear(door, to, target, shortOf)) continue;
        // On the pad already, the way on is as good as the pad's: head on and feel round what is in the way.
        if (FlatDistance(at, door) < kOnPad) return to;
        if (view.WayClear(at, door, gate.seen)) return door;
        viaBlocked = &gate;
    }
    if (viaBlocked != nullptr) return viaBlocked->position;
    if (reachable != nullptr) *reachable = false;
    return to;
}

}  // namespace sf
