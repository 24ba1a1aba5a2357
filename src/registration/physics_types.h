#pragma once

namespace sf {

class TypeRegistry;

/// Registers BoxCollider, SphereCollider, CapsuleCollider and Rigidbody so content can name them.
void RegisterPhysicsTypes(TypeRegistry& types);

}  // namespace sf
