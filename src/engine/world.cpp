/*
 * Keeps objects in reusable slots with generation counters and carries them from creation through
 * frames to release. A scene component is awoken when attached or cloned, waits in pendingStarts_
 * until active, and enters the tick lists as it starts. Destroy only marks and queues a tree;
 * ProcessDestruction, after rendering, runs the hooks and frees it, so raw component pointers hold
 * for the frame. Release leaves nulls in the component lists for loops to skip until they are
 * compacted. Scene loads and Reset go through the same teardown, and the clock and slot
 * generations are globals in detail.
 */
#include "engine/world.h"

#include "engine/clock_state.h"
#include "engine/tween_engine.h"
#include "platform/assert.h"
#include "platform/log.h"
#include "platform/ref.h"

#include <algorithm>
#include <unordered_map>

namespace sf {

namespace detail {
// Old-to-new maps for one Instantiate call. It lives on that call's stack, so pointers to it must
// not outlast the call.
struct CloneContext {
    std::unordered_map<const GameObject*, GameObject*> objects;
    std::unordered_map<const Component*, Component*> components;
    // A copied reference by address, with the function that knows its real type. The address must
    // stay put until the fixups run, which holds for members of a component because the component
    // stays on the heap while its unique_ptr moves.
    struct Fixup {
        void* ref;
        void (*fix)(void*, const CloneContext&);
    };
    std::vector<Fixup> fixups;
};

// Needs a clone in progress: g_cloneContext is dereferenced unchecked and is set only while
// Instantiate copies components.
void RegisterRefFixup(void* ref, void (*fix)(void*, const CloneContext&)) {
    g_cloneContext->fixups.push_back({ref, fix});
}
ObjectId ObjectIdOf(const GameObject& object) { return object.Id(); }
ObjectId ObjectIdOf(const Component& component) { return component.objectId(); }
// Null means the source lies outside the copied tree, so the caller can tell inner references from
// outer ones.
GameObject* RemapObject(const CloneContext& context, GameObject* source) {
    auto it = context.objects.find(source);
    return it == context.objects.end() ? nullptr : it->second;
}
Component* RemapComponent(const CloneContext& context, Component* source) {
    auto it = context.components.find(source);
    return it == context.components.end() ? nullptr : it->second;
}
uint32_t& FirstRoutineOf(Component& owner) { return owner.firstRoutine_; }
}  // namespace detail

namespace {
// The gate shared by starts, ticks, pause hooks and disable detection; a component's own switch is
// not enough while its object is inactive.
bool ActiveAndEnabled(const Component& c) { return c.Enabled() && c.gameObject().ActiveInHierarchy(); }
}  // namespace

World& World::Get() {
    static World world;
    return world;
}

World::World() : tweens_(std::make_unique<TweenEngine>()) {}

// Defined here, where TweenEngine is a complete type, because the unique_ptr member has to delete
// one.
World::~World() = default;  // the app calls Reset before exit; static teardown order makes more unsafe

// ---- objects ----------------------------------------------------------------------------------------------

GameObject& World::NewObject(std::string name, Transform* parent, bool isTemplate) {
    uint32_t index;
    // The most recently freed slot is reused first. Its generation was already raised by Release,
    // so ids of the former occupant do not match the new object.
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        // Grows in step with slots_, as both are read with the same index. Generations start at 1,
        // and Release skips 0 on wrap-around.
        detail::g_slotGenerations.push_back(1);
    }
    // The slot holds a pointer, so a GameObject& stays valid when slots_ reallocates.
    slots_[index].reset(new GameObject(std::move(name)));
    GameObject& object = *slots_[index];
    object.id_ = ObjectId{index, detail::g_slotGenerations[index]};
    // Anything created under a template becomes a template too, whatever the caller asked for;
    // this keeps live objects out of template trees.
    object.isTemplate_ = isTemplate || (parent != nullptr && parent->gameObject().IsTemplate());
    ++liveObjects_;
    if (parent != nullptr) object.transform_.SetParent(parent, false);
    object.activeInHierarchy_ =
        !object.isTemplate_ && (parent == nullptr || parent->gameObject().ActiveInHierarchy());
    return object;
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, false);
}

GameObject& World::CreateTemplate(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, true);
}

// The liveness test comes first: it guards the index and rejects an id whose slot now holds
// another object.
GameObject* World::Find(ObjectId id) const { return detail::IsAlive(id) ? slots_[id.index].get() : nullptr; }

