#pragma once
// A running game's world with the physics and navigation scenes that join it.
#include "engine/world.h"

#include <memory>

namespace sf {

class NavigationScene;
class PhysicsScene;

/// Makes a world (which becomes current, engine/world.h) and its physics and navigation scenes, and tears
/// them down in reverse; teardown first resets the world, so teardown hooks still find physics, navigation
/// and the services. The app makes one per command (play, save, content check) and hands it to what the
/// command runs; each test fixture that needs physics or navigation makes its own. Main thread only.
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// Points platform/'s free functions at this runtime's world (for code that runs two side by side).
    void MakeCurrent() { world_.MakeCurrent(); }

    World& world() { return world_; }
    ServiceSet& services() { return world_.services(); }
    PhysicsScene& physics() { return *physics_; }
    NavigationScene& navigation() { return *navigation_; }

private:
    World world_;
    std::unique_ptr<PhysicsScene> physics_;
    std::unique_ptr<NavigationScene> navigation_;
};

}  // namespace sf
