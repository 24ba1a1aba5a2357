/*
 * Checks that a path is computed and valid before measuring it; otherwise the answer is -1.
 */
#include "combat/path_distance.h"

#include "platform/navigation.h"

namespace sf {

float GetPathRemainingDistance(const NavMeshAgent& agent) {
    if (agent.PathPending() || agent.PathStatus() == NavMeshPathStatus::PathInvalid) return -1.0f;
    return agent.RemainingPathLength();
}

}  // namespace sf