void World::Attach(GameObject& object, std::unique_ptr<Component> component, const ComponentType& type) {
    Component& c = *component;
    c.owner_ = &object;
    c.type_ = &type;
    // Sequence numbers only rise, which makes them the creation-order tie-break when RunStarts
    // sorts.
    c.sequence_ = nextSequence_++;
    object.components_.push_back(std::move(component));
    // Components of a template are stored but not awoken or listed, so they get no hooks and act
    // purely as clone sources.
    if (object.isTemplate_) return;
    sceneComponents_.push_back(&c);
    Awaken(c);
}

// Awake runs at once, even on an inactive object, whereas Start waits for RunStarts to find the
// component active. The state is recorded before the hook, so a component that is switched off
// inside its own Awake is seen by RefreshEnabled as a change and gets OnDisable.
void World::Awaken(Component& c) {
    SF_ASSERT(!c.awoken_, "a component is awoken twice");
    c.wasActive_ = ActiveAndEnabled(c);
    c.awoken_ = true;
    c.startQueued_ = true;
    pendingStarts_.push_back(&c);
    if (c.type_->hooks & kHookAwake) c.Awake();
}

GameObject& World::Instantiate(const GameObject& source, Vec3 position, Quat rotation, Transform* parent) {
    detail::CloneContext context;

    // Objects first, so every Ref into the source tree has somewhere to point.
    std::vector<std::pair<const GameObject*, GameObject*>> order;
    auto copyTree = [&](auto& self, const GameObject& from, Transform* under) -> GameObject& {
        GameObject& to = NewObject(from.name_, under, false);
        to.layer_ = from.layer_;
        to.activeSelf_ = from.activeSelf_;
        // Worked out again because NewObject ran before activeSelf_ was copied. Parents are copied
        // before their children, so the flag read from `under` is already final.
        to.activeInHierarchy_ = from.activeSelf_ && (under == nullptr || under->gameObject().ActiveInHierarchy());
        to.transform_.SetLocalPosition(from.transform_.LocalPosition());
        to.transform_.SetLocalRotation(from.transform_.LocalRotation());
        to.transform_.SetLocalScale(from.transform_.LocalScale());
        context.objects.emplace(&from, &to);
        // Lists parents before children; the component passes below follow this order, which also
        // fixes sequence numbers and the order of Awake calls.
        order.emplace_back(&from, &to);
        for (Transform* child : from.transform_.Children()) self(self, child->gameObject(), &to.transform_);
        return to;
    };
    GameObject& root = copyTree(copyTree, source, parent);
    // Replaces the position and rotation copied from the source root; the copied scale stays.
    root.transform_.SetPositionAndRotation(position, rotation);

    // Components next, with Ref copies recorded; then the recorded Refs are pointed into the copy.
    detail::g_cloneContext = &context;
    for (auto [from, to] : order) {
        for (const auto& c : from->components_) {
            std::unique_ptr<Component> copy = c->type_->clone(*c);
            // A component that cannot be cloned is left out and the copy goes on. It never enters
            // the map, so looking it up while references are remapped gives null.
            if (!copy) {
                Log(LogLevel::Error, "component %.*s on '%s' cannot be copied", static_cast<int>(c->type_->name.size()),
                    c->type_->name.data(), from->name_.c_str());
                continue;
            }
            context.components.emplace(c.get(), copy.get());
            copy->owner_ = to;
            copy->type_ = c->type_;
            copy->sequence_ = nextSequence_++;
            to->components_.push_back(std::move(copy));
        }
    }
    // Cleared before any Awake hook runs, so a hook may call Instantiate itself and set up its own
    // context.
    detail::g_cloneContext = nullptr;
    // Waits until every component is copied, since a reference may point to one that comes later
    // in the tree.
    for (const auto& f : context.fixups) f.fix(f.ref, context);

    // Awake comes last, so a hook finds the whole copied tree in place with its references already
    // remapped.
    for (auto [from, to] : order) {
        for (const auto& c : to->components_) {
            sceneComponents_.push_back(c.get());
            Awaken(*c);
        }
    }
    return root;
}

