/*
 * Measures a navigation path by adding its legs pair by pair: corners (0,0,0), (3,0,0) and (3,0,4)
 * give 3 + 4 = 7.
 */
#include "combat/path_distance.h"

#include "platform/navigation.h"

namespace sf {

float GetPathRemainingDistance(const NavMeshAgent& agent) {
    if (agent.PathPending() || agent.PathStatus() == NavMeshPathStatus::PathInvalid) return -1.0f;
    const std::span<const Vec3> corners = agent.PathCorners();
    if (corners.empty()) return -1.0f;
    float length = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
}

}  // namespace sf
