#pragma once
// Navigation-mesh agents and the declarations a scene's mesh is built from. Run on Recast/Detour by
// src/navigation.
//
// When things happen:
// - The mesh is built when a scene has loaded (after its awake hooks, before its first frame) from the
//   NavMeshSurface settings and the NavMeshWalkableBox and NavMeshObstacle declarations that are active
//   and enabled then. It is built again, at the start of a physics step, after such a declaration has been
//   created, destroyed, switched on or off; other changes to them (fields, moves) wait for the next build.
//   A rebuild costs as much as the first build (tens of milliseconds on a large level).
// - Each physics step, after the physics-tick hooks: agents whose objects are active join the crowd at
//   their transform's position (agents switched off leave it), speeds set since the last step take effect,
//   every agent moves by the step, and its object's transform is set to the agent's position (plus
//   baseOffset) and, with updateRotation, turned toward where it walks.
// - An agent owns its object's world position: positions set by other code are overwritten at the next step.
#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"

#include <array>
#include <cstdint>
#include <span>

namespace sf {

/// How the build samples the scene and which agents it carves for. At most one per scene; without one the
/// defaults below are used. Lengths in metres.
class NavMeshSurface : public Component {
public:
    float agentRadius = 0.5f;    ///< walls and obstacles keep this far from agent centres; >= 0
    float agentHeight = 2.0f;    ///< clearance an agent needs; > 0
    float maxClimb = 0.4f;       ///< highest step agents walk up; >= 0
    float maxSlope = 45.0f;      ///< steepest walkable slope in degrees; [0, 90)
    float cellSize = 0.2f;       ///< horizontal sampling step; > 0. Finer is slower to build
    float cellHeight = 0.05f;    ///< vertical sampling step; > 0. Agents stand up to this high above ground
    float minIslandArea = 1.0f;  ///< walkable patches smaller than this (square metres) are dropped

    static constexpr auto Fields() {
        return sf::Fields(
            Field{"agentRadius", &NavMeshSurface::agentRadius},
            Field{"agentHeight", &NavMeshSurface::agentHeight}, Field{"maxClimb", &NavMeshSurface::maxClimb},
            Field{"maxSlope", &NavMeshSurface::maxSlope}, Field{"cellSize", &NavMeshSurface::cellSize},
            Field{"cellHeight", &NavMeshSurface::cellHeight},
            Field{"minIslandArea", &NavMeshSurface::minIslandArea});
    }

    void Awake() override;
    void OnTeardown() override;
};

/// A box agents can walk on: `size` (full extents along the object's local axes, scaled by the object's
/// scale) at `center` in the object's local frame. Its upward faces within the slope limit are walkable.
class NavMeshWalkableBox : public Component {
public:
    Vec3 center{0.0f};
    Vec3 size{1.0f};  ///< every component > 0

    static constexpr auto Fields() {
        return sf::Fields(Field{"center", &NavMeshWalkableBox::center},
                          Field{"size", &NavMeshWalkableBox::size});
    }

    void Awake() override;
    void OnTeardown() override;
};

/// A box agents walk around: its footprint, turned with the object about the vertical axis, is cut out of
/// the walkable surfaces its height band covers, widened by the agent radius. Sized like NavMeshWalkableBox.
class NavMeshObstacle : public Component {
public:
    Vec3 center{0.0f};
    Vec3 size{1.0f};  ///< every component > 0

    static constexpr auto Fields() {
        return sf::Fields(Field{"center", &NavMeshObstacle::center}, Field{"size", &NavMeshObstacle::size});
    }