void World::Destroy(GameObject& object, float delaySeconds) {
    if (delaySeconds > 0.0f) {
        // Stores the id instead of the pointer, as the object may be gone by then. With now at
        // 10.0 and a delay of 0.5, it is destroyed at the end of the first frame whose time
        // reaches 10.5.
        delayedDestroys_.push_back({object.Id(), detail::g_clock.now + static_cast<double>(delaySeconds)});
        return;
    }
    // Also true for a child of a tree already queued, which keeps it from being queued again. The
    // reverse, a child queued before its parent, is sorted out in DestroyNow.
    if (object.destroyRequested_) return;
    // The whole tree is on its way out from now on, so code and drawing later in the frame can tell.
    auto mark = [](auto& self, GameObject& o) -> void {
        o.destroyRequested_ = true;
        for (Transform* child : o.transform_.Children()) self(self, child->gameObject());
    };
    mark(mark, object);
    destroyQueue_.push_back(&object);
}

void World::ForEachSceneComponent(bool (*visit)(Component&, void*), void* context) const {
    // Indexed because the visitor may create components and grow the vector. Nulls are components
    // released since the last compaction; a visitor returning false ends the walk.
    for (std::size_t i = 0; i < sceneComponents_.size(); ++i)
        if (Component* c = sceneComponents_[i]; c != nullptr && !visit(*c, context)) return;
}

// Walks from parent to child, since each object's flag is computed from its parent's fresh one.
void World::RefreshActive(GameObject& root) {
    auto refresh = [this](auto& self, GameObject& object) -> void {
        const Transform* parent = object.transform_.Parent();
        object.activeInHierarchy_ = !object.isTemplate_ && object.activeSelf_ &&
                                    (parent == nullptr || parent->gameObject().ActiveInHierarchy());
        for (const auto& c : object.components_) RefreshEnabled(*c);
        for (Transform* child : object.transform_.Children()) self(self, child->gameObject());
    };
    refresh(refresh, root);
}

// Acts only on a change from the last recorded state, so repeated refreshes do not repeat
// OnDisable. Turning active again just updates the record; no hook is called for it.
void World::RefreshEnabled(Component& c) {
    if (!c.awoken_) return;
    const bool active = ActiveAndEnabled(c);
    if (active == c.wasActive_) return;
    c.wasActive_ = active;
    if (!active && (c.type_->hooks & kHookDisable)) c.OnDisable();
}

// ---- hook lists ---------------------------------------------------------------------------------------------

void World::HookList::Add(Component& c) {
    const int order = c.type().executionOrder;
    // Keeps buckets sorted by execution order, so running them front to back needs no sorting per
    // frame. With buckets -10, 0 and 5, a component of order 3 opens a new bucket before 5.
    auto it = std::lower_bound(buckets.begin(), buckets.end(), order,
                               [](const auto& bucket, int o) { return bucket.first < o; });
    if (it == buckets.end() || it->first != order) it = buckets.insert(it, {order, {}});
    it->second.push_back(&c);
}

void World::HookList::Remove(Component& c) {
    // Leaves a null instead of erasing, so indices held by a running loop still point at the same
    // components until Compact.
    for (auto& [order, list] : buckets) {
        if (order != c.type().executionOrder) continue;
        auto it = std::find(list.begin(), list.end(), &c);
        if (it != list.end()) {
            *it = nullptr;
            hasHoles = true;
        }
        return;
    }
}

void World::HookList::Compact() {
    if (!hasHoles) return;
    for (auto& [order, list] : buckets) std::erase(list, nullptr);
    hasHoles = false;
}

// ---- frame loop ---------------------------------------------------------------------------------------------

