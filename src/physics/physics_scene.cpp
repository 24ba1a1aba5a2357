/*
 * Keeps one body in a PhysicsWorld for each registered collider and carries changes both ways
 * between the object transforms and those bodies. Each record notes what its body was last given;
 * a sync compares the live fields with the notes and passes on the differences, and after the
 * world steps the moved dynamic poses go back into the transforms. A collider's record_ indexes
 * both records_ and simulated_, which therefore have to stay in the same order. Queries between
 * steps sync just the colliders in fresh_, so the others answer as of their last sync.
 */
#include "physics/physics_scene.h"

#include "engine/prefetch.h"

#include "platform/object.h"

#include <algorithm>
#include <cmath>

namespace sf {
namespace {
// Exact on purpose-built notes, with no tolerance: a difference in the last bit counts as a move,
// so both sides must come from the same source and the same arithmetic.
bool SamePose(const Pose& a, const Pose& b) { return a.position == b.position && a.rotation == b.rotation; }

// Entries go to the collider's own object only, so only its components decide whether they are heard.
bool HearsTriggerEntries(const Collider& collider) {
    return (collider.gameObject().ComponentHooks() & kHookTriggerEnter) != 0;
}
}  // namespace

PhysicsScene::PhysicsScene(World& world) : objects_(world) { objects_.AddSubsystem(*this); }

PhysicsScene::~PhysicsScene() { objects_.RemoveSubsystem(*this); }

// ---- registration -----------------------------------------------------------------------------------------

uint32_t PhysicsScene::Resolve(Record& r) const {
    GameObject& object = r.collider->gameObject();
    Rigidbody* rigidbody = nullptr;
    // The search starts at the collider's own object and goes up, so the nearest Rigidbody wins: a
    // child with its own Rigidbody does not belong to its parent's.
    for (Transform* t = &object.transform(); t != nullptr && rigidbody == nullptr; t = t->Parent())
        rigidbody = t->gameObject().GetComponent<Rigidbody>();
    r.rigidbody = rigidbody;
    // Just one collider can carry a Rigidbody's motion: the one GetComponent finds on the
    // Rigidbody's own object. Colliders on descendants, or further ones on the same object, follow
    // the transform instead.
    r.carriesBody = rigidbody != nullptr && &rigidbody->gameObject() == &object &&
                    object.GetComponent<Collider>() == r.collider;
    // Object slots are unique among live objects, so the owner's slot names the group.
    const GameObject& owner = rigidbody != nullptr ? rigidbody->gameObject() : object;
    return owner.Id().index + 1;
}

Shape PhysicsScene::ShapeOf(const Record& r, Vec3 scale) const {
    // Mirrored objects have negative scale, which must not give negative extents: a box of size
    // (2, 1, 1) scaled by (-3, 1, 1) gets half extents (3, 0.5, 0.5).
    const Vec3 s = glm::abs(scale);
    switch (r.kind) {
        case Kind::Box:
            return Shape::Box(glm::abs(static_cast<const BoxCollider&>(*r.collider).size * s) * 0.5f);
        case Kind::Sphere:
            // A sphere cannot stretch, so the largest axis decides: radius 0.5 under scale (1, 3,
            // 2) becomes 1.5.
            return Shape::Sphere(static_cast<const SphereCollider&>(*r.collider).radius *
                                 std::max({s.x, s.y, s.z}));
        case Kind::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(*r.collider);
            // The capsule stands along y, so y scales the height and the larger of x and z the
            // radius: radius 0.5 and height 2 under scale (1, 3, 2) become 1 and 6.
            return Shape::Capsule(capsule.radius * std::max(s.x, s.z), capsule.height * s.y);
        }
    }
    return Shape{};
}

Pose PhysicsScene::BodyPoseOf(const Record& r, Vec3 scale) const {
    const Transform& t = r.collider->transform();
    const Quat rotation = t.Rotation();
    // The centre is in the object's local space, so it is scaled first and then turned; WriteBack
    // undoes exactly this offset and Drive repeats it for the target pose.
    return {t.Position() + rotation * (r.collider->center * scale), rotation};
}

void PhysicsScene::NotePose(Record& r) const {
    const Transform& t = r.collider->transform();
    r.scale = t.LossyScale();
    r.center = r.collider->center;
    r.pose = BodyPoseOf(r, r.scale);
    // Read after the world values: reading them leaves the version as it is, any change after counts.
    r.transformVersion = t.Version();
}

Motion PhysicsScene::MotionOf(const Record& r) const {
    const Rigidbody* rigidbody = r.rigidbody.Get();
    if (rigidbody == nullptr) return Motion::Static;
    // Colliders that do not carry the body are kinematic even under a dynamic Rigidbody; otherwise
    // each would be simulated by itself and drift away from its object.
    return rigidbody->isKinematic || !r.carriesBody ? Motion::Kinematic : Motion::Dynamic;
}

