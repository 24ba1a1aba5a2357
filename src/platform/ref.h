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
/// Set while a template is being copied: every Ref copied in that time asks to be pointed into the copy.
struct CloneContext;
inline CloneContext* g_cloneContext = nullptr;
void RegisterRefFixup(void* ref, void (*fix)(void* ref, const CloneContext& context));
ObjectId ObjectIdOf(const GameObject& object);
ObjectId ObjectIdOf(const Component& component);
GameObject* RemapObject(const CloneContext& context, GameObject* source);
Component* RemapComponent(const CloneContext& context, Component* source);
}  // namespace detail

/// A weak reference to a scene object or a component. It reads as none (null) once the object's
/// destruction has taken effect (at the end of the frame in which it was destroyed), and it never dangles.
/// T is GameObject or a component type; it may be incomplete where a Ref is only declared.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target), id_(target ? detail::ObjectIdOf(*target) : ObjectId{}) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
        requires std::derived_from<U, T> && (!std::same_as<U, T>)
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    Ref(const Ref& other) : target_(other.target_), id_(other.id_) {
        if (detail::g_cloneContext != nullptr && target_ != nullptr) detail::RegisterRefFixup(this, &Fix);
    }
    Ref& operator=(const Ref&) = default;

    /// The target, or null once it is destroyed (or never set).
    T* Get() const { return detail::IsAlive(id_) ? target_ : nullptr; }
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
            if (Component* mapped = detail::RemapComponent(context, ref.target_)) ref = Ref(static_cast<T*>(mapped));
        }
    }

    T* target_ = nullptr;
    ObjectId id_{};
};

}  // namespace sf
