#include "engine/runtime.h"
#include "navigation/navigation_scene.h"
#include "platform/navigation.h"
#include "platform/object.h"

namespace sf {

void NavMeshSurface::Awake() { Runtime::Current().navigation().Register(*this); }
void NavMeshSurface::OnTeardown() { Runtime::Current().navigation().Unregister(*this); }
void NavMeshWalkableBox::Awake() { Runtime::Current().navigation().Register(*this); }
void NavMeshWalkableBox::OnTeardown() { Runtime::Current().navigation().Unregister(*this); }
void NavMeshObstacle::Awake() { Runtime::Current().navigation().Register(*this); }
void NavMeshObstacle::OnTeardown() { Runtime::Current().navigation().Unregister(*this); }

void NavMeshAgent::Awake() { Runtime::Current().navigation().Register(*this); }
void NavMeshAgent::OnTeardown() { Runtime::Current().navigation().Unregister(*this); }

bool NavMeshAgent::SetDestination(Vec3 destination) {
    destination_ = destination;
    hasDestination_ = true;
    return Runtime::Current().navigation().SetDestination(*this);
}

Vec3 NavMeshAgent::Destination() const { return hasDestination_ ? destination_ : transform().Position(); }

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    Runtime::Current().navigation().ResetPath(*this);
}

bool NavMeshAgent::HasPath() const { return Runtime::Current().navigation().HasPath(*this); }
bool NavMeshAgent::PathPending() const { return Runtime::Current().navigation().PathPending(*this); }
NavMeshPathStatus NavMeshAgent::PathStatus() const {
    return Runtime::Current().navigation().PathStatus(*this);
}
std::span<const Vec3> NavMeshAgent::PathCorners() const {
    return Runtime::Current().navigation().PathCorners(*this);
}
float NavMeshAgent::RemainingPathLength() const {
    return Runtime::Current().navigation().RemainingPathLength(*this);
}
Vec3 NavMeshAgent::Velocity() const { return Runtime::Current().navigation().Velocity(*this); }
bool NavMeshAgent::IsOnNavMesh() const { return Runtime::Current().navigation().IsOnNavMesh(*this); }

}  // namespace sf
