#include "physics/physics_world.h"

#include "engine/generational_pool.h"
#include "physics/bullet_memory.h"
#include "physics/trigger_pairs.h"
#include "platform/assert.h"
#include "platform/sanitizers.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace sf {
namespace {

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// btQuaternion takes x, y, z, w while Quat takes w first, so the two conversions list the
// components in different orders.
btTransform ToBt(const Pose& pose) {
    return btTransform(btQuaternion(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w),
                       ToBt(pose.position));
}
Pose FromBt(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return {FromBt(t.getOrigin()), Quat(q.w(), q.x(), q.y(), q.z())};
}

bool IsFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// The pose with a unit rotation, or nothing when it cannot be used.
bool Normalize(Pose& pose) {
    const float length = glm::length(pose.rotation);
    // Tested before the division, because a zero rotation has no direction to scale to. On failure
    // the pose stays as it was, so a caller must look at the result before using it.
    if (!IsFinite(pose.position) || !std::isfinite(length) || length < 1e-6f) return false;
    pose.rotation /= length;
    return true;
}

// NaN and infinity become 1; zero and negative masses become 0.001. Bullet reads mass 0 as
// "static", so a dynamic body must not be given it.
float SafeMass(float mass) { return std::isfinite(mass) ? std::max(mass, 1e-3f) : 1.0f; }

bool IsTriggerObject(const btCollisionObject& o) { return !o.hasContactResponse(); }

// Group 0 means "no group": two bodies that both have 0 may still meet, which is why PairFilter
// tests for it first.
int GroupOf(const btCollisionObject& o) { return o.getUserIndex2(); }

bool ReportsTriggerEntries(const btCollisionObject& o) { return o.getUserIndex3() != 0; }

/// Which pairs Bullet should track at all. Triggers see every body of another group unless neither side's
/// trigger entries are read; among the rest only pairs with a dynamic body matter (static and kinematic
/// bodies do not push each other).
struct PairFilter final : btOverlapFilterCallback {
    // With this callback set, Bullet's pair cache asks it in place of the usual group and mask
    // test. It is asked when two bounding boxes begin to overlap, not on every step, so a change
    // to anything read here reaches an existing pair only once the body has left the world and
    // come back.
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        const auto& a = *static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const auto& b = *static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        if (GroupOf(a) != 0 && GroupOf(a) == GroupOf(b)) return false;
        // Must come before the static and kinematic test below, or a static trigger would never
        // pair with a static collider.
        if (IsTriggerObject(a) || IsTriggerObject(b))
            return ReportsTriggerEntries(a) || ReportsTriggerEntries(b);
        return !(a.isStaticOrKinematicObject() && b.isStaticOrKinematicObject());
    }
};

/// Bullet skips pairs in which neither body is awake; a trigger pair is checked every step anyway, so that a
/// trigger posed by hand next to a sleeping or static body still sees it.
class TriggerAwareDispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (IsTriggerObject(*a) || IsTriggerObject(*b)) return true;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

std::unique_ptr<btCollisionShape> MakeCollisionShape(const Shape& s) {
    switch (s.kind) {
        case ShapeKind::Box: return std::make_unique<btBoxShape>(ToBt(s.halfExtents));
        case ShapeKind::Sphere: return std::make_unique<btSphereShape>(s.radius);
        case ShapeKind::Capsule:
            return std::make_unique<btCapsuleShape>(s.radius, std::max(s.height - 2.0f * s.radius, 0.0f));
    }
    return std::make_unique<btSphereShape>(s.radius);
}

// Under the address sanitizer every body is its own heap allocation, so a use after its end is still caught.
#if defined(SF_ADDRESS_SANITIZER)
constexpr bool kBodiesSideBySide = false;
#else
constexpr bool kBodiesSideBySide = true;
#endif

/// Bullet's bodies side by side in the order of their slots. The world's step visits every body, and a
/// crowd's bodies are made one after another, so they are then read one after another instead of from
/// wherever the heap put each.
class BodyStore {
public:
    struct Unmake {
        void operator()(btRigidBody* body) const {
            if constexpr (kBodiesSideBySide)
                body->~btRigidBody();
            else
                delete body;
        }
    };
    using Body = std::unique_ptr<btRigidBody, Unmake>;

