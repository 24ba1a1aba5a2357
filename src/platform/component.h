#pragma once
#include "platform/assert.h"
#include "platform/object_id.h"
#include "platform/object_memory.h"
#include "platform/routine.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace sf {

class Collider;
class Component;
class GameObject;
class Transform;

namespace detail {
uint32_t& FirstRoutineOf(Component& owner);
}  // namespace detail

/// Which lifecycle hooks a component type overrides. The runtime only dispatches the hooks a type has.
enum HookBits : uint32_t {
    kHookAwake = 1u << 0,
    kHookStart = 1u << 1,
    kHookTick = 1u << 2,
    kHookPhysicsTick = 1u << 3,
    kHookTriggerEnter = 1u << 4,
    kHookPauseChange = 1u << 5,
    kHookDisable = 1u << 6,
    kHookTeardown = 1u << 7,
};

/// What a component type adds to a drawn frame. The runtime keeps, for each kind that draws, a list of its
/// components that are active and enabled, so building a frame visits those and no other component of the
/// scene. A type names its kind with `static constexpr DrawRole kDrawRole` (derived types inherit it).
enum class DrawRole : uint8_t { None, Mesh, Shadow, Ui };
inline constexpr std::size_t kDrawRoleCount = 4;

/// What the runtime knows of one component type: made once per type by ComponentTypeOf<T>().
struct ComponentType {
    std::string_view name;
    uint32_t hooks = 0;
    /// Orders start and tick hooks across types: lower runs first; equal orders run in creation order.
    int executionOrder = 0;
    /// Bytes of one component of the type, so the hook loops can fetch the next ones ahead of their turn.
    std::size_t size = 0;
    DrawRole drawRole = DrawRole::None;
    std::unique_ptr<Component> (*clone)(const Component& source) = nullptr;
};

/// Base of every behaviour attached to a scene object.
///
/// Lifecycle, as the runtime drives it:
/// - Awake: inside the call that creates the component's object (or adds the component), once.
/// - Start: once, before the first tick, in the start phase at the beginning of a frame, and only once the
///   object is active in the hierarchy and the component enabled.
/// - Tick (every frame, with the frame delta) and PhysicsTick (every fixed step, with the step): only while
///   the component is enabled and its object active in the hierarchy, and only after Start.
/// - OnTriggerEnter: a collider entered a trigger on this object, or this object's collider entered one.
/// - OnPauseChange: the app was paused (true) or resumed (false).
/// - OnDisable: the component stops being active and enabled (switched off, or its object destroyed).
/// - OnTeardown: its object is destroyed (at the end of the frame that asked for it) or its scene unloaded.
/// Hooks are public so the runtime can see which a type overrides; game code does not call them.
///
/// A type may declare `static constexpr int kExecutionOrder` to order its hooks against other types.
/// Component types are copyable: a template copy is made by copying each component; Ref fields that point
/// into the template are then pointed into the copy.
class Component {
public:
    virtual ~Component() = default;

    // Component memory is recycled by size, so copies of templates made and destroyed all through a fight
    // do not reach the heap once the game has held as many at once.
    static void* operator new(std::size_t size) { return detail::AllocateObjectMemory(size); }
    static void operator delete(void* memory, std::size_t size) noexcept {
        detail::FreeObjectMemory(memory, size);
    }