void PhysicsScene::Register(Collider& collider) {
    // Registering twice does nothing. A collider of a kind not handled below gets no record and
    // keeps kNotInWorld, which the other methods test before they index records_.
    if (collider.record_ != Collider::kNotInWorld) return;
    Record r;
    r.collider = &collider;
    // The kind is looked up once; the step then reads the fields through a plain cast.
    if (dynamic_cast<const BoxCollider*>(&collider) != nullptr)
        r.kind = Kind::Box;
    else if (dynamic_cast<const SphereCollider*>(&collider) != nullptr)
        r.kind = Kind::Sphere;
    else if (dynamic_cast<const CapsuleCollider*>(&collider) != nullptr)
        r.kind = Kind::Capsule;
    else
        return;

    // Each value goes into the description and the record together, so that the first sync finds a
    // difference only where a field was changed after this point.
    BodyDesc desc;
    desc.group = Resolve(r);
    NotePose(r);
    desc.shape = r.shape = ShapeOf(r, r.scale);
    desc.pose = r.pose;
    desc.motion = r.motion = MotionOf(r);
    desc.isTrigger = r.isTrigger = collider.isTrigger;
    desc.layer = r.layer = collider.gameObject().Layer();
    desc.reportsTriggerEntries = r.reportsTriggerEntries = HearsTriggerEntries(collider);
    if (const Rigidbody* rigidbody = r.rigidbody.Get()) {
        desc.useGravity = r.useGravity = rigidbody->useGravity;
        desc.mass = r.mass = rigidbody->mass;
    }
    desc.enabled = r.enabled = collider.IsActiveAndEnabled();
    // ColliderOf turns this value back into the pointer, so the collider must be unregistered
    // before its memory goes.
    desc.userValue = reinterpret_cast<uintptr_t>(&collider);
    r.body = world_.Create(desc);
    collider.record_ = static_cast<uint32_t>(records_.size());
    records_.push_back(r);
    // Read back from the world instead of copied from r.pose, because WriteBack compares it
    // exactly with a later GetPose.
    simulated_.push_back(world_.GetPose(r.body));
    fresh_.push_back(&collider);
}

void PhysicsScene::Unregister(Collider& collider) {
    const uint32_t index = collider.record_;
    if (index == Collider::kNotInWorld) return;
    // SyncFresh indexes records_ through the collider's record_, so an unregistered collider must
    // not stay in this list.
    std::erase(fresh_, &collider);
    world_.Destroy(records_[index].body);
    // The last record fills the gap, which keeps removal cheap but changes that collider's index:
    // with five records, removing index 1 moves record 4 there and sets its collider's record_ to
    // 1. References and indices into records_ do not survive this call.
    if (index + 1 != records_.size()) {
        records_[index] = records_.back();
        simulated_[index] = simulated_.back();
        records_[index].collider->record_ = index;
    }
    records_.pop_back();
    simulated_.pop_back();
    collider.record_ = Collider::kNotInWorld;
}

void PhysicsScene::SwitchOff(Collider& collider) {
    if (collider.record_ == Collider::kNotInWorld) return;
    Record& r = records_[collider.record_];
    // The note is changed with the body, so the next sync sees a collider switched on again as a
    // difference. Going off cannot wait for that sync, since DeliverTriggerEntries asks the world
    // whether both bodies are still enabled.
    r.enabled = false;
    world_.SetEnabled(r.body, false);
}

void PhysicsScene::Attach(Rigidbody& rigidbody) {
    attaching_.clear();
    rigidbody.gameObject().GetComponentsInChildren(attaching_);
    for (Collider* collider : attaching_) {
        // A collider not registered yet finds this Rigidbody by itself when it registers.
        if (collider->record_ == Collider::kNotInWorld) continue;
        Record& r = records_[collider->record_];
        world_.SetGroup(r.body, Resolve(r));
        // Resolve changes only the record and the group here; motion, gravity and mass follow in
        // the next sync, which a query must not run ahead of.
        if (std::find(fresh_.begin(), fresh_.end(), collider) == fresh_.end()) fresh_.push_back(collider);
    }
}

void PhysicsScene::QueueMove(Rigidbody& rigidbody) {
    // The flag keeps a Rigidbody in the list once however often it is asked to move in a step. The
    // target stays on the Rigidbody and is read in ApplyMoves or Drive, so the latest one counts.
    if (rigidbody.moveQueued_) return;
    rigidbody.moveQueued_ = true;
    movesQueued_.push_back(&rigidbody);
}

void PhysicsScene::Forget(Rigidbody& rigidbody) {
    // These lists hold plain pointers, so a Rigidbody has to leave all three before it is
    // destroyed.
    std::erase(movesQueued_, &rigidbody);
    std::erase(driven_, &rigidbody);
    std::erase(sweeping_, &rigidbody);
}

