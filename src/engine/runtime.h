#pragma once
// The one runtime object: everything a running game changes, made in order and torn down in reverse.
#include "engine/clock_state.h"
#include "engine/service_set.h"
#include "engine/world.h"
#include "platform/input.h"
#include "platform/layers.h"
#include "platform/particles.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sf {

class Camera;
class NavigationScene;
class PhysicsScene;
class VirtualCamera;

/// Frame pacing as the game sets it and the window reports it (platform/display.h).
struct DisplaySettings {
    int targetFrameRate = 60;
    int vSyncCount = 1;
    int refreshRateHz = 60;
};

/// The state behind platform/random.h.
struct RandomState {
    uint64_t state = 0x9E3779B97F4A7C15ull;
};

/// Owns the clock, display settings, input, random state, layer names, services, the registers of awake
/// particle effects (with the spare pools of destroyed ones) and cameras, the object world and the physics
/// and navigation scenes, made in that order and torn down in reverse; teardown first resets the world, so
/// teardown hooks still find physics, navigation and the services.
///
/// The free functions of platform/ (CreateObject, Clock::Now, Physics::OverlapSphere, Services::Settings,
/// ...) reach the current runtime through Current(), the one entry point. A new runtime becomes current; when
/// it ends, the one that was current when it was made becomes current again, so runtimes end in the reverse
/// order of their making. Objects and references of one runtime read as gone from any other. The app makes
/// one; each test fixture makes its own. Main thread only.
///
/// Made in runtime.cpp, which links physics and navigation; the engine below them only reads the parts.
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The current runtime. Calling any free function of platform/ without one is a programming error.
    static Runtime& Current() { return *current_; }
    /// The current runtime, or null when there is none.
    static Runtime* CurrentOrNull() { return current_; }
    /// Points the free functions at this runtime (for code that runs two side by side).
    void MakeCurrent() { current_ = this; }

    /// Distinct for every runtime the process makes, so an id of one runtime never matches another.
    uint32_t Serial() const { return serial_; }

    detail::ClockState& clock() { return clock_; }
    DisplaySettings& display() { return display_; }
    InputFrame& input() { return input_; }
    RandomState& random() { return random_; }
    /// The names of the physics layers (platform/layers.h); index 0 is "Default".
    std::array<std::string, Layers::kCount>& layerNames() { return layerNames_; }
    ServiceSet& services() { return services_; }
    /// Every awake particle effect, so drawing them never searches the scene.
    std::vector<ParticleSystem*>& particleEffects() { return particleEffects_; }
    /// Particle pools of destroyed effects, handed to the effects made next (engine/particles.cpp).
    std::vector<std::vector<Particle>>& spareParticlePools() { return spareParticlePools_; }
    /// Every awake camera and camera rig in creation order, so finding the main one never searches the scene.
    std::vector<Camera*>& cameras() { return cameras_; }
    std::vector<VirtualCamera*>& virtualCameras() { return virtualCameras_; }
    World& world() { return world_; }
    PhysicsScene& physics() { return *physics_; }
    NavigationScene& navigation() { return *navigation_; }

private:
    static inline Runtime* current_ = nullptr;

    Runtime* previous_;
    uint32_t serial_;
    detail::ClockState clock_;
    DisplaySettings display_;
    InputFrame input_;
    RandomState random_;
    std::array<std::string, Layers::kCount> layerNames_{"Default"};
    ServiceSet services_;
    std::vector<ParticleSystem*> particleEffects_;
    std::vector<std::vector<Particle>> spareParticlePools_;
    std::vector<Camera*> cameras_;
    std::vector<VirtualCamera*> virtualCameras_;
    World world_;
    std::unique_ptr<PhysicsScene> physics_;
    std::unique_ptr<NavigationScene> navigation_;
};

}  // namespace sf
