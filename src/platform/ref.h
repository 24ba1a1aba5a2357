#pragma once
#include "platform/assert.h"
#include "platform/object_id.h"

#include <concepts>
#include <cstddef>
#include <type_traits>

namespace sf {

class Component;
class GameObject;

namespace detail {
struct CloneContext;
/// Called for each copy of a Ref that has a target: while a template is being copied, the copy asks to be
/// pointed into the copy of the template.
void OnRefCopied(void* ref, void (*fix)(void* ref, const CloneContext& context));
ObjectId ObjectIdOf(const GameObject& object);
ObjectId ObjectIdOf(const Component& component);
uint32_t RuntimeOf(const GameObject& object);
uint32_t RuntimeOf(const Component& component);
/// True while `id` names a live object of the current runtime and that runtime is `runtime`.
bool IsAlive(uint32_t runtime, ObjectId id);
GameObject* RemapObject(const CloneContext& context, GameObject* source);
Component* RemapComponent(const CloneContext& context, Component* source);
}  // namespace detail

/// A weak reference to a scene object or a component. It reads as none (null) once the object's
/// destruction has taken effect (at the end of the frame in which it was destroyed), and it never dangles.
/// It also reads as none while a runtime other than its target's is current.
/// T is GameObject or a component type; it may be incomplete where a Ref is only declared.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target)
        : target_(target),
          id_(target ? detail::ObjectIdOf(*target) : ObjectId{}),
          runtime_(target ? detail::RuntimeOf(*target) : 0) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
        requires std::derived_from<U, T> && (!std::same_as<U, T>)
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    Ref(const Ref& other) : target_(other.target_), id_(other.id_), runtime_(other.runtime_) {
        if (target_ != nullptr) detail::OnRefCopied(this, &Fix);
    }
    Ref& operator=(const Ref&) = default;

    /// The target, or null once it is destroyed (or never set).
    T* Get() const { return detail::IsAlive(runtime_, id_) ? target_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const {
        T* target = Get();
        SF_ASSERT(target != nullptr, "dereferencing a Ref whose object is destroyed or was never set");
        return *target;
    }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    static void Fix(void* self, const detail::CloneContext& context) {
        auto& ref = *static_cast<Ref*>(self);
        if constexpr (std::same_as<T, GameObject>) {
            if (GameObject* mapped = detail::RemapObject(context, ref.target_)) ref = Ref(mapped);
        } else {
            if (Component* mapped = detail::RemapComponent(context, ref.target_))
                ref = Ref(static_cast<T*>(mapped));
        }
    }

    T* target_ = nullptr;
    ObjectId id_{};
    uint32_t runtime_ = 0;
};

}  // namespace sf
