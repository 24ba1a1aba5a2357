#pragma once
// Colliders, rigid bodies and the physics queries game code uses. Run on Bullet by src/physics.
#include "platform/component.h"
#include "platform/fields.h"
#include "platform/layers.h"
#include "platform/math.h"

#include <cstdint>
#include <span>

namespace sf {

class Rigidbody;

/// A collision volume on a scene object: placed at `center` in the object's local frame, turned with the
/// object and scaled with its world scale. Without a Rigidbody on its object or an ancestor it is static:
/// it never moves by simulation, but follows its object wherever the object is put.
///
/// When changes take effect:
/// - A collider joins the physics world inside its awake hook and leaves it when its object is destroyed
///   (teardown). Until the next physics step, what is set on a new collider, its object or its Rigidbody
///   (fields, layer, pose) counts at once.
/// - Switching the collider or its object off takes it out of queries and trigger entries at once.
/// - Everything else (switching it back on, its fields, its object's pose, scale and layer) reaches the
///   physics world at the start of the next physics step. Queries between steps see the world as the last
///   step left it (as an engine without automatic transform syncing does).
///
/// Trigger entries: when a collider starts to overlap a trigger (a collider with `isTrigger`), the trigger
/// hooks (OnTriggerEnter) of the components on both objects run, once each, inside that physics step, after
/// the simulation, each with the other object's collider; the trigger's side hears first. Another entry comes
/// only after the two have been apart (or one of them off) for a step. Either side may be static, kinematic
/// or dynamic. Colliders of one object, or of one Rigidbody's object and its descendants, never meet.
/// A trigger pushes nothing and is found by queries like any collider.
class Collider : public Component {
public:
    // ---- designer-set ------------------------------------------------------------------------------------
    Vec3 center{0.0f};
    bool isTrigger = false;

    static constexpr auto Fields() {
        return sf::Fields(Field{"center", &Collider::center}, Field{"isTrigger", &Collider::isTrigger});
    }

    /// The point of this collider nearest to `position` in world space; `position` itself when it is inside.
    /// Uses the collider's pose as of the last physics step (or of its creation); a collider that is not in
    /// the physics world (a template's) returns `position`.
    Vec3 ClosestPoint(Vec3 position) const;
    /// The Rigidbody this collider moves with (on its object or the nearest ancestor, found when either was
    /// created), or null.
    Rigidbody* AttachedRigidbody() const;

    void Awake() override;
    void OnDisable() override;
    void OnTeardown() override;

protected:
    Collider() = default;
    // A copy (template instantiation) gets the designer-set fields, not its source's place in the world.
    Collider(const Collider& other) : Component(other), center(other.center), isTrigger(other.isTrigger) {}

private:
    friend class PhysicsScene;
    static constexpr uint32_t kNotInWorld = ~0u;
    uint32_t record_ = kNotInWorld;
};

/// A box of `size` (full extents along the object's local axes).
class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};

    static constexpr auto Fields() {
        return sf::Fields(Collider::Fields(), Field{"size", &BoxCollider::size});
    }
};

/// A ball; the largest of the object's three scale factors scales `radius`.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    static constexpr auto Fields() {
        return sf::Fields(Collider::Fields(), Field{"radius", &SphereCollider::radius});
    }
};

/// A capsule along the object's local y: `height` from end to end, caps included (below 2 * radius it is a
/// ball). The y scale scales the height, the larger of the x and z scales the radius.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;

    static constexpr auto Fields() {
        return sf::Fields(Collider::Fields(), Field{"radius", &CapsuleCollider::radius},
                          Field{"height", &CapsuleCollider::height});
    }
};

/// Makes the colliders on its object and its descendants move as one body: dynamic (falls under gravity and
/// is pushed) or kinematic (moved only by MovePosition/MoveRotation or by setting its transform).
///
/// A dynamic body is the first collider on the Rigidbody's own object; the simulation writes its pose back
/// into the object's transform after each physics step. Other colliders of the Rigidbody (more on the same
/// object, or on descendants) follow their objects as kinematic volumes: they find and trigger, but add
/// nothing to the body's mass or shape. Setting the transform of a dynamic body's object teleports the body
/// at the next step. Field changes take effect at the next physics step.
class Rigidbody : public Component {
public:
    // ---- designer-set ------------------------------------------------------------------------------------
    bool isKinematic = false;
    bool useGravity = true;
    float mass = 1.0f;  // kilograms

    static constexpr auto Fields() {
        return sf::Fields(Field{"isKinematic", &Rigidbody::isKinematic},
                          Field{"useGravity", &Rigidbody::useGravity}, Field{"mass", &Rigidbody::mass});
    }

    /// Moves the body to `position` during the next physics step: a kinematic body sweeps there, pushing
    /// dynamic bodies in its way; a dynamic one is carried there by velocity for that one step, so walls and
    /// other bodies stop it (a character that must not walk through barriers is such a body). The object's
    /// transform shows the new pose from that step on. A later call before the step replaces the target.
    void MovePosition(Vec3 position);
    /// As MovePosition, for the rotation.
    void MoveRotation(Quat rotation);
    /// Where the body is: its object's world pose (a move asked for takes effect at the next step).
    Vec3 Position() const;
    Quat Rotation() const;

    void Awake() override;
    void OnTeardown() override;

    Rigidbody() = default;
    // A copy (template instantiation) gets the designer-set fields, not a move its source was asked for.
    Rigidbody(const Rigidbody& other)
        : Component(other), isKinematic(other.isKinematic), useGravity(other.useGravity), mass(other.mass) {}

private:
    friend class PhysicsScene;
    Vec3 targetPosition_{0.0f};
    Quat targetRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool movesPosition_ = false;
    bool movesRotation_ = false;
    bool moveQueued_ = false;
    bool sweeps_ = false;  // moved by MovePosition/MoveRotation in the step being run
};

namespace Physics {

/// Writes into `results` the enabled colliders within `radius` of `position` (touching counts) whose objects
/// are on a layer of `layerMask`, triggers included, and returns how many it wrote: never more than
/// results.size(); colliders past that are left out. The order is the physics world's, stable for the same
/// world. A radius that is negative or not a number finds nothing. Allocates nothing once it has seen a
/// buffer of that size.
int OverlapSphere(Vec3 position, float radius, std::span<Collider*> results, LayerMask layerMask);

}  // namespace Physics

}  // namespace sf