// ---- the step ---------------------------------------------------------------------------------------------

void PhysicsScene::PhysicsStep(float stepSeconds) {
    // Moves come first because the sync must find the new kinematic transforms and the sweeps_
    // flags. The flags are cleared only after the sync has read them, and driving follows it
    // because it relies on the motion noted there.
    ApplyMoves();
    fresh_.clear();
    SyncBodies();
    for (Rigidbody* rigidbody : sweeping_) rigidbody->sweeps_ = false;
    sweeping_.clear();
    Drive(stepSeconds);
    world_.Step(stepSeconds);
    WriteBack();
    for (Rigidbody* rigidbody : driven_)
        if (const Record* r = CarrierOf(*rigidbody)) world_.Halt(r->body);
    driven_.clear();
    DeliverTriggerEntries();
}

const PhysicsScene::Record* PhysicsScene::CarrierOf(const Rigidbody& rigidbody) const {
    // A linear search, made only for driven bodies. It finds nothing when the Rigidbody's own
    // object has no registered collider, and then there is no body to drive or halt.
    for (const Record& r : records_)
        if (r.carriesBody && r.rigidbody.Get() == &rigidbody) return &r;
    return nullptr;
}

void PhysicsScene::Drive(float stepSeconds) {
    for (Rigidbody* rigidbody : driven_) {
        const Record* r = CarrierOf(*rigidbody);
        if (r == nullptr || r->motion != Motion::Dynamic) continue;
        const Transform& t = rigidbody->transform();
        // A part that was not asked for keeps the transform's current value, so moving only the
        // position leaves the rotation as it is.
        const Vec3 position = rigidbody->movesPosition_ ? rigidbody->targetPosition_ : t.Position();
        const Quat rotation = rigidbody->movesRotation_ ? rigidbody->targetRotation_ : t.Rotation();
        const Vec3 scale = t.LossyScale();
        world_.Drive(r->body, Pose{position + rotation * (r->collider->center * scale), rotation},
                     stepSeconds);
        rigidbody->movesPosition_ = rigidbody->movesRotation_ = false;
    }
}

void PhysicsScene::ApplyMoves() {
    for (Rigidbody* rigidbody : movesQueued_) {
        rigidbody->moveQueued_ = false;
        // A dynamic body's transform is left alone, and its target flags stay set until Drive
        // reads them after the sync.
        if (!rigidbody->isKinematic) {
            driven_.push_back(rigidbody);
            continue;
        }
        Transform& t = rigidbody->transform();
        t.SetPositionAndRotation(rigidbody->movesPosition_ ? rigidbody->targetPosition_ : t.Position(),
                                 rigidbody->movesRotation_ ? rigidbody->targetRotation_ : t.Rotation());
        rigidbody->moveQueued_ = rigidbody->movesPosition_ = rigidbody->movesRotation_ = false;
        rigidbody->sweeps_ = true;
        sweeping_.push_back(rigidbody);
    }
    movesQueued_.clear();
}

void PhysicsScene::SyncSettings(Record& r, Vec3 scale) {
    // A rigid body whose object is gone (the collider was moved out from under it first) leaves the collider
    // static, in a group of its own.
    if (r.rigidbody.Id() && !r.rigidbody) world_.SetGroup(r.body, Resolve(r));
    const Collider& c = *r.collider;
    if (const Shape shape = ShapeOf(r, scale); !(shape == r.shape)) {
        r.shape = shape;
        world_.SetShape(r.body, shape);
    }
    if (c.isTrigger != r.isTrigger) {
        r.isTrigger = c.isTrigger;
        world_.SetTrigger(r.body, c.isTrigger);
    }
    if (const bool hears = HearsTriggerEntries(c); hears != r.reportsTriggerEntries) {
        r.reportsTriggerEntries = hears;
        world_.SetReportsTriggerEntries(r.body, hears);
    }
    if (const int layer = c.gameObject().Layer(); layer != r.layer) {
        r.layer = layer;
        world_.SetLayer(r.body, layer);
    }
    // Worked out after the check above has resolved a lost Rigidbody again, so such a collider
    // becomes static in this same pass.
    if (const Motion motion = MotionOf(r); motion != r.motion) {
        r.motion = motion;
        world_.SetMotion(r.body, motion);
    }
    if (const Rigidbody* rigidbody = r.rigidbody.Get()) {
        if (rigidbody->useGravity != r.useGravity) {
            r.useGravity = rigidbody->useGravity;
            world_.SetUseGravity(r.body, r.useGravity);
        }
        if (rigidbody->mass != r.mass) {
            r.mass = rigidbody->mass;
            world_.SetMass(r.body, r.mass);
        }
    }
}

