#pragma once
#include "platform/layers.h"
#include "platform/math.h"

#include <array>
#include <span>

namespace sf {

class Collider;
class WalkableEnemy;

/// Finds the walking enemies on the given layers within a radius of a point (the keep), with one overlap
/// query into a buffer it keeps and the enemies found in another of the same size, so a scan every frame
/// allocates nothing, however many come at once.
class KeepThreats {
public:
    std::span<WalkableEnemy* const> Scan(Vec3 centre, float radius, LayerMask enemyLayers);

private:
    std::array<Collider*, 256> hits_{};
    std::array<WalkableEnemy*, 256> found_{};
};

}  // namespace sf
