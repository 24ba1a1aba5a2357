#include "engine/world.h"
#include "platform/clock.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace sf {

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> component, const ComponentType& type) {
    World::Get().Attach(*this, std::move(component), type);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    World::Get().RefreshActive(*this);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    World::Get().RefreshEnabled(*this);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_ != nullptr && owner_->ActiveInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) {
    return World::Get().Routines().Start(*this, std::move(routine), Clock::Now());
}

void Component::StopRoutine(RoutineHandle& handle) {
    World::Get().Routines().Stop(handle);
    handle = {};
}

// ---- the free functions of platform/scene.h -----------------------------------------------------------------

GameObject& CreateObject(std::string name, Transform* parent) {
    return World::Get().CreateObject(std::move(name), parent);
}

GameObject& Instantiate(const GameObject& source, Vec3 position, Quat rotation, Transform* parent) {
    return World::Get().Instantiate(source, position, rotation, parent);
}

GameObject& Instantiate(const GameObject& source, Vec3 position, Transform* parent) {
    return World::Get().Instantiate(source, position, source.transform().Rotation(), parent);
}

GameObject& InstantiateUnder(const GameObject& source, Transform& parent) {
    GameObject& copy = World::Get().Instantiate(source, Vec3{0.0f}, kIdentity, &parent);
    copy.transform().SetLocalPosition(source.transform().LocalPosition());
    copy.transform().SetLocalRotation(source.transform().LocalRotation());
    return copy;
}

void Destroy(GameObject& object, float delaySeconds) { World::Get().Destroy(object, delaySeconds); }

void Destroy(Component& component, float delaySeconds) { World::Get().Destroy(component.gameObject(), delaySeconds); }

bool LoadScene(std::string_view name) { return World::Get().RequestSceneLoad(name); }

const std::string& ActiveSceneName() { return World::Get().ActiveSceneName(); }

bool SceneExists(std::string_view name) { return World::Get().HasScene(name); }

namespace detail {
void ForEachSceneComponent(bool (*visit)(Component&, void*), void* context) {
    World::Get().ForEachSceneComponent(visit, context);
}

Component& MatchingComponent(const GameObject& copy, const Component& sourceComponent) {
    const auto sourceComponents = sourceComponent.gameObject().Components();
    for (std::size_t i = 0; i < sourceComponents.size(); ++i)
        if (sourceComponents[i].get() == &sourceComponent) return *copy.Components()[i];
    return *copy.Components().front();
}
}  // namespace detail

}  // namespace sf
