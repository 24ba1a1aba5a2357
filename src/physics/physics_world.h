#pragma once
// Rigid bodies, triggers and queries on Bullet, behind handles. Knows nothing of scene objects: the scene
// layer (physics_scene.h) maps bodies to collider components through each body's user value.
#include "physics/body_handle.h"
#include "physics/shape.h"
#include "platform/layers.h"
#include "platform/math.h"

#include <cstdint>
#include <memory>
#include <span>

namespace sf {

/// Static bodies never move by simulation (they may be posed by hand). Kinematic bodies move only when told,
/// pushing dynamic bodies on their way. Dynamic bodies fall under gravity and collide.
enum class Motion : uint8_t { Static, Kinematic, Dynamic };

struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct BodyDesc {
    Shape shape;
    Pose pose;
    Motion motion = Motion::Static;
    /// A trigger reports overlaps and pushes nothing; others pass through it.
    bool isTrigger = false;
    bool enabled = true;
    bool useGravity = true;  // dynamic bodies only
    float mass = 1.0f;       // dynamic bodies only; kilograms, at least 1e-3
    /// 0..31; a layer outside that range matches no mask.
    int layer = 0;
    /// Bodies of the same non-zero group never touch: no contacts and no trigger entries between them
    /// (the colliders of one object, or of one rigid body and its children).
    uint32_t group = 0;
    /// Free for the owner, e.g. to find its component again.
    uint64_t userValue = 0;
    /// Whether anyone reads this body's trigger entries. A trigger pair of two bodies that report none is
    /// not tracked at all: crowds of overlapping triggers that nobody listens to cost no exact tests.
    bool reportsTriggerEntries = true;
};

/// A trigger entry as one side hears it: `other` entered `self`'s trigger, or `self` entered `other`'s.
struct TriggerEntry {
    BodyHandle self;
    BodyHandle other;
};

/// One simulated world. Main thread only. Every call with an invalid handle does nothing and returns a
/// default (none, false, the zero pose); poses or sizes that are not finite are ignored.
///
/// Trigger pairs: a trigger overlapping any other enabled body of another group forms a pair, whatever the
/// motion of either (so a static trigger sees a static collider that is moved by hand). After each Step the
/// pairs are compared with those after the previous Step; each new pair is reported once to each side. A pair
/// that separates, or whose body is disabled, ends; meeting again is a new entry.
///
/// Layers filter queries only; every layer collides with every other.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Vec3 gravity = {0.0f, -9.81f, 0.0f});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // ---- bodies ---------------------------------------------------------------------------------------
    // Destroy, IsValid, IsEnabled and ClosestPoint take any handle. Every other call takes a handle of a live
    // body: one that names none is a bug of the caller, which SF_ASSERT stops in debug builds (release builds
    // leave such a call without effect, and its reads return the defaults).
    BodyHandle Create(const BodyDesc& desc);
    /// Ends the body's trigger pairs; its handle turns invalid. Harmless on an invalid handle.
    void Destroy(BodyHandle body);
    bool IsValid(BodyHandle body) const;
    std::size_t BodyCount() const;

    /// A disabled body takes no part in simulation, trigger pairs or queries; it keeps its pose and settings.
    void SetEnabled(BodyHandle body, bool enabled);
    bool IsEnabled(BodyHandle body) const;

    /// Switching motion keeps the pose; a body that becomes dynamic starts at rest.
    void SetMotion(BodyHandle body, Motion motion);
    void SetTrigger(BodyHandle body, bool isTrigger);
    void SetShape(BodyHandle body, const Shape& shape);
    Shape GetShape(BodyHandle body) const;
    void SetUseGravity(BodyHandle body, bool useGravity);
    void SetMass(BodyHandle body, float mass);
    void SetLayer(BodyHandle body, int layer);
    int Layer(BodyHandle body) const;
    void SetGroup(BodyHandle body, uint32_t group);
    void SetUserValue(BodyHandle body, uint64_t value);
    /// See BodyDesc::reportsTriggerEntries. A pair tracked from the switch on gives entries at the next step,
    /// as if its bodies had just met.
    void SetReportsTriggerEntries(BodyHandle body, bool reports);
    bool ReportsTriggerEntries(BodyHandle body) const;
    uint64_t UserValue(BodyHandle body) const;

    /// Places the body at once (a teleport: a kinematic body gains no speed from it; a dynamic one keeps its
    /// velocity).
    void SetPose(BodyHandle body, const Pose& pose);
    Pose GetPose(BodyHandle body) const;
    /// Kinematic bodies: the body is at `target` from now on, and the next Step sweeps it there from where it
    /// was, pushing dynamic bodies in the way. Other bodies are placed as SetPose does.
    void MoveKinematic(BodyHandle body, const Pose& target);
    /// Dynamic bodies: the next Step carries the body toward `target` at the speed that reaches it in
    /// `stepSeconds` (turned to the target rotation at once, never tipped by contacts), so whatever is in the
    /// way stops it. Halt takes that speed away again after the step. Other bodies ignore both.
    void Drive(BodyHandle body, const Pose& target, float stepSeconds);
    void Halt(BodyHandle body);
    Vec3 LinearVelocity(BodyHandle body) const;
    /// False for a dynamic body that came to rest and sleeps until something wakes it (a touch, a pose, a
    /// change of settings); its pose does not change while it sleeps. True for every other enabled body.
    bool IsAwake(BodyHandle body) const;

    // ---- simulation -----------------------------------------------------------------------------------
    /// Advances by `stepSeconds` (one fixed step; non-positive steps do nothing) and refills TriggerEntries.
    void Step(float stepSeconds);
    /// The entries found by the last Step, in a stable order; the buffer is reused and stays as it is until
    /// the next Step, whatever is created, destroyed or disabled meanwhile. Re-check IsValid and IsEnabled
    /// for each entry: an earlier entry's handler may have destroyed or disabled a body.
    std::span<const TriggerEntry> TriggerEntries() const;

    // ---- queries (no heap allocation) -----------------------------------------------------------------
    /// Writes into `results` the enabled bodies on a layer of `mask` whose shape is within `radius` of
    /// `centre` (touching counts), triggers included, in broadphase order; returns how many it wrote, at most
    /// results.size(). Bodies past that are not reported. A radius that is negative or not finite finds none.
    int OverlapSphere(Vec3 centre, float radius, LayerMask mask, std::span<BodyHandle> results) const;
    /// The point of the body's shape nearest to `point` (the point itself when inside), disabled bodies
    /// included; `point` for an invalid handle.
    Vec3 ClosestPoint(BodyHandle body, Vec3 point) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sf
