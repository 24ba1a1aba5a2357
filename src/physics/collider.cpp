#include "physics/physics_scene.h"
#include "platform/physics.h"

namespace sf {

void Collider::Awake() { PhysicsScene::Get().Register(*this); }

void Collider::OnDisable() { PhysicsScene::Get().SwitchOff(*this); }

void Collider::OnTeardown() { PhysicsScene::Get().Unregister(*this); }

Vec3 Collider::ClosestPoint(Vec3 position) const { return PhysicsScene::Get().ClosestPoint(*this, position); }

Rigidbody* Collider::AttachedRigidbody() const { return PhysicsScene::Get().AttachedRigidbody(*this); }

int Physics::OverlapSphere(Vec3 position, float radius, std::span<Collider*> results, LayerMask layerMask) {
    return PhysicsScene::Get().OverlapSphere(position, radius, results, layerMask);
}

}  // namespace sf
