#pragma once
#include "economy/resource.h"
#include "platform/math.h"
#include "platform/ref.h"

#include <limits>
#include <span>

namespace sf {

/// The node of `nodes` nearest to `from` (straight-line distance) that can be harvested now and that
/// `wanted` accepts; the node listed first wins a tie. Null when none qualifies.
template <class Wanted>
Resource* NearestHarvestable(std::span<const Ref<Resource>> nodes, Vec3 from, Wanted&& wanted) {
    Resource* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::max();
    for (const Ref<Resource>& ref : nodes) {
        Resource* node = ref.Get();
        if (!node || !node->IsCanCollect() || !wanted(*node)) continue;
        const float distance = glm::distance(node->transform().Position(), from);
        if (distance < nearestDistance) {  // strictly closer only, so the earlier node keeps a tie
            nearest = node;
            nearestDistance = distance;
        }
    }
    return nearest;
}

}  // namespace sf
