// The object store: making, finding, switching and destroying objects and their components.
#include "engine/clone_context.h"
#include "engine/tween_engine.h"
#include "engine/world.h"
#include "platform/assert.h"
#include "platform/camera.h"
#include "platform/ref.h"

#include <algorithm>

namespace sf {

namespace detail {
ObjectId ObjectIdOf(const GameObject& object) { return object.Id(); }
ObjectId ObjectIdOf(const Component& component) { return component.objectId(); }
uint32_t RuntimeOf(const GameObject& object) { return World::SerialOf(object); }
uint32_t RuntimeOf(const Component& component) { return World::SerialOf(component.gameObject()); }

uint32_t& FirstRoutineOf(Component& owner) { return owner.firstRoutine_; }
}  // namespace detail

namespace {
bool ActiveAndEnabled(const Component& c) { return c.Enabled() && c.gameObject().ActiveInHierarchy(); }
}  // namespace

Camera* World::MainCamera() const {
    for (Camera* camera : cameras_)
        if (camera->IsActiveAndEnabled()) return camera;
    return nullptr;
}

GameObject& World::NewObject(std::string name, Transform* parent, bool isTemplate) {
    const ObjectId id = objects_.Acquire();
    // Each live object is at most once in a destruction batch, so the batch lists get room as the object
    // slots do: destroying never reaches the heap, however many objects go in one frame.
    if (objects_.SlotCapacity() > doomed_.capacity()) {
        destroyQueue_.reserve(objects_.SlotCapacity());
        destroyBatch_.reserve(objects_.SlotCapacity());
        doomed_.reserve(objects_.SlotCapacity());
    }
    if (spareObjects_.empty()) {
        objects_[id.index].reset(new GameObject(std::move(name)));
    } else {
        objects_[id.index] = std::move(spareObjects_.back());
        spareObjects_.pop_back();
        objects_[id.index]->name_ = std::move(name);
    }
    GameObject& object = *objects_[id.index];
    object.id_ = id;
    object.world_ = this;
    object.isTemplate_ = isTemplate || (parent != nullptr && parent->gameObject().IsTemplate());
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

GameObject* World::Find(ObjectId id) const {
    // An id that no longer matches its slot gives null, which callers use as the test for a
    // destroyed object.
    const std::unique_ptr<GameObject>* slot = objects_.Find(id);
    return slot != nullptr ? slot->get() : nullptr;
}

std::vector<GameObject*> World::Roots(bool sceneOnly) const {
    std::vector<GameObject*> roots;
    for (uint32_t index = 1; index < objects_.SlotCount(); ++index) {
        if (!objects_.IsLive(index)) continue;
        GameObject& object = *objects_[index];
        // With sceneOnly set, template roots are left out. UnloadScene depends on this to let
        // templates outlive a scene change, while Reset asks for all roots.
        if (object.transform_.Parent() == nullptr && !(sceneOnly && object.isTemplate_))
            roots.push_back(&object);
    }
    return roots;
}

void World::Attach(GameObject& object, std::unique_ptr<Component> component, const ComponentType& type) {
    Component& c = *component;
    c.owner_ = &object;
    c.type_ = &type;
    // The number grows with each attachment and breaks ties between equal execution orders in
    // RunStarts.
    c.sequence_ = nextSequence_++;
    object.components_.push_back(std::move(component));
    // Components on a template get no hooks and no place in the scene lists. Instantiate awakens
    // their copies instead.
    if (object.isTemplate_) return;
    Awaken(c);
}

void World::Awaken(Component& c) {
    SF_ASSERT(!c.awoken_, "a component is awoken twice");
    c.scenePlace_ = static_cast<uint32_t>(sceneComponents_.size());
    sceneComponents_.push_back(&c);
    SetWasActive(c, ActiveAndEnabled(c));
    c.awoken_ = true;
    c.owner_->componentHooks_ |= c.type_->hooks;
    c.startQueued_ = true;
    c.startPlace_ = static_cast<uint32_t>(pendingStarts_.size());
    pendingStarts_.push_back(&c);
    if (c.type_->hooks & kHookAwake) c.Awake();
}

// The walk ends as soon as visit returns false. Components appended during the walk are reached
// too, since it goes by index and rereads the size.
void World::ForEachSceneComponent(bool (*visit)(Component&, void*), void* context) const {
    for (std::size_t i = 0; i < sceneComponents_.size(); ++i)
        if (Component* c = sceneComponents_[i]; c != nullptr && !visit(*c, context)) return;
}

void World::RefreshActive(GameObject& root) {
    auto refresh = [this](auto& self, GameObject& object) -> void {
        const Transform* parent = object.transform_.Parent();
        // Parents are refreshed before their children, so the parent's flag is already current
        // here. Switching off a root thus turns its children inactive although their own
        // activeSelf_ stays true.
        object.activeInHierarchy_ = !object.isTemplate_ && object.activeSelf_ &&
                                    (parent == nullptr || parent->gameObject().ActiveInHierarchy());
        for (const auto& c : object.components_) RefreshEnabled(*c);
        for (Transform* child : object.transform_.Children()) self(self, child->gameObject());
    };
    refresh(refresh, root);
}

void World::RefreshEnabled(Component& c) {
    if (!c.awoken_) return;
    const bool active = ActiveAndEnabled(c);
    if (active == c.wasActive_) return;
    SetWasActive(c, active);
    if (!active && (c.type_->hooks & kHookDisable)) c.OnDisable();
}

void World::SetWasActive(Component& c, bool active) {
    if (c.wasActive_ == active) return;
    c.wasActive_ = active;
    const DrawRole role = c.type_->drawRole;
    if (role == DrawRole::None) return;
    DrawnList& list = drawn_[static_cast<std::size_t>(role)];
    if (active)
        list.Add(c, c.sequence_);
    else
        list.Remove(c, c.sequence_);
}

// ---- destruction
// --------------------------------------------------------------------------------------------

void World::Destroy(GameObject& object, float delaySeconds) {
    if (delaySeconds > 0.0f) {
        // The id is kept rather than a pointer, because the object may be destroyed by other means
        // before the delay is over.
        delayedDestroys_.push_back({object.Id(), clock_.now + static_cast<double>(delaySeconds)});
        return;
    }
    // Keeps an object from being queued twice. It also covers a child of a tree already marked,
    // which will go with its root.
    if (object.destroyRequested_) return;
    // The whole tree is on its way out from now on, so code and drawing later in the frame can tell.
    auto mark = [](auto& self, GameObject& o) -> void {
        o.destroyRequested_ = true;
        for (Transform* child : o.transform_.Children()) self(self, child->gameObject());
    };
    mark(mark, object);
    destroyQueue_.push_back(&object);
}

void World::DestroyTemplateNow(GameObject& object) {
    SF_ASSERT(object.IsTemplate(), "only a template is ended outside the frame's destruction");
    std::vector<GameObject*> roots{&object};
    DestroyNow(roots);
}

void World::ProcessDestruction() {
    const double now = clock_.now;
    std::size_t kept = 0;
    for (const Delayed& d : delayedDestroys_) {
        if (d.due <= now) {
            // An object that is already gone is skipped. A delay of zero only adds to
            // destroyQueue_, so the list being walked here does not change.
            if (GameObject* object = Find(d.id)) Destroy(*object, 0.0f);
        } else {
            delayedDestroys_[kept++] = d;
        }
    }
    delayedDestroys_.resize(kept);

    // Teardown hooks may destroy more objects; those go in the same frame.
    while (!destroyQueue_.empty()) {
        destroyBatch_.clear();
        // Hooks run by DestroyNow push into destroyQueue_. Swapping first leaves the batch
        // untouched while they do, and the loop picks up the new entries on its next round.
        destroyBatch_.swap(destroyQueue_);
        DestroyNow(destroyBatch_);
    }
    destroyBatch_.clear();

    // Compacting renumbers components, so it waits until the last batch has been released and the
    // frame's loops over these lists are done.
    tickList_.Compact();
    physicsTickList_.Compact();
    CompactSceneComponents();
}

void World::CompactSceneComponents() {
    if (!WorthCompacting(sceneComponentHoles_, sceneComponents_.size())) return;
    CompactInOrder(sceneComponents_, &Component::scenePlace_);
    sceneComponentHoles_ = 0;
}

void World::CompactInOrder(std::vector<Component*>& list, uint32_t Component::*place) {
    // Holes are mostly short-lived objects near the end: what lies before the first one keeps its place, and
    // renumbering only the rest spares touching every component of a big scene.
    const auto firstHole = std::find(list.begin(), list.end(), nullptr);
    // For a list A, null, B, null, C, kept is 1: A keeps place 0 unwritten, while B and C are
    // renumbered to 1 and 2.
    const auto kept = static_cast<std::size_t>(firstHole - list.begin());
    list.erase(std::remove(firstHole, list.end(), nullptr), list.end());
    for (std::size_t i = kept; i < list.size(); ++i) list[i]->*place = static_cast<uint32_t>(i);
}

void World::DestroyNow(std::vector<GameObject*>& roots) {
    // Every object of every tree hears its hooks before any of them is released, so teardown code can still
    // read its neighbours. A root whose ancestor is in the same batch is collected with that ancestor.
    // The doomed list is a stack kept between frames for its memory: a hook that unloads a scene works on
    // its own part past this batch's and leaves the list as it found it.
    const std::size_t first = doomed_.size();
    auto collect = [this](auto& self, GameObject& object) -> void {
        doomed_.push_back(&object);
        object.destroyRequested_ = true;
        for (Transform* child : object.transform_.Children()) self(self, child->gameObject());
    };
    for (GameObject* root : roots) root->destroyBatchRoot_ = true;
    for (GameObject* root : roots) {
        bool underDoomedAncestor = false;
        for (Transform* p = root->transform_.Parent(); p != nullptr && !underDoomedAncestor; p = p->Parent())
            underDoomedAncestor = p->gameObject().destroyBatchRoot_;
        if (!underDoomedAncestor) collect(collect, *root);
    }
    for (GameObject* root : roots) root->destroyBatchRoot_ = false;
    const std::size_t end = doomed_.size();
    for (std::size_t d = first; d < end; ++d) {
        GameObject& object = *doomed_[d];
        for (std::size_t i = 0; i < object.components_.size(); ++i) {
            Component& c = *object.components_[i];
            if (c.wasActive_) {
                SetWasActive(c, false);
                if (c.type_->hooks & kHookDisable) c.OnDisable();
            }
        }
    }
    for (std::size_t d = first; d < end; ++d) {
        GameObject& object = *doomed_[d];
        for (std::size_t i = 0; i < object.components_.size(); ++i) {
            Component& c = *object.components_[i];
            if (c.awoken_ && (c.type_->hooks & kHookTeardown)) c.OnTeardown();
        }
    }
    // Children before parents, so no parent is freed while a child still points at it.
    for (std::size_t d = end; d > first; --d) Release(*doomed_[d - 1]);
    doomed_.resize(first);
}

void World::Release(GameObject& object) {
    for (const auto& c : object.components_) {
        scheduler_.StopAllOf(*c);
        if (c->started_) {
            if (c->type_->hooks & kHookTick) tickList_.Remove(*c);
            if (c->type_->hooks & kHookPhysicsTick) physicsTickList_.Remove(*c);
        }
        if (c->startQueued_) pendingStarts_[c->startPlace_] = nullptr;
        if (c->awoken_) {
            sceneComponents_[c->scenePlace_] = nullptr;
            ++sceneComponentHoles_;
        }
    }
    tweens_->KillTarget(object.Id());
    object.transform_.SetParent(nullptr, false);
    // Its id reads as gone before its components are freed; the slot is reused only after.
    const uint32_t index = object.Id().index;
    SF_ASSERT(objects_[index].get() == &object, "releasing an object that no longer holds its slot");
    objects_.Retire(index);
    if (spareObjects_.size() < kMaxSpareObjects) {
        object.components_.clear();
        object.ResetForReuse();
        spareObjects_.push_back(std::move(objects_[index]));
    } else {
        objects_[index].reset();
    }
    objects_.Recycle(index);
}

}  // namespace sf
