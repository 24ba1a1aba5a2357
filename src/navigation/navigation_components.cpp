#include "navigation/navigation_scene.h"
#include "platform/navigation.h"
#include "platform/object.h"

namespace sf {

void NavMeshSurface::Awake() { NavigationScene::Get().Register(*this); }
void NavMeshSurface::OnTeardown() { NavigationScene::Get().Unregister(*this); }
void NavMeshWalkableBox::Awake() { NavigationScene::Get().Register(*this); }
void NavMeshWalkableBox::OnTeardown() { NavigationScene::Get().Unregister(*this); }
void NavMeshObstacle::Awake() { NavigationScene::Get().Register(*this); }
void NavMeshObstacle::OnTeardown() { NavigationScene::Get().Unregister(*this); }

void NavMeshAgent::Awake() { NavigationScene::Get().Register(*this); }
void NavMeshAgent::OnTeardown() { NavigationScene::Get().Unregister(*this); }

bool NavMeshAgent::SetDestination(Vec3 destination) {
    destination_ = destination;
    hasDestination_ = true;
    return NavigationScene::Get().SetDestination(*this);
}

Vec3 NavMeshAgent::Destination() const { return hasDestination_ ? destination_ : transform().Position(); }

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    NavigationScene::Get().ResetPath(*this);
}

bool NavMeshAgent::HasPath() const { return NavigationScene::Get().HasPath(*this); }
bool NavMeshAgent::PathPending() const { return NavigationScene::Get().PathPending(*this); }
NavMeshPathStatus NavMeshAgent::PathStatus() const { return NavigationScene::Get().PathStatus(*this); }
std::span<const Vec3> NavMeshAgent::PathCorners() const { return NavigationScene::Get().PathCorners(*this); }
Vec3 NavMeshAgent::Velocity() const { return NavigationScene::Get().Velocity(*this); }
bool NavMeshAgent::IsOnNavMesh() const { return NavigationScene::Get().IsOnNavMesh(*this); }

}  // namespace sf
