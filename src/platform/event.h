#pragma once
#include "platform/object_memory.h"

#include <cstddef>
#include <vector>

namespace sf {

/// An ordered list of listeners, called synchronously by Invoke.
///
/// - A raise calls the listeners present when it began, in the order they were added; listeners added or
///   removed during a raise take effect from the next raise on.
/// - The same listener added twice runs twice; RemoveListener takes out the most recently added occurrence
///   and ignores a listener that is not there.
/// - A listener's identity is its (object, member function) pair, or the free function.
/// Raising does not allocate once the scratch space for nested raises has grown to its working size. The
/// listeners live in object memory: an enemy's death listeners go with it and serve the next enemy's.
template <class... Args>
class Event {
public:
    template <auto Method, class T>
    void AddListener(T* target) {
        listeners_.push_back(Listener{target, &CallMember<Method, T>, nullptr});
    }
    template <auto Method, class T>
    void RemoveListener(T* target) {
        Remove(Listener{target, &CallMember<Method, T>, nullptr});
    }
    void AddListener(void (*function)(Args...)) {
        listeners_.push_back(Listener{nullptr, &CallFree, function});
    }
    void RemoveListener(void (*function)(Args...)) { Remove(Listener{nullptr, &CallFree, function}); }
    void RemoveAllListeners() { listeners_.clear(); }

    std::size_t ListenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        if (listeners_.empty()) return;
        // The snapshot lives on a shared stack so nested raises need no allocation of their own.
        auto& scratch = Scratch();
        const std::size_t base = scratch.size();
        scratch.insert(scratch.end(), listeners_.begin(), listeners_.end());
        const std::size_t end = scratch.size();
        for (std::size_t i = base; i < end; ++i) {
            const Listener l = scratch[i];  // by value: a nested raise may grow the scratch stack
            l.call(l.target, l.function, args...);
        }
        scratch.resize(base);
    }

private:
    using Function = void (*)(Args...);
    struct Listener {
        void* target;
        void (*call)(void* target, Function function, Args... args);
        Function function;
        bool operator==(const Listener&) const = default;
    };

    template <auto Method, class T>
    static void CallMember(void* target, Function, Args... args) {
        (static_cast<T*>(target)->*Method)(args...);
    }
    static void CallFree(void*, Function function, Args... args) { function(args...); }

    void Remove(const Listener& listener) {
        for (std::size_t i = listeners_.size(); i-- > 0;) {
            if (listeners_[i] == listener) {
                listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    static std::vector<Listener>& Scratch() {
        static std::vector<Listener> scratch;
        return scratch;
    }

    PooledList<Listener> listeners_;
};

}  // namespace sf
