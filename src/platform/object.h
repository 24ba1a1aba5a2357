#pragma once
#include "platform/component.h"
#include "platform/object_id.h"
#include "platform/transform.h"

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace sf {

/// A scene object: a name, an active flag, a physics layer, a transform and the components attached to it.
/// Objects are made and destroyed through the functions of platform/scene.h, never with new and delete.
class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    // Recycled by size like components, so objects made and dropped all through a fight do not reach the
    // heap.
    static void* operator new(std::size_t size) { return detail::AllocateObjectMemory(size); }
    static void operator delete(void* memory, std::size_t size) noexcept {
        detail::FreeObjectMemory(memory, size);
    }

    ObjectId Id() const { return id_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    /// The object's own flag.
    bool ActiveSelf() const { return activeSelf_; }
    /// True when this object and all its ancestors are active (never for a template).
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Switching an object off stops the ticks of its components and of its descendants' (their disable
    /// hooks run); switching it back on resumes them, running start hooks that had been waiting.
    void SetActive(bool active);

    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    /// True while the object belongs to a template (a pattern for copies that never runs).
    bool IsTemplate() const { return isTemplate_; }
    /// True once Destroy was called on it or an ancestor; it is still readable until the end of that frame.
    bool IsDestroyRequested() const { return destroyRequested_; }
    /// The lifecycle hooks (HookBits) that at least one of its awake components has.
    uint32_t ComponentHooks() const { return componentHooks_; }

    /// The first component of type T (or derived from T), or null.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
        return nullptr;
    }
    /// The first component of type T on this object or its descendants, depth first.
    template <class T>
    T* GetComponentInChildren() const;
    /// Every component of type T on this object and its descendants, appended to `out`.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out) const;

    /// Attaches a new component; its awake hook runs inside this call unless the object is a template.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& component = *owned;
        Attach(std::move(owned), ComponentTypeOf<T>());
        return component;
    }

    std::span<const std::unique_ptr<Component>> Components() const { return components_; }

private:
    friend class World;
    explicit GameObject(std::string name) : name_(std::move(name)) {}
    void Attach(std::unique_ptr<Component> component, const ComponentType& type);
    /// Back to the state of a new object, keeping the memory of its name and lists; the world does this to
    /// a released object (without components, parent or children) it keeps for reuse.
    void ResetForReuse();

    // The transform first and the name last: what the frame reads of an object starts its memory.
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
    ObjectId id_{};
    World* world_ = nullptr;  // the world that made it
    int layer_ = 0;
    uint32_t componentHooks_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool isTemplate_ = false;
    bool destroyRequested_ = false;
    bool destroyBatchRoot_ = false;  // set only while the world works out which trees a destruction takes
    std::string name_;
};

template <class T>
T* GameObject::GetComponentInChildren() const {
    if (T* own = GetComponent<T>()) return own;
    for (Transform* child : transform_.Children())
        if (T* found = child->gameObject().GetComponentInChildren<T>()) return found;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out) const {
    for (const auto& c : components_)
        if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
    for (Transform* child : transform_.Children()) child->gameObject().GetComponentsInChildren(out);
}

inline Transform& Component::transform() const { return owner_->transform(); }
inline ObjectId Component::objectId() const { return owner_->Id(); }

}  // namespace sf
