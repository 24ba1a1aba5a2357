#pragma once

namespace sf {

class NavMeshAgent;

/// Length of the agent's remaining path: the sum of the straight distances between its consecutive corners
/// (a single corner gives 0; a partial path is measured like a complete one). -1 while the path is still
/// being computed, when it is invalid or when it has no corners.
float GetPathRemainingDistance(const NavMeshAgent& agent);

}  // namespace sf
