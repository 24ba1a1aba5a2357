#include "engine/world.h"
#include "physics/physics_scene.h"
#include "platform/object.h"
#include "platform/physics.h"

#include <cmath>

namespace sf {
namespace {
// The physics of the world the component lives in.
PhysicsScene& SceneOf(const Component& component) {
    return World::Of(component).GetSubsystem<PhysicsScene>();
}
bool IsFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsUsable(Quat q) {
    const float length = glm::length(q);
    return std::isfinite(length) && length > 1e-6f;
}
}  // namespace

void Rigidbody::Awake() { SceneOf(*this).Attach(*this); }

void Rigidbody::OnTeardown() { SceneOf(*this).Forget(*this); }

// Targets that are not finite would poison the object's transform; they are dropped. A template never moves.
void Rigidbody::MovePosition(Vec3 position) {
    if (!IsFinite(position) || gameObject().IsTemplate()) return;
    targetPosition_ = position;
    movesPosition_ = true;
    SceneOf(*this).QueueMove(*this);
}

void Rigidbody::MoveRotation(Quat rotation) {
    if (!IsUsable(rotation) || gameObject().IsTemplate()) return;
    targetRotation_ = glm::normalize(rotation);
    movesRotation_ = true;
    SceneOf(*this).QueueMove(*this);
}

Vec3 Rigidbody::Position() const { return transform().Position(); }

Quat Rigidbody::Rotation() const { return transform().Rotation(); }

}  // namespace sf