void World::RunStarts() {
    // Starts may create objects whose starts are due too; go round until no ready start is left.
    for (;;) {
        // Moves ready components into the batch and slides the others to the front of
        // pendingStarts_, dropping nulls. Start hooks can then append to pendingStarts_ without
        // disturbing the batch being run.
        startBatch_.clear();
        std::size_t kept = 0;
        for (Component* c : pendingStarts_) {
            if (c == nullptr) continue;
            if (ActiveAndEnabled(*c)) startBatch_.push_back(c);
            else pendingStarts_[kept++] = c;
        }
        pendingStarts_.resize(kept);
        // Components that are still inactive stay pending for a later frame and do not keep the
        // loop going.
        if (startBatch_.empty()) return;
        // Orders 5, -1, 5 with sequences 1, 2, 3 start as sequence 2, then 1, then 3.
        std::stable_sort(startBatch_.begin(), startBatch_.end(), [](const Component* a, const Component* b) {
            if (a->type_->executionOrder != b->type_->executionOrder)
                return a->type_->executionOrder < b->type_->executionOrder;
            return a->sequence_ < b->sequence_;
        });
        // The whole batch is marked and listed before the first Start hook, so a trigger event
        // raised by one Start also reaches batch members whose own Start is still to come.
        for (Component* c : startBatch_) {
            SF_ASSERT(!c->started_, "a component is queued to start a second time");
            c->startQueued_ = false;
            c->started_ = true;
            if (c->type_->hooks & kHookTick) tickList_.Add(*c);
            if (c->type_->hooks & kHookPhysicsTick) physicsTickList_.Add(*c);
        }
        for (std::size_t i = 0; i < startBatch_.size(); ++i) {
            Component* c = startBatch_[i];
            if (c != nullptr && (c->type_->hooks & kHookStart)) c->Start();
        }
    }
}

// Hooks go before the subsystems so that what they set is used in the same step. clock.now is the
// frame's time and does not advance between the steps of one frame.
void World::RunPhysicsStep(float step) {
    for (auto& [order, list] : physicsTickList_.buckets)
        for (std::size_t i = 0; i < list.size(); ++i)
            if (Component* c = list[i]; c != nullptr && ActiveAndEnabled(*c)) c->PhysicsTick(step);
    for (Subsystem* s : subsystems_) s->PhysicsStep(step);
    scheduler_.ResumePhysicsWaiters(detail::g_clock.now);
}

void World::RunFrame(float deltaSeconds) {
    auto& clock = detail::g_clock;
    clock.delta = deltaSeconds;
    clock.fixedDelta = settings_.fixedStepSeconds;
    clock.now += static_cast<double>(deltaSeconds);

    // Starts come before physics and ticks, so a component that starts now takes part in both this
    // frame; one created during a tick starts next frame.
    RunStarts();

    // Leftover time carries over: with a 0.02 step, a 0.05 frame runs two steps and keeps about
    // 0.01 for the next.
    physicsAccumulator_ += static_cast<double>(deltaSeconds);
    const double step = static_cast<double>(settings_.fixedStepSeconds);
    int steps = 0;
    // A small tolerance keeps a frame delta that equals the step from skipping a tick to rounding.
    while (physicsAccumulator_ + 1e-9 >= step && steps < settings_.maxPhysicsStepsPerFrame) {
        physicsAccumulator_ -= step;
        ++steps;
        RunPhysicsStep(settings_.fixedStepSeconds);
    }
    // Drops the backlog once the step limit is hit. With a step of 0.02 and a limit of 8, a 0.5
    // second frame runs 0.16 seconds of physics, and the remaining 0.34 is cut to 0.02.
    if (steps == settings_.maxPhysicsStepsPerFrame) physicsAccumulator_ = std::min(physicsAccumulator_, step);

    for (auto& [order, list] : tickList_.buckets)
        for (std::size_t i = 0; i < list.size(); ++i)
            if (Component* c = list[i]; c != nullptr && ActiveAndEnabled(*c)) c->Tick(deltaSeconds);

    scheduler_.ResumeFrameWaiters(clock.now);
    tweens_->Update(deltaSeconds);
    for (Subsystem* s : subsystems_) s->LateFrame(deltaSeconds);
    for (Subsystem* s : subsystems_) s->Render();

    // Runs after Render, so nothing queued during the frame is freed while hooks or subsystems may
    // still use it.
    ProcessDestruction();
    if (sceneRequested_) {
        // Cleared before loading, so a request made by the scene's builder survives and is served
        // at the end of the next frame.
        sceneRequested_ = false;
        LoadSceneNow(requestedScene_);
    }
    ++clock.frames;
}

// Components that are awake but not yet started are told as well; only the active state is
// checked.
void World::SetPaused(bool paused) {
    for (std::size_t i = 0; i < sceneComponents_.size(); ++i) {
        Component* c = sceneComponents_[i];
        if (c != nullptr && (c->type_->hooks & kHookPauseChange) && ActiveAndEnabled(*c)) c->OnPauseChange(paused);
    }
}

