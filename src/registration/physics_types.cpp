/*
 * Adds the three collider components and the rigid body to the registry it is handed, and keeps no
 * state.
 */
#include "registration/physics_types.h"

#include "content/type_registry.h"
#include "platform/physics.h"

namespace sf {

void RegisterPhysicsTypes(TypeRegistry& types) {
    types.AddComponent<BoxCollider>();
    types.AddComponent<SphereCollider>();
    types.AddComponent<CapsuleCollider>();
    types.AddComponent<Rigidbody>();
}

}  // namespace sf
