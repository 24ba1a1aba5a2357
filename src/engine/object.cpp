/*
 * Carries the calls made on objects and components over to the world they belong to. The setters
 * store their flag and then have the world refresh what depends on it, while the free functions
 * find the world through the source or target they are given.
 */
#include "platform/object.h"
#include "engine/world.h"
#include "platform/assert.h"
#include "platform/clock.h"
#include "platform/scene.h"

namespace sf {

GameObject::~GameObject() = default;

// Puts the fields back to a blank state. The object counts as inactive in the hierarchy although
// its own flag is on, and it belongs to no world.
void GameObject::ResetForReuse() {
    SF_ASSERT(components_.empty() && transform_.Parent() == nullptr && transform_.Children().empty(),
              "only an emptied object without parent or children is kept for reuse");
    transform_.SetLocalPosition(Vec3{0.0f});
    transform_.SetLocalRotation(kIdentity);
    transform_.SetLocalScale(Vec3{1.0f});
    id_ = {};
    world_ = nullptr;
    layer_ = 0;
    componentHooks_ = 0;
    activeSelf_ = true;
    activeInHierarchy_ = false;
    isTemplate_ = false;
    destroyRequested_ = false;
    destroyBatchRoot_ = false;
}

void GameObject::Attach(std::unique_ptr<Component> component, const ComponentType& type) {
    World::Of(*this).Attach(*this, std::move(component), type);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Stored before the refresh, which is handed only the object and no new value.
    activeSelf_ = active;
    World::Of(*this).RefreshActive(*this);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    World::Of(*this).RefreshEnabled(*this);
}

// A component without an owner counts as inactive.
bool Component::IsActiveAndEnabled() const {
    return enabled_ && owner_ != nullptr && owner_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    World& world = World::Of(*this);
    return world.Routines().Start(*this, std::move(routine), world.clock().now);
}

void Component::StopRoutine(RoutineHandle& handle) {
    World::Of(*this).Routines().Stop(handle);
    // Clears the caller's own handle, which was passed by reference, so it no longer names the
    // stopped routine.
    handle = {};
}

// ---- the free functions of platform/scene.h
// -----------------------------------------------------------------

GameObject& Instantiate(const GameObject& source, Vec3 position, Quat rotation, Transform* parent) {
    return World::Of(source).Instantiate(source, position, rotation, parent);
}

void Prewarm(const GameObject& source, std::size_t copies) { World::Of(source).QueuePrewarm(source, copies); }

GameObject& Instantiate(const GameObject& source, Vec3 position, Transform* parent) {
    // Without a rotation given, the copy takes the source's rotation.
    return World::Of(source).Instantiate(source, position, source.transform().Rotation(), parent);
}

GameObject& InstantiateUnder(const GameObject& source, Transform& parent) {
    GameObject& copy = World::Of(source).Instantiate(source, Vec3{0.0f}, kIdentity, &parent);
    // Replaces the placeholder pose passed above with the source's local one, so the copy sits
    // under the new parent at the same offset.
    copy.transform().SetLocalPosition(source.transform().LocalPosition());
    copy.transform().SetLocalRotation(source.transform().LocalRotation());
    return copy;
}

void Destroy(GameObject& object, float delaySeconds) { World::Of(object).Destroy(object, delaySeconds); }

// Destroys the whole object that owns the component, not the component alone.
void Destroy(Component& component, float delaySeconds) {
    World::Of(component).Destroy(component.gameObject(), delaySeconds);
}

namespace detail {
// Pairs components by position in their lists, so the copy must hold its components in the
// source's order: the source's third maps to the copy's third.
Component& MatchingComponent(const GameObject& copy, const Component& sourceComponent) {
    const auto sourceComponents = sourceComponent.gameObject().Components();
    for (std::size_t i = 0; i < sourceComponents.size(); ++i)
        if (sourceComponents[i].get() == &sourceComponent) return *copy.Components()[i];
    return *copy.Components().front();
}
}  // namespace detail

}  // namespace sf