void World::DispatchTriggerEnter(GameObject& object, Collider& other) {
    // Copied up front so the liveness test in the loop does not have to read the id from the
    // object.
    const ObjectId id = object.Id();
    // A hook may add components to the object; index rather than iterate, and stop if the object is gone.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        if (!detail::IsAlive(id) || !object.ActiveInHierarchy()) return;
        Component& c = *object.components_[i];
        if ((c.type_->hooks & kHookTriggerEnter) && c.started_) c.OnTriggerEnter(other);
    }
}

// Subsystems are not owned and are called in the order they were added; one must be removed before
// it is destroyed.
void World::AddSubsystem(Subsystem& subsystem) { subsystems_.push_back(&subsystem); }

void World::RemoveSubsystem(Subsystem& subsystem) { std::erase(subsystems_, &subsystem); }

// ---- destruction --------------------------------------------------------------------------------------------

void World::ProcessDestruction() {
    const double now = detail::g_clock.now;
    std::size_t kept = 0;
    // Destroy with no delay adds only to destroyQueue_, so delayedDestroys_ can be compacted in
    // place while it is walked. An id whose object is already gone is dropped silently.
    for (const Delayed& d : delayedDestroys_) {
        if (d.due <= now) {
            if (GameObject* object = Find(d.id)) Destroy(*object, 0.0f);
        } else {
            delayedDestroys_[kept++] = d;
        }
    }
    delayedDestroys_.resize(kept);

    // Teardown hooks may destroy more objects; those go in the same frame.
    while (!destroyQueue_.empty()) {
        destroyBatch_.clear();
        // Swapping leaves an empty queue for hooks to add to while the batch is worked through;
        // the loop then takes those as the next batch.
        destroyBatch_.swap(destroyQueue_);
        DestroyNow(destroyBatch_);
    }
    destroyBatch_.clear();

    // Safe at this point because the frame's loops over these lists have finished.
    tickList_.Compact();
    physicsTickList_.Compact();
    if (sceneComponentsHaveHoles_) {
        std::erase(sceneComponents_, nullptr);
        sceneComponentsHaveHoles_ = false;
    }
}

void World::DestroyNow(std::vector<GameObject*>& roots) {
    // Every object of every tree hears its hooks before any of them is released, so teardown code can still
    // read its neighbours.
    std::vector<GameObject*> doomed;
    auto collect = [&](auto& self, GameObject& object) -> void {
        doomed.push_back(&object);
        // Set before any hook runs, so Destroy on a doomed object returns early instead of
        // queueing a pointer that is about to be freed.
        object.destroyRequested_ = true;
        for (Transform* child : object.transform_.Children()) self(self, child->gameObject());
    };
    for (GameObject* root : roots) {
        // A child whose ancestor is in the same batch is collected with that ancestor.
        bool underDoomedAncestor = false;
        // If A and its descendant C are both queued, only A is collected; collecting C as well
        // would release it twice.
        for (Transform* p = root->transform_.Parent(); p != nullptr; p = p->Parent())
            if (std::find(roots.begin(), roots.end(), &p->gameObject()) != roots.end()) underDoomedAncestor = true;
        if (!underDoomedAncestor) collect(collect, *root);
    }
    for (GameObject* object : doomed) {
        for (std::size_t i = 0; i < object->components_.size(); ++i) {
            Component& c = *object->components_[i];
            if (c.wasActive_) {
                // Cleared first, so a hook that switches its own component off does not trigger a
                // second OnDisable.
                c.wasActive_ = false;
                if (c.type_->hooks & kHookDisable) c.OnDisable();
            }
        }
    }
    for (GameObject* object : doomed)
        for (std::size_t i = 0; i < object->components_.size(); ++i) {
            Component& c = *object->components_[i];
            // Inactive components get this hook too; it depends on having been awoken, which
            // leaves out template components.
            if (c.awoken_ && (c.type_->hooks & kHookTeardown)) c.OnTeardown();
        }
    // Children before parents, so no parent is freed while a child still points at it.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) Release(**it);
}