    void Awake() override;
    void OnTeardown() override;
};

enum class NavMeshPathStatus : uint8_t {
    PathComplete,  ///< the path ends at the destination
    /// The destination is unreachable or off the mesh: the path ends at the closest point that can be reached
    /// (for a destination inside an obstacle, on the rim of its hole).
    PathPartial,
    /// No path: no destination, reset, no mesh near the destination, or the agent is not on a mesh.
    PathInvalid,
};

constexpr auto EnumNames(NavMeshPathStatus) {
    return std::array{EnumName{"PathComplete", NavMeshPathStatus::PathComplete},
                      EnumName{"PathPartial", NavMeshPathStatus::PathPartial},
                      EnumName{"PathInvalid", NavMeshPathStatus::PathInvalid}};
}

/// Walks its object along the scene's navigation mesh to a destination, giving way to other agents.
/// radius, height, acceleration, angularSpeed and updateRotation are read when the agent joins the crowd;
/// speed is read every physics step.
class NavMeshAgent : public Component {
public:
    float speed = 3.5f;           ///< top speed, metres per second; negative counts as 0
    float acceleration = 8.0f;    ///< metres per second squared; > 0
    float angularSpeed = 120.0f;  ///< turn rate toward the walking direction, degrees per second
    float radius = 0.5f;          ///< metres; > 0 and at most the surface's agentRadius
    float height = 2.0f;          ///< metres; > 0
    float baseOffset = 0.0f;      ///< height of the object's origin above the mesh surface
    bool updateRotation = true;   ///< turn the object toward where it walks

    static constexpr auto Fields() {
        return sf::Fields(
            Field{"speed", &NavMeshAgent::speed}, Field{"acceleration", &NavMeshAgent::acceleration},
            Field{"angularSpeed", &NavMeshAgent::angularSpeed}, Field{"radius", &NavMeshAgent::radius},
            Field{"height", &NavMeshAgent::height}, Field{"baseOffset", &NavMeshAgent::baseOffset},
            Field{"updateRotation", &NavMeshAgent::updateRotation});
    }

    /// Sets where to walk. Planning happens during the next physics steps (PathPending meanwhile). Setting
    /// the destination the agent already has (within a millimetre) plans nothing. A point off the mesh is
    /// replaced by the nearest mesh point within a few metres (the path reads PathPartial); farther off, the
    /// agent stops, has no path and this returns false. Before the agent has joined the crowd (it joins at
    /// the next physics step, or when the scene's mesh is built) the destination is kept and planned then,
    /// and this returns true.
    bool SetDestination(Vec3 destination);
    /// The destination last set (the agent's position when none was set).
    Vec3 Destination() const;
    /// Forgets the destination and path and halts the agent where it stands.
    void ResetPath();

    /// True once a path to the destination has been planned, and while a new one is being planned after that.
    /// Stays true after arrival (the remaining path is then near zero long) until ResetPath.
    bool HasPath() const;
    /// True while a path to the destination is still being computed, including while the agent waits to
    /// join the crowd.
    bool PathPending() const;
    NavMeshPathStatus PathStatus() const;
    /// The remaining straight path: the agent's position first, the path's end last, the turning points
    /// between. Empty without a path. The span stays valid until the next PathCorners call on any agent.
    std::span<const Vec3> PathCorners() const;
    /// The length of PathCorners end to end, -1 without corners; cheap to read often (kept until the next
    /// navigation step).
    float RemainingPathLength() const;
    /// Metres per second, zero while not on the mesh.
    Vec3 Velocity() const;
    /// True while the agent is in the crowd (its object is active and a mesh is near it).
    bool IsOnNavMesh() const;

    void Awake() override;
    void OnTeardown() override;

    NavMeshAgent() = default;
    // A copy (template instantiation) gets the designer-set fields, not its source's place in the crowd.
    NavMeshAgent(const NavMeshAgent& other)
        : Component(other),
          speed(other.speed),
          acceleration(other.acceleration),
          angularSpeed(other.angularSpeed),
          radius(other.radius),
          height(other.height),
          baseOffset(other.baseOffset),
          updateRotation(other.updateRotation) {}

private:
    friend class NavigationScene;
    static constexpr uint32_t kNotRegistered = ~0u;

    uint32_t registration_ = kNotRegistered;  // index in the navigation scene's agent list
    Vec3 destination_{0.0f};
    bool hasDestination_ = false;
};

}  // namespace sf
