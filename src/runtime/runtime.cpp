#include "engine/runtime.h"

#include "engine/frame_stats.h"
#include "navigation/navigation_scene.h"
#include "physics/physics_scene.h"

#include <atomic>

namespace sf {
namespace {
// Hands out distinct serials; it holds no game state.
std::atomic<uint32_t> g_nextSerial{1};
}  // namespace

Runtime::Runtime()
    : previous_(current_),
      serial_(g_nextSerial.fetch_add(1)),
      world_(serial_, clock_),
      physics_(std::make_unique<PhysicsScene>(world_)),
      navigation_(std::make_unique<NavigationScene>(world_)) {
    world_.SetStatsSection(*physics_, FrameSection::Physics);
    world_.SetStatsSection(*navigation_, FrameSection::Navigation);
    current_ = this;
}

Runtime::~Runtime() {
    // Teardown hooks of this runtime's objects call the free functions, which must reach this runtime.
    current_ = this;
    world_.Reset();
    navigation_.reset();
    physics_.reset();
    current_ = previous_;
}

}  // namespace sf
