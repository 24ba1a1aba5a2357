/*
 * Hands the work of the navigation components to the NavigationScene of their world: they register
 * in Awake and leave in OnTeardown. An agent keeps only its wanted destination here; its path,
 * velocity and place on the mesh are asked of the scene at each call.
 */
#include "engine/world.h"
#include "navigation/navigation_scene.h"
#include "platform/navigation.h"
#include "platform/object.h"

namespace sf {
namespace {
// The navigation of the world the component lives in.
NavigationScene& SceneOf(const Component& component) {
    return World::Of(component).GetSubsystem<NavigationScene>();
}
}  // namespace

void NavMeshSurface::Awake() { SceneOf(*this).Register(*this); }
void NavMeshSurface::OnTeardown() { SceneOf(*this).Unregister(*this); }
void NavMeshWalkableBox::Awake() { SceneOf(*this).Register(*this); }
void NavMeshWalkableBox::OnTeardown() { SceneOf(*this).Unregister(*this); }
void NavMeshObstacle::Awake() { SceneOf(*this).Register(*this); }
void NavMeshObstacle::OnTeardown() { SceneOf(*this).Unregister(*this); }

void NavMeshAgent::Awake() { SceneOf(*this).Register(*this); }
void NavMeshAgent::OnTeardown() { SceneOf(*this).Unregister(*this); }

bool NavMeshAgent::SetDestination(Vec3 destination) {
    // Stored before the scene is asked, because the scene reads it from the agent. An agent not
    // yet on the mesh keeps it here until it joins.
    destination_ = destination;
    hasDestination_ = true;
    return SceneOf(*this).SetDestination(*this);
}

Vec3 NavMeshAgent::Destination() const { return hasDestination_ ? destination_ : transform().Position(); }

void NavMeshAgent::ResetPath() {
    // Forgotten here as well as stopped in the crowd; otherwise the next time the agent joins
    // would send it off to the old destination.
    hasDestination_ = false;
    SceneOf(*this).ResetPath(*this);
}

bool NavMeshAgent::HasPath() const { return SceneOf(*this).HasPath(*this); }
bool NavMeshAgent::PathPending() const { return SceneOf(*this).PathPending(*this); }
NavMeshPathStatus NavMeshAgent::PathStatus() const { return SceneOf(*this).PathStatus(*this); }
std::span<const Vec3> NavMeshAgent::PathCorners() const { return SceneOf(*this).PathCorners(*this); }
// The -1 for "no corners" is this function's documented contract, which game code reads.
float NavMeshAgent::RemainingPathLength() const {
    return SceneOf(*this).RemainingPathLength(*this).value_or(-1.0f);
}
Vec3 NavMeshAgent::Velocity() const { return SceneOf(*this).Velocity(*this); }
bool NavMeshAgent::IsOnNavMesh() const { return SceneOf(*this).IsOnNavMesh(*this); }

}  // namespace sf