    /// The body of slot `index`; the slot's earlier body, if any, has ended.
    Body Make(uint32_t index, const btRigidBody::btRigidBodyConstructionInfo& info) {
        if constexpr (!kBodiesSideBySide) return Body(new btRigidBody(info));
        const std::size_t chunk = index / kPerChunk;
        if (chunk >= chunks_.size()) chunks_.resize(chunk + 1);
        if (!chunks_[chunk]) chunks_[chunk] = std::make_unique<Chunk>();
        return Body(new (chunks_[chunk]->bodies[index % kPerChunk]) btRigidBody(info));
    }

private:
    static constexpr std::size_t kPerChunk = 256;
    struct Chunk {
        alignas(btRigidBody) std::byte bodies[kPerChunk][sizeof(btRigidBody)];
    };
    std::vector<std::unique_ptr<Chunk>> chunks_;
};

}  // namespace

struct PhysicsWorld::Impl {
    struct Slot {
        btCollisionShape* collisionShape = nullptr;  // shared with every body of the same shape
        BodyStore::Body body;
        Shape shape;
        uint64_t userValue = 0;
        int layer = 0;
        float mass = 1.0f;
        Motion motion = Motion::Static;
        bool isTrigger = false;
        bool enabled = false;
        bool useGravity = true;
    };
    using Slots = GenerationalPool<Slot, BodyHandle>;

    /// Keeps the bodies the broadphase offers whose layer is in the mask and whose shape reaches the sphere.
    struct SphereCollector final : btBroadphaseAabbCallback {
        const Slots* slots = nullptr;
        btVector3 centre;
        float radiusSquared = 0.0f;
        LayerMask mask;
        std::span<BodyHandle> results;
        std::size_t count = 0;

        bool process(const btBroadphaseProxy* proxy) override {
            // Tested first on each call, since this is what keeps the write below inside the
            // caller's span.
            if (count == results.size()) return false;
            const auto& object = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const auto index = static_cast<uint32_t>(object.getUserIndex());
            const Slot& slot = (*slots)[index];
            if (!mask.Contains(slot.layer)) return true;
            // The body's transform has no scale, so distances in its local space equal those in
            // the world and the radius can be compared there. A centre inside the shape gives
            // offset zero and counts even with radius 0.
            const Vec3 local = FromBt(object.getWorldTransform().invXform(centre));
            const Vec3 offset = ClosestPointLocal(slot.shape, local) - local;
            if (glm::dot(offset, offset) <= radiusSquared) results[count++] = slots->HandleOf(index);
            return true;
        }
    };

    // First, so that Bullet allocates nothing before its small blocks are recycled.
    struct RecycledMemory {
        RecycledMemory() { UseRecycledBulletMemory(); }
    } recycledMemory;
    // Each of these is handed to the world or the broadphase by address, so they must be declared
    // before the world and keep their addresses; this is also why Impl cannot be copied.
    btDefaultCollisionConfiguration configuration;
    TriggerAwareDispatcher dispatcher{&configuration};
    PairFilter filter;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    /// One Bullet shape for all bodies of equal shape (a crowd's capsules are all alike), so bounds updates
    /// read one shape that stays in the cache rather than one of their own each.
    struct SharedShape {
        Shape shape;
        std::unique_ptr<btCollisionShape> bullet;
        std::size_t users = 0;
    };
    std::vector<SharedShape> shapes;
    BodyStore bodies;  // before the slots, which end their bodies first

    Slots slots;
    TriggerPairTracker pairs;
    std::vector<TriggerEntry> entries;

