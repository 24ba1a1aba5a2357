#pragma once
// The engine subsystem that runs the scene's colliders and rigid bodies (platform/physics.h) on a
// PhysicsWorld.
#include "engine/subsystem.h"
#include "engine/world.h"
#include "physics/physics_world.h"
#include "platform/physics.h"
#include "platform/ref.h"

#include <cstddef>
#include <span>
#include <vector>

namespace sf {

/// Each physics step, in this order:
/// 1. Moves asked for with Rigidbody::MovePosition/MoveRotation are written into kinematic bodies'
/// transforms;
///    dynamic bodies are driven there by velocity instead (turned at once), so walls stop them, and lose that
///    velocity again after the step.
/// 2. Every collider's switch state, fields, rigid body settings, layer and world pose (with scale) go into
///    its body; a kinematic body asked to move sweeps, any other pose change is a teleport.
/// 3. The world steps; dynamic bodies' poses are written back into their objects' transforms.
/// 4. Trigger entries go to the trigger hooks of both objects. Before each entry both colliders are checked
///    again, so a hook may destroy objects or switch colliders off: entries of a collider switched off are
///    dropped, objects destroyed (which last until the end of the frame) still hear theirs.
///
/// The colliders register themselves; nothing else needs to be set up. A collider made since the last step
/// (and the colliders of a Rigidbody made since then) are brought up to date before the next query, so fields
/// and layers set right after creation count at once. Main thread only.
class PhysicsScene final : public Subsystem {
public:
    /// Joins `world`'s frame loop until destroyed; the Runtime makes the one of each world.
    explicit PhysicsScene(World& world);
    ~PhysicsScene() override;
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    void PhysicsStep(float stepSeconds) override;

    int OverlapSphere(Vec3 position, float radius, std::span<Collider*> results, LayerMask mask);
    Vec3 ClosestPoint(const Collider& collider, Vec3 position);
    Rigidbody* AttachedRigidbody(const Collider& collider) const;
    std::size_t ColliderCount() const { return records_.size(); }
    /// The underlying world, for tests and diagnostics.
    const PhysicsWorld& Bodies() const { return world_; }

    // ---- called by the components -------------------------------------------------------------------------
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void SwitchOff(Collider& collider);
    /// Finds again which colliders move with `rigidbody` (those on its object and its descendants).
    void Attach(Rigidbody& rigidbody);
    void QueueMove(Rigidbody& rigidbody);
    void Forget(Rigidbody& rigidbody);

private:
    enum class Kind : uint8_t { Box, Sphere, Capsule };

    /// What the body of one collider was last given, so a step only touches what changed.
    struct Record {
        Collider* collider = nullptr;
        Kind kind = Kind::Box;
        BodyHandle body;
        Ref<Rigidbody> rigidbody;
        /// True for the first collider on a dynamic-capable Rigidbody's own object: it carries the body.
        bool carriesBody = false;
        /// The body pose its object's transform and the collider's centre gave at the last sync or
        /// write-back, with the transform's version, world scale and the centre then: while the version and
        /// the centre stay, so do the pose and scale, and the sync poses nothing.
        Pose pose;
        uint64_t transformVersion = 0;
        Vec3 scale{1.0f};
        Vec3 center{0.0f};
        Shape shape;
        Motion motion = Motion::Static;
        /// Whether the body is in the world, as last given (kept here so a step need not ask the world).
        bool enabled = true;
        int layer = 0;
        bool isTrigger = false;
        /// Whether a component of the collider's object hears trigger entries.
        bool reportsTriggerEntries = true;
        bool useGravity = true;
        float mass = 1.0f;
    };

    /// Finds the record's rigid body again; returns the group its body belongs to.
    uint32_t Resolve(Record& record) const;
    /// The record that carries the rigid body's own body, or null.
    const Record* CarrierOf(const Rigidbody& rigidbody) const;
    void Drive(float stepSeconds);
    Shape ShapeOf(const Record& record, Vec3 scale) const;
    Pose BodyPoseOf(const Record& record, Vec3 scale) const;
    /// Reads the collider's world pose and scale into the record's notes of them.
    void NotePose(Record& record) const;
    Motion MotionOf(const Record& record) const;
    void SyncSettings(Record& record, Vec3 scale);
    void Sync(Record& record);
    /// Colliders made since the last sync get their fields, layer and pose before anything reads the world:
    /// whoever made them sets those right after the awake hook that registered them.
    void SyncFresh();
    Collider& ColliderOf(BodyHandle body) const;
    void ApplyMoves();
    void SyncBodies();
    void WriteBack();
    void DeliverTriggerEntries();

    World& objects_;
    PhysicsWorld world_;
    std::vector<Record> records_;
    // A dynamic body's pose as the simulation last left it, by record: apart, since few bodies are dynamic
    // and the sync reads every record each step.
    std::vector<Pose> simulated_;
    std::vector<Rigidbody*> movesQueued_;
    std::vector<Rigidbody*> sweeping_;
    std::vector<Rigidbody*> driven_;  // dynamic bodies moved by MovePosition/MoveRotation in this step
    std::vector<Collider*> fresh_;
    std::vector<Collider*> attaching_;  // Attach's scratch: a body attaches with every carried item made
    // Ready for more than any query of the game asks for (a splash shot's 20 colliders are the most), so the
    // first such query does not reach the heap mid-fight; a larger one grows it once.
    static constexpr std::size_t kQueryRoom = 64;
    std::vector<BodyHandle> found_ = std::vector<BodyHandle>(kQueryRoom);
};

}  // namespace sf