// Removes every raw pointer the world's lists hold to the components before they are freed. It
// calls no hooks; DestroyNow has run those.
void World::Release(GameObject& object) {
    for (const auto& c : object.components_) {
        scheduler_.StopAllOf(*c);
        if (c->started_) {
            if (c->type_->hooks & kHookTick) tickList_.Remove(*c);
            if (c->type_->hooks & kHookPhysicsTick) physicsTickList_.Remove(*c);
        }
        if (c->startQueued_)
            std::replace(pendingStarts_.begin(), pendingStarts_.end(), c.get(),
                         static_cast<Component*>(nullptr));
        if (c->awoken_) {
            auto it = std::find(sceneComponents_.begin(), sceneComponents_.end(), c.get());
            if (it != sceneComponents_.end()) {
                *it = nullptr;
                sceneComponentsHaveHoles_ = true;
            }
        }
    }
    tweens_->KillTarget(object.Id());
    // Detaching also shortens the parent's child list, which the release loop in Reset relies on
    // to finish.
    object.transform_.SetParent(nullptr, false);
    const uint32_t index = object.Id().index;
    SF_ASSERT(slots_[index].get() == &object, "releasing an object that no longer holds its slot");
    uint32_t& generation = detail::g_slotGenerations[index];
    // Raised before the object is freed, so ids handed out earlier stop matching even while
    // destructors run. The largest value wraps to 1, keeping 0 out of use.
    if (++generation == 0) generation = 1;
    slots_[index].reset();
    freeSlots_.push_back(index);
    --liveObjects_;
}

// ---- scenes -------------------------------------------------------------------------------------------------

void World::RegisterScene(std::string name, SceneBuilder builder) { scenes_[std::move(name)] = std::move(builder); }

// The map is keyed by std::string with the default hash, so a view has to be copied for the
// lookup.
bool World::HasScene(std::string_view name) const { return scenes_.contains(std::string(name)); }

bool World::RequestSceneLoad(std::string_view name) {
    if (!HasScene(name)) {
        Log(LogLevel::Warning, "there is no scene named '%.*s'", static_cast<int>(name.size()), name.data());
        return false;
    }
    // A later request in the same frame replaces this one, so the last valid name wins.
    requestedScene_ = name;
    sceneRequested_ = true;
    return true;
}

void World::UnloadScene() {
    // Subsystems are told first, while the scene's objects still exist and can be read.
    for (Subsystem* s : subsystems_) s->SceneUnloading();
    std::vector<GameObject*> roots;
    for (const auto& slot : slots_)
        if (slot && !slot->isTemplate_ && slot->transform_.Parent() == nullptr) roots.push_back(slot.get());
    for (GameObject* root : roots) root->destroyRequested_ = true;
    // The queues are emptied because their scene objects go with the roots anyway; a pointer left
    // in destroyQueue_ would dangle once DestroyNow has freed its object.
    destroyQueue_.clear();
    delayedDestroys_.clear();
    if (!roots.empty()) DestroyNow(roots);
    ProcessDestruction();  // whatever the teardown hooks destroyed on their way out
}

bool World::LoadSceneNow(std::string_view name) {
    // An unknown name is turned away before anything is unloaded, leaving the current scene
    // untouched.
    auto it = scenes_.find(std::string(name));
    if (it == scenes_.end()) return false;
    UnloadScene();
    // The name and the accumulator are set before the builder runs, so it sees the new scene as
    // active and no leftover physics time reaches it.
    activeScene_ = it->first;
    physicsAccumulator_ = 0.0;
    it->second();
    for (Subsystem* s : subsystems_) s->SceneLoaded();
    return true;
}

void World::Reset() {
    UnloadScene();
    // After UnloadScene the roots still in slots are taken as templates. They were never awoken,
    // so they are released directly, without hooks.
    std::vector<GameObject*> templates;
    for (const auto& slot : slots_)
        if (slot && slot->transform_.Parent() == nullptr) templates.push_back(slot.get());
    for (GameObject* t : templates) {
        // Goes depth first and always takes the last child; each Release detaches that child, so
        // the list shrinks until it is empty.
        auto releaseTree = [this](auto& self, GameObject& object) -> void {
            while (!object.transform_.Children().empty()) self(self, object.transform_.Children().back()->gameObject());
            Release(object);
        };
        releaseTree(releaseTree, *t);
    }
    scheduler_.Clear();
    tweens_->Clear();
    pendingStarts_.clear();
    tickList_.Clear();
    physicsTickList_.Clear();
    sceneComponents_.clear();
    assets_.clear();
    scenes_.clear();
    activeScene_.clear();
    sceneRequested_ = false;
    physicsAccumulator_ = 0.0;
    settings_ = {};
    // Slots and their generations are kept, so ids from before the reset do not match objects
    // created later. Registered subsystems stay as well.
    detail::g_clock = {};
}

}  // namespace sf
