#include "bot/bot_route.h"

#include "bot/bot_moves.h"
#include "economy/open_location_trigger.h"
#include "items/drop.h"
#include "platform/physics.h"
#include "platform/scene.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sf {
namespace {
constexpr float kOnPad = 1.0f;
}  // namespace

bool ClearWay(const GameObject& traveller, Vec3 from, Vec3 to, const GameObject* ignore, float shortOf) {
    const float length = FlatDistance(from, to);
    if (!std::isfinite(length)) return false;
    std::array<Collider*, 8> found{};
    // Every half metre or a little less, the last sample `shortOf` before the end wherever the walk starts (a
    // step's worth of difference in the start must not make a post at the end come and go). Counted in whole
    // samples so a far target cannot stall a float step, and no more than kMaxSamples so it cannot stall the
    // frame either.
    constexpr int kMaxSamples = 8192;  // keeps the half metre across the whole world
    const float limit = length - shortOf;
    const float natural = std::max(std::ceil(limit / 0.5f), 0.0f);
    const int count = natural > static_cast<float>(kMaxSamples) ? kMaxSamples : static_cast<int>(natural);
    const float spacing = count > 0 ? limit / static_cast<float>(count) : 0.0f;
    for (int k = 1; k <= count; ++k) {
        const float d = spacing * static_cast<float>(k);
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

Vec3 NextStop(const GameObject& traveller, Vec3 to, const GameObject* target, bool* reachable,
              float shortOf) {
    const Vec3 at = traveller.transform().Position();
    if (reachable != nullptr) *reachable = true;
    if (ClearWay(traveller, at, to, target, shortOf)) return to;
    // A gate whose own way in is blocked from here still leads there; the walk to it feels its way round.
    const GameObject* viaBlocked = nullptr;
    for (const OpenLocationTrigger* gate : FindObjectsOfType<OpenLocationTrigger>()) {
        const GameObject& pad = gate->gameObject();
        const Vec3 door = pad.transform().Position();
        if (!gate->IsOpen() || !ClearWay(traveller, door, to, target, shortOf)) continue;
        // On the pad already, the way on is as good as the pad's: head on and feel round what is in the way.
        if (FlatDistance(at, door) < kOnPad) return to;
        if (ClearWay(traveller, at, door, &pad)) return door;
        viaBlocked = &pad;
    }
    if (viaBlocked != nullptr) return viaBlocked->transform().Position();
    if (reachable != nullptr) *reachable = false;
    return to;
}

}  // namespace sf
