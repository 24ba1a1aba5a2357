#include "runtime/runtime.h"

#include "engine/frame_stats.h"
#include "navigation/navigation_scene.h"
#include "physics/physics_scene.h"

namespace sf {

Runtime::Runtime()
    : physics_(std::make_unique<PhysicsScene>(world_)),
      navigation_(std::make_unique<NavigationScene>(world_)) {
    world_.SetStatsSection(*physics_, FrameSection::Physics);
    world_.SetStatsSection(*navigation_, FrameSection::Navigation);
}

Runtime::~Runtime() {
    // Teardown hooks of this runtime's objects still reach its physics and navigation.
    world_.ResetWhileCurrent();
    navigation_.reset();
    physics_.reset();
}

}  // namespace sf
