/*
 * Forwards a collider's life and its queries to the physics subsystem of its own world, looked up
 * again on each call: waking registers it, disabling switches its body off at once, and teardown
 * unregisters it.
 */
#include "engine/world.h"
#include "physics/physics_scene.h"
#include "platform/physics.h"

namespace sf {
namespace {
// The physics of the world the component lives in.
PhysicsScene& SceneOf(const Component& component) {
    return World::Of(component).GetSubsystem<PhysicsScene>();
}
}  // namespace

void Collider::Awake() { SceneOf(*this).Register(*this); }

void Collider::OnDisable() { SceneOf(*this).SwitchOff(*this); }

void Collider::OnTeardown() { SceneOf(*this).Unregister(*this); }

Vec3 Collider::ClosestPoint(Vec3 position) const { return SceneOf(*this).ClosestPoint(*this, position); }

Rigidbody* Collider::AttachedRigidbody() const { return SceneOf(*this).AttachedRigidbody(*this); }

}  // namespace sf
