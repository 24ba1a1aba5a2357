#pragma once

namespace sf {

/// A part of the engine that joins the frame loop at fixed points (physics, navigation, camera, rendering).
/// Registered with World::AddSubsystem; called in registration order at each point.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    /// Once per fixed step, after the physics-tick hooks and before routines waiting for the physics tick.
    virtual void PhysicsStep(float /*stepSeconds*/) {}
    /// Once per frame after tweens: cameras follow what moved this frame.
    virtual void LateFrame(float /*deltaSeconds*/) {}
    /// Once per frame after LateFrame.
    virtual void Render() {}
    /// After a scene has been built, before its first frame.
    virtual void SceneLoaded() {}
    /// Before the objects of the loaded scene are torn down by a scene load or a reset.
    virtual void SceneUnloading() {}
};

}  // namespace sf