    explicit Impl(Vec3 gravity) {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(ToBt(gravity));
        // Bodies that sleep or stand still keep their bounds; we refresh those of bodies we pose by hand.
        world.setForceUpdateAllAabbs(false);
    }
    // The slots are declared after the world and so are destroyed before it. Enabled bodies are
    // taken out first, or the world would be left with pointers to freed bodies.
    ~Impl() {
        for (uint32_t i = 1; i < slots.SlotCount(); ++i)
            if (slots.IsLive(i) && slots[i].enabled) world.removeRigidBody(slots[i].body.get());
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    btCollisionShape* AcquireShape(const Shape& shape) {
        auto it = std::find_if(shapes.begin(), shapes.end(),
                               [&](const SharedShape& s) { return s.shape == shape; });
        if (it == shapes.end()) it = shapes.insert(shapes.end(), {shape, MakeCollisionShape(shape), 0});
        ++it->users;
        return it->bullet.get();
    }

    void ReleaseShape(const btCollisionShape* bullet) {
        const auto it = std::find_if(shapes.begin(), shapes.end(),
                                     [&](const SharedShape& s) { return s.bullet.get() == bullet; });
        if (it == shapes.end() || --it->users > 0) return;
        *it = std::move(shapes.back());
        shapes.pop_back();
    }

    Slot* Find(BodyHandle h) { return slots.Find(h); }
    const Slot* Find(BodyHandle h) const { return slots.Find(h); }
    // The body a call that needs one acts on. A handle that names none (destroyed, or never made) is the
    // caller's bug: debug builds stop; release builds go on, and the call does nothing.
    Slot* Live(BodyHandle h) {
        Slot* s = slots.Find(h);
        SF_ASSERT(s != nullptr,
                  "a physics call on a body handle that names no body (destroyed, or never made)");
        return s;
    }
    const Slot* Live(BodyHandle h) const { return const_cast<Impl*>(this)->Live(h); }

    BodyHandle HandleOf(const btCollisionObject& o) const {
        return slots.HandleOf(static_cast<uint32_t>(o.getUserIndex()));
    }

    // Flags, mass and gravity for the slot's motion, trigger flag and settings. Bullet wants a body out of
    // the world while these change.
    void ApplySettings(Slot& s) {
        btRigidBody& body = *s.body;
        const bool dynamic = s.motion == Motion::Dynamic;
        btVector3 inertia(0, 0, 0);
        if (dynamic) s.collisionShape->calculateLocalInertia(s.mass, inertia);
        // Has to run before the flags are read below, since it changes the static flag among them.
        // Mass 0 makes both static and kinematic bodies immovable to the solver.
        body.setMassProps(dynamic ? s.mass : 0.0f, inertia);  // sets or clears the static flag
        int flags = body.getCollisionFlags() &
                    ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (s.motion == Motion::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (s.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        body.setCollisionFlags(flags);
        body.updateInertiaTensor();
        // Whatever comes through here leaves the body at rest: a change of motion, trigger flag or
        // shape stops a moving dynamic body. SetGroup and SetReportsTriggerEntries do not call
        // this and keep its velocity.
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        // Forced, because Bullet ignores an ordinary state change on a body marked
        // DISABLE_DEACTIVATION, and one that stops being kinematic has to lose that mark.
        // Kinematic bodies need it so that Bullet goes on working out their speed from their
        // poses.
        body.forceActivationState(s.motion == Motion::Kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        body.setDeactivationTime(0);
        // Last, because Bullet turns the acceleration into a force with the mass set above.
        ApplyGravity(s);
    }

    void ApplyGravity(Slot& s) {
        btRigidBody& body = *s.body;
        if (s.motion == Motion::Dynamic && s.useGravity) {
            // The flag matters as much as the value: addRigidBody gives a dynamic body the world's
            // gravity unless the flag is set, so without it the next Rebuild or SetEnabled would
            // make a weightless body fall.
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(world.getGravity());
        } else {
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
    }

    /// Takes the body out of the world, lets `change` alter it, and puts it back, so that Bullet sees the
    /// new settings and finds the body's pairs afresh. Trigger pairs that still overlap go on without a new
    /// entry.
    template <class Change>
    void Rebuild(Slot& s, Change&& change) {
        // The pair tracker is not told of this removal, unlike in SetEnabled and Destroy, where
        // Forget ends the pairs. A disabled body is already out of the world and is only changed.
        if (s.enabled) world.removeRigidBody(s.body.get());
        change(s);
        if (s.enabled) world.addRigidBody(s.body.get());
    }

    // With `sweep`, the old interpolation transform is kept and Bullet divides the way from there
    // by the step: 0.3 units in a step of 0.02 s is a speed of 15 units per second. Two sweeps
    // before one step merge into one from the first start to the last target; a teleport in
    // between drops the earlier start.
    void Place(Slot& s, const Pose& pose, bool sweep) {
        const btTransform t = ToBt(pose);
        s.body->setWorldTransform(t);
        // A kinematic body's speed for the next step comes from its interpolation transform (where it was).
        if (!sweep) s.body->setInterpolationWorldTransform(t);
        if (s.motion == Motion::Dynamic) s.body->activate(true);
        // Bullet refreshes only the bounds of active bodies during a step, so without this a
        // static body posed by hand would still be found at its old place. A disabled body gets
        // fresh bounds when it is added again.
        if (s.enabled) world.updateSingleAabb(s.body.get());
    }

    void CollectTriggerPairs() {
        pairs.Begin();
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject& a = *m.getBody0();
            const btCollisionObject& b = *m.getBody1();
            // Ordinary contacts have manifolds too; only those with a trigger on at least one side
            // matter here.
            if (!IsTriggerObject(a) && !IsTriggerObject(b)) continue;
            bool touching = false;
            // A manifold keeps points a little apart too (up to Bullet's breaking threshold).
            for (int p = 0; p < m.getNumContacts() && !touching; ++p)
                touching = m.getContactPoint(p).getDistance() <= 0;
            if (!touching) continue;
            BodyHandle first = HandleOf(a);
            BodyHandle second = HandleOf(b);
            // Bullet may list the two bodies either way round, so the pair is put in a fixed order
            // that the tracker can compare between steps. With one trigger, the trigger goes
            // first: a plain `a` and a trigger `b` are swapped. With two, the smaller handle goes
            // first.
            const bool swap = IsTriggerObject(a) == IsTriggerObject(b) ? second < first : !IsTriggerObject(a);
            if (swap) std::swap(first, second);
            pairs.Add({first, second});
        }
        pairs.Finish(entries);
    }
};

PhysicsWorld::PhysicsWorld(Vec3 gravity) : impl_(std::make_unique<Impl>(gravity)) {}

PhysicsWorld::~PhysicsWorld() = default;

BodyHandle PhysicsWorld::Create(const BodyDesc& desc) {
    Impl& w = *impl_;
    const BodyHandle handle = w.slots.Acquire();
    const uint32_t index = handle.index;
    Impl::Slot& s = w.slots[index];
    s.shape = Sanitized(desc.shape);
    s.collisionShape = w.AcquireShape(s.shape);
    s.userValue = desc.userValue;
    s.layer = desc.layer;
    s.mass = SafeMass(desc.mass);
    s.motion = desc.motion;
    s.isTrigger = desc.isTrigger;
    s.useGravity = desc.useGravity;
    s.enabled = desc.enabled;

    Pose pose = desc.pose;
    if (!Normalize(pose)) pose = {};
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, s.collisionShape);
    info.m_startWorldTransform = ToBt(pose);
    s.body = w.bodies.Make(index, info);
    s.body->setUserIndex(static_cast<int>(index));
    s.body->setUserIndex2(static_cast<int>(desc.group));
    s.body->setUserIndex3(desc.reportsTriggerEntries ? 1 : 0);
    w.ApplySettings(s);
    if (s.enabled) w.world.addRigidBody(s.body.get());
    return handle;
}

void PhysicsWorld::Destroy(BodyHandle handle) {
    Impl& w = *impl_;
    Impl::Slot* s = w.Find(handle);
    if (s == nullptr) return;
    if (s->enabled) w.world.removeRigidBody(s->body.get());
    w.pairs.Forget(handle);
    s->body.reset();
    w.ReleaseShape(s->collisionShape);
    s->collisionShape = nullptr;
    w.slots.Release(handle.index);
}

bool PhysicsWorld::IsValid(BodyHandle handle) const { return impl_->Find(handle) != nullptr; }

std::size_t PhysicsWorld::BodyCount() const { return impl_->slots.LiveCount(); }

void PhysicsWorld::SetEnabled(BodyHandle handle, bool enabled) {
    Impl& w = *impl_;
    Impl::Slot* s = w.Live(handle);
    if (s == nullptr || s->enabled == enabled) return;
    s->enabled = enabled;
    if (enabled) {
        if (s->motion == Motion::Dynamic) s->body->activate(true);
        w.world.addRigidBody(s->body.get());
    } else {
        w.world.removeRigidBody(s->body.get());
        w.pairs.Forget(handle);
    }
}

bool PhysicsWorld::IsEnabled(BodyHandle handle) const {
    const Impl::Slot* s = impl_->Find(handle);
    return s != nullptr && s->enabled;
}

void PhysicsWorld::SetMotion(BodyHandle handle, Motion motion) {
    Impl::Slot* s = impl_->Live(handle);
    if (s == nullptr || s->motion == motion) return;
    impl_->Rebuild(*s, [&](Impl::Slot& slot) {
        slot.motion = motion;
        // Where the body is now is where a kinematic sweep starts.
        slot.body->setInterpolationWorldTransform(slot.body->getWorldTransform());
        impl_->ApplySettings(slot);
    });
}

void PhysicsWorld::SetTrigger(BodyHandle handle, bool isTrigger) {
    Impl::Slot* s = impl_->Live(handle);
    if (s == nullptr || s->isTrigger == isTrigger) return;
    impl_->Rebuild(*s, [&](Impl::Slot& slot) {
        slot.isTrigger = isTrigger;
        impl_->ApplySettings(slot);
    });
}

void PhysicsWorld::SetShape(BodyHandle handle, const Shape& shape) {
    Impl::Slot* s = impl_->Live(handle);
    const Shape safe = Sanitized(shape);
    if (s == nullptr || s->shape == safe) return;
    impl_->Rebuild(*s, [&](Impl::Slot& slot) {
        impl_->ReleaseShape(slot.collisionShape);
        slot.shape = safe;
        slot.collisionShape = impl_->AcquireShape(safe);
        slot.body->setCollisionShape(slot.collisionShape);
        impl_->ApplySettings(slot);
    });
}

Shape PhysicsWorld::GetShape(BodyHandle handle) const {
    const Impl::Slot* s = impl_->Live(handle);
    return s != nullptr ? s->shape : Shape{};
}

void PhysicsWorld::SetUseGravity(BodyHandle handle, bool useGravity) {
    Impl::Slot* s = impl_->Live(handle);
    if (s == nullptr || s->useGravity == useGravity) return;
    s->useGravity = useGravity;
    impl_->ApplyGravity(*s);
    if (s->motion == Motion::Dynamic) s->body->activate(true);
}

void PhysicsWorld::SetMass(BodyHandle handle, float mass) {
    Impl::Slot* s = impl_->Live(handle);
    if (s == nullptr || s->mass == SafeMass(mass)) return;
    s->mass = SafeMass(mass);
    if (s->motion != Motion::Dynamic) return;
    btVector3 inertia(0, 0, 0);
    s->collisionShape->calculateLocalInertia(s->mass, inertia);
    s->body->setMassProps(s->mass, inertia);
    s->body->updateInertiaTensor();
    impl_->ApplyGravity(*s);  // Bullet keeps gravity as a force, which scales with the mass
}

void PhysicsWorld::SetLayer(BodyHandle handle, int layer) {
    if (Impl::Slot* s = impl_->Live(handle)) s->layer = layer;
}

int PhysicsWorld::Layer(BodyHandle handle) const {
    const Impl::Slot* s = impl_->Live(handle);
    return s != nullptr ? s->layer : 0;
}

void PhysicsWorld::SetGroup(BodyHandle handle, uint32_t group) {
    Impl::Slot* s = impl_->Live(handle);
    if (s == nullptr || s->body->getUserIndex2() == static_cast<int>(group)) return;
    impl_->Rebuild(*s, [&](Impl::Slot& slot) { slot.body->setUserIndex2(static_cast<int>(group)); });
}

void PhysicsWorld::SetUserValue(BodyHandle handle, uint64_t value) {
    if (Impl::Slot* s = impl_->Live(handle)) s->userValue = value;
}

void PhysicsWorld::SetReportsTriggerEntries(BodyHandle handle, bool reports) {
    Impl::Slot* s = impl_->Live(handle);
    if (s == nullptr || sf::ReportsTriggerEntries(*s->body) == reports) return;
    // Out of the world and back, so the broadphase asks the filter about the body's pairs again.
    impl_->Rebuild(*s, [&](Impl::Slot& slot) { slot.body->setUserIndex3(reports ? 1 : 0); });
}

bool PhysicsWorld::ReportsTriggerEntries(BodyHandle handle) const {
    const Impl::Slot* s = impl_->Live(handle);
    return s != nullptr && sf::ReportsTriggerEntries(*s->body);
}

uint64_t PhysicsWorld::UserValue(BodyHandle handle) const {
    const Impl::Slot* s = impl_->Live(handle);
    return s != nullptr ? s->userValue : 0;
}

void PhysicsWorld::SetPose(BodyHandle handle, const Pose& pose) {
    Impl::Slot* s = impl_->Live(handle);
    Pose safe = pose;
    if (s != nullptr && Normalize(safe)) impl_->Place(*s, safe, false);
}

Pose PhysicsWorld::GetPose(BodyHandle handle) const {
    const Impl::Slot* s = impl_->Live(handle);
    return s != nullptr ? FromBt(s->body->getWorldTransform()) : Pose{};
}

void PhysicsWorld::MoveKinematic(BodyHandle handle, const Pose& target) {
    Impl::Slot* s = impl_->Live(handle);
    Pose safe = target;
    if (s != nullptr && Normalize(safe)) impl_->Place(*s, safe, s->motion == Motion::Kinematic);
}

void PhysicsWorld::Drive(BodyHandle handle, const Pose& target, float stepSeconds) {
    Impl::Slot* s = impl_->Live(handle);
    Pose safe = target;
    if (s == nullptr || s->motion != Motion::Dynamic || !(stepSeconds > 0.0f) || !Normalize(safe)) return;
    btRigidBody& body = *s->body;
    btTransform pose = body.getWorldTransform();
    pose.setRotation(ToBt(safe).getRotation());
    body.setWorldTransform(pose);
    body.setAngularFactor(0.0f);
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setLinearVelocity((ToBt(safe.position) - pose.getOrigin()) / stepSeconds);
    body.activate(true);
}

void PhysicsWorld::Halt(BodyHandle handle) {
    Impl::Slot* s = impl_->Live(handle);
    if (s != nullptr && s->motion == Motion::Dynamic) s->body->setLinearVelocity(btVector3(0, 0, 0));
}

Vec3 PhysicsWorld::LinearVelocity(BodyHandle handle) const {
    const Impl::Slot* s = impl_->Live(handle);
    return s != nullptr ? FromBt(s->body->getLinearVelocity()) : Vec3{0.0f};
}

bool PhysicsWorld::IsAwake(BodyHandle handle) const {
    const Impl::Slot* s = impl_->Live(handle);
    return s != nullptr && s->enabled && (s->motion != Motion::Dynamic || s->body->isActive());
}

void PhysicsWorld::Step(float stepSeconds) {
    // Returns before the entries are cleared, so a refused step leaves those of the last real step
    // readable.
    if (!(stepSeconds > 0.0f) || !std::isfinite(stepSeconds)) return;
    Impl& w = *impl_;
    w.entries.clear();
    // No sub-steps: the caller runs the fixed-step clock.
    w.world.stepSimulation(stepSeconds, 0, stepSeconds);
    // Has to follow the step, which refreshes the manifolds. Bullet looks for contacts before it
    // moves the dynamic bodies, so an overlap that arises from this step's movement shows up in
    // the next one.
    w.CollectTriggerPairs();
}

std::span<const TriggerEntry> PhysicsWorld::TriggerEntries() const { return impl_->entries; }

int PhysicsWorld::OverlapSphere(Vec3 centre, float radius, LayerMask mask,
                                std::span<BodyHandle> results) const {
    // The negated test refuses a NaN radius along with negative ones.
    if (results.empty() || !(radius >= 0.0f) || !std::isfinite(radius) || !IsFinite(centre)) return 0;
    Impl::SphereCollector collector;
    collector.slots = &impl_->slots;
    collector.centre = ToBt(centre);
    // Squared once here, so the collector needs no square root for each body.
    collector.radiusSquared = radius * radius;
    collector.mask = mask;
    collector.results = results;
    const btVector3 extent(radius, radius, radius);
    // Only enabled bodies are in the broadphase.
    impl_->broadphase.aabbTest(collector.centre - extent, collector.centre + extent, collector);
    return static_cast<int>(collector.count);
}

Vec3 PhysicsWorld::ClosestPoint(BodyHandle handle, Vec3 point) const {
    const Impl::Slot* s = impl_->Find(handle);
    if (s == nullptr || !IsFinite(point)) return point;
    const btTransform& t = s->body->getWorldTransform();
    // Takes the point into the body's space, finds the nearest point on the slot's shape and
    // brings it back. The broadphase is not used, which is why disabled bodies work too.
    return FromBt(t(ToBt(ClosestPointLocal(s->shape, FromBt(t.invXform(ToBt(point)))))));
}

}  // namespace sf
