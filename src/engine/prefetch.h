#pragma once
// Loops over a crowd's components reach memory spread wider than the caches hold; asking for it a few turns
// before the loop gets there lets the waits overlap instead of adding up.
//
// The helpers are forced inline: GCC counts a prefetch as no effect at all, so a call to a function that
// only prefetches looks like a call to a pure function whose result is unused, and is dropped.
#include "platform/object.h"

#include <cstddef>
#include <string>

namespace sf {

constexpr std::size_t kCacheLine = 64;

[[gnu::always_inline]] inline void Prefetch(const void* memory) { __builtin_prefetch(memory); }

/// Fetches what a frame reads of an object: all of it but the name at its end (its transform first, then its
/// components and flags).
[[gnu::always_inline]] inline void PrefetchObject(const GameObject& object) {
    constexpr std::size_t kReadBytes = sizeof(GameObject) - sizeof(std::string);
    const auto* start = reinterpret_cast<const char*>(&object);
    for (std::size_t offset = 0; offset < kReadBytes; offset += kCacheLine) Prefetch(start + offset);
    Prefetch(start + kReadBytes - 1);
}

/// For turn `i` of a loop over `items`, whose `componentOf(item)` the loop reads with its object: fetches
/// the component a few turns ahead and, half as far ahead, its object (the component names it, and has
/// arrived by then). A null component (a hole in the list) is stepped over.
template <class Items, class ComponentOf>
[[gnu::always_inline]] inline void PrefetchComponentAndObject(const Items& items, std::size_t i,
                                                              ComponentOf componentOf) {
    constexpr std::size_t kAhead = 4;
    if (i + 2 * kAhead < items.size()) Prefetch(componentOf(items[i + 2 * kAhead]));
    if (i + kAhead < items.size())
        if (const auto* component = componentOf(items[i + kAhead])) PrefetchObject(component->gameObject());
}

}  // namespace sf