void PhysicsScene::Sync(Record& r) {
    const bool on = r.collider->IsActiveAndEnabled();
    if (on != r.enabled) {
        r.enabled = on;
        world_.SetEnabled(r.body, on);
    }
    // Nothing else is synced while the collider is off. The notes keep their old values, so
    // whatever changed meanwhile shows up as a difference once it is on again.
    if (!on) return;
    // A transform that has not moved since the last sync gives the pose and scale noted then; most of a
    // level stands still, and reading its world values would bring every one of them into the cache.
    const bool moved =
        r.collider->transform().Version() != r.transformVersion || r.collider->center != r.center;
    const Pose before = r.pose;
    if (moved) NotePose(r);
    SyncSettings(r, r.scale);
    // The version may change without the body pose changing, for instance when only the scale
    // changes and the centre is zero. The shape is already updated then, and setting the pose
    // would be a needless teleport.
    if (!moved || SamePose(r.pose, before)) return;
    const Pose& pose = r.pose;
    const Rigidbody* rigidbody = r.rigidbody.Get();
    // Every collider of the moved Rigidbody passes this test, those on its descendants included,
    // so they sweep together.
    if (r.motion == Motion::Kinematic && rigidbody != nullptr && rigidbody->sweeps_) {
        world_.MoveKinematic(r.body, pose);
    } else {
        world_.SetPose(r.body, pose);
        // Without this, WriteBack would take the teleport for a result of the simulation.
        if (r.motion == Motion::Dynamic) simulated_[r.collider->record_] = world_.GetPose(r.body);
    }
}

void PhysicsScene::SyncBodies() {
    const auto colliderOf = [](const Record& r) { return r.collider; };
    for (std::size_t i = 0; i < records_.size(); ++i) {
        PrefetchComponentAndObject(records_, i, colliderOf);
        Sync(records_[i]);
    }
}

void PhysicsScene::SyncFresh() {
    for (Collider* collider : fresh_) Sync(records_[collider->record_]);
    fresh_.clear();
}

void PhysicsScene::WriteBack() {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (r.motion != Motion::Dynamic || !world_.IsAwake(r.body)) continue;
        const Pose simulated = world_.GetPose(r.body);
        // Skipping an unchanged pose leaves the transform's version alone, so the next sync has
        // nothing to read.
        if (SamePose(simulated, simulated_[i])) continue;
        simulated_[i] = simulated;
        Transform& t = r.collider->transform();
        const Vec3 scale = t.LossyScale();
        // The body sits at the collider's centre, so the offset is taken off again: with centre
        // (0, 1, 0), scale 1 and no turn, a body at (0, 3, 0) puts the object at (0, 2, 0).
        t.SetPositionAndRotation(simulated.position - simulated.rotation * (r.collider->center * scale),
                                 simulated.rotation);
        // What the next sync will read back from the transform, rounding included, so that it does not take
        // the write for a teleport.
        NotePose(r);
    }
}

Collider& PhysicsScene::ColliderOf(BodyHandle body) const {
    return *reinterpret_cast<Collider*>(static_cast<uintptr_t>(world_.UserValue(body)));
}

void PhysicsScene::DeliverTriggerEntries() {
    for (const TriggerEntry& entry : world_.TriggerEntries()) {
        // An earlier entry's hook may have switched either collider off (their bodies go off with them).
        if (!world_.IsEnabled(entry.self) || !world_.IsEnabled(entry.other)) continue;
        objects_.DispatchTriggerEnter(ColliderOf(entry.self).gameObject(), ColliderOf(entry.other));
    }
}

// ---- queries ----------------------------------------------------------------------------------------------

int PhysicsScene::OverlapSphere(Vec3 position, float radius, std::span<Collider*> results, LayerMask mask) {
    SyncFresh();
    // Handles land in this scratch list first. It only grows, and the world is given room for as
    // many as the caller's span holds.
    if (found_.size() < results.size()) found_.resize(results.size());
    const int count = world_.OverlapSphere(position, radius, mask, std::span(found_).first(results.size()));
    for (int i = 0; i < count; ++i)
        results[static_cast<std::size_t>(i)] = &ColliderOf(found_[static_cast<std::size_t>(i)]);
    return count;
}

Vec3 PhysicsScene::ClosestPoint(const Collider& collider, Vec3 position) {
    // A collider without a body answers with the position asked about.
    if (collider.record_ == Collider::kNotInWorld) return position;
    SyncFresh();
    return world_.ClosestPoint(records_[collider.record_].body, position);
}

Rigidbody* PhysicsScene::AttachedRigidbody(const Collider& collider) const {
    return collider.record_ == Collider::kNotInWorld ? nullptr : records_[collider.record_].rigidbody.Get();
}

}  // namespace sf
