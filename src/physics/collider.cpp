/*
 * Passes the life cycle and queries of colliders, and the static overlap query, on to the
 * PhysicsScene of the current Runtime.
 */
#include "engine/runtime.h"
#include "physics/physics_scene.h"
#include "platform/physics.h"

namespace sf {

void Collider::Awake() { Runtime::Current().physics().Register(*this); }

// Enabling needs no counterpart: the next sync reads IsActiveAndEnabled and switches the body back
// on.
void Collider::OnDisable() { Runtime::Current().physics().SwitchOff(*this); }

void Collider::OnTeardown() { Runtime::Current().physics().Unregister(*this); }

Vec3 Collider::ClosestPoint(Vec3 position) const {
    return Runtime::Current().physics().ClosestPoint(*this, position);
}

Rigidbody* Collider::AttachedRigidbody() const {
    return Runtime::Current().physics().AttachedRigidbody(*this);
}

int Physics::OverlapSphere(Vec3 position, float radius, std::span<Collider*> results, LayerMask layerMask) {
    return Runtime::Current().physics().OverlapSphere(position, radius, results, layerMask);
}

}  // namespace sf