    /// The object this component is attached to; there is none yet in the component's constructor.
    GameObject& gameObject() const {
        SF_ASSERT(owner_ != nullptr, "gameObject() of a component that is not attached yet");
        return *owner_;
    }
    Transform& transform() const;
    ObjectId objectId() const;
    const ComponentType& type() const { return *type_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    /// Runs the routine at once until its first wait; it then goes on from the scheduler. Routines end
    /// with their component's object.
    RoutineHandle StartRoutine(Routine routine);
    /// Stops the routine (if it still runs) and clears the handle.
    void StopRoutine(RoutineHandle& handle);

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Tick(float /*deltaSeconds*/) {}
    virtual void PhysicsTick(float /*stepSeconds*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnPauseChange(bool /*paused*/) {}
    virtual void OnDisable() {}
    virtual void OnTeardown() {}

protected:
    Component() = default;
    // Copies are made only by template instantiation; identity and run state are not copied.
    Component(const Component& other) : enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;

private:
    friend class World;
    friend class GameObject;
    friend uint32_t& detail::FirstRoutineOf(Component& owner);

    GameObject* owner_ = nullptr;
    const ComponentType* type_ = nullptr;
    uint64_t sequence_ = 0;      // creation order, for ordering hooks of equal execution order
    uint32_t firstRoutine_ = 0;  // head of this component's routine list in the scheduler (0: none)
    // Places in the runtime's lists, so destroying a component takes constant time in each.
    uint32_t scenePlace_ = 0;
    uint32_t startPlace_ = 0;
    uint32_t tickPlace_ = 0;
    uint32_t physicsTickPlace_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    // Active and enabled as of the last change the runtime saw, which is every change: the hook loops read
    // it instead of the object's flag, so a tick touches no more than the component it calls.
    bool wasActive_ = false;
};

namespace detail {
// A hook counts as overridden unless naming it through T still finds the base's own member. A hook that T
// declares privately cannot be named from here, which also counts as overridden.
template <class T, class Base>
constexpr uint32_t HooksOf() {
    uint32_t bits = 0;
    if (!requires { requires std::is_same_v<decltype(&T::Awake), void (Base::*)()>; }) bits |= kHookAwake;
    if (!requires { requires std::is_same_v<decltype(&T::Start), void (Base::*)()>; }) bits |= kHookStart;
    if (!requires { requires std::is_same_v<decltype(&T::Tick), void (Base::*)(float)>; }) bits |= kHookTick;
    if (!requires { requires std::is_same_v<decltype(&T::PhysicsTick), void (Base::*)(float)>; })
        bits |= kHookPhysicsTick;
    if (!requires { requires std::is_same_v<decltype(&T::OnTriggerEnter), void (Base::*)(Collider&)>; })
        bits |= kHookTriggerEnter;
    if (!requires { requires std::is_same_v<decltype(&T::OnPauseChange), void (Base::*)(bool)>; })
        bits |= kHookPauseChange;
    if (!requires { requires std::is_same_v<decltype(&T::OnDisable), void (Base::*)()>; })
        bits |= kHookDisable;
    if (!requires { requires std::is_same_v<decltype(&T::OnTeardown), void (Base::*)()>; })
        bits |= kHookTeardown;
    return bits;
}

template <class T>
constexpr std::string_view TypeNameOf() {
    // "... [with T = sf::Name; ...]" on GCC and Clang.
    std::string_view f = __PRETTY_FUNCTION__;
    const auto start = f.find("T = ") + 4;
    const auto end = f.find_first_of(";]", start);
    return f.substr(start, end - start);
}
}  // namespace detail

template <class T>
    requires std::derived_from<T, Component>
const ComponentType& ComponentTypeOf() {
    static_assert(alignof(T) <= alignof(std::max_align_t),
                  "component memory is recycled at the allocator's alignment");
    static const ComponentType type{
        .name = detail::TypeNameOf<T>(),
        .hooks = detail::HooksOf<T, Component>(),
        .executionOrder =
            [] {
                if constexpr (requires { T::kExecutionOrder; })
                    return static_cast<int>(T::kExecutionOrder);
                else
                    return 0;
            }(),
        .size = sizeof(T),
        .drawRole =
            [] {
                if constexpr (requires { T::kDrawRole; })
                    return static_cast<DrawRole>(T::kDrawRole);
                else
                    return DrawRole::None;
            }(),
        .clone = [](const Component& source) -> std::unique_ptr<Component> {
            if constexpr (std::is_abstract_v<T> || !std::is_copy_constructible_v<T>)
                return nullptr;
            else
                return std::unique_ptr<Component>(new T(static_cast<const T&>(source)));
        },
    };
    return type;
}

}  // namespace sf
