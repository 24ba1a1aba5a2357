#pragma once
// Detour's obstacle avoidance set up as the crowd's sampler is, for the benchmark and the test that measure
// one against the other.
#include "navigation/nav_crowd_avoidance.h"

#include <DetourObstacleAvoidance.h>

namespace sf::bench {

inline dtObstacleAvoidanceParams DetourAvoidanceParams(const NavAvoidanceParams& p) {
    dtObstacleAvoidanceParams params{};
    params.velBias = p.velocityBias;
    params.weightDesVel = p.weightDesired;
    params.weightCurVel = p.weightCurrent;
    params.weightSide = p.weightSide;
    params.weightToi = p.weightImpact;
    params.horizTime = p.horizonSeconds;
    params.gridSize = 33;  // for its grid sampling, which the crowd does not use
    params.adaptiveDivs = static_cast<unsigned char>(p.divisions);
    params.adaptiveRings = static_cast<unsigned char>(p.rings);
    params.adaptiveDepth = static_cast<unsigned char>(p.depth);
    return params;
}

}  // namespace sf::bench
