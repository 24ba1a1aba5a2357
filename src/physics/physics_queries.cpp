// Physics::OverlapSphere, the one free function of platform/ defined above the engine: game code asks with
// no world at hand, so it asks the current world's physics.
#include "engine/current_world.h"
#include "engine/world.h"
#include "physics/physics_scene.h"
#include "platform/physics.h"

namespace sf {

int Physics::OverlapSphere(Vec3 position, float radius, std::span<Collider*> results, LayerMask layerMask) {
    return detail::CurrentWorld().GetSubsystem<PhysicsScene>().OverlapSphere(position, radius, results,
                                                                             layerMask);
}

}  // namespace sf
