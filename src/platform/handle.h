#pragma once
#include <compare>
#include <concepts>
#include <cstdint>

namespace sf {

/// Names one thing kept in a GenerationalPool (engine/generational_pool.h): the index of its slot plus the
/// slot's generation when the thing was made. Each kind of thing has its own `Tag`, so a handle to one kind
/// never passes for another. Generation 0 never names anything, so a default handle is "none"; whether a
/// handle that is not none still names a living thing only its pool can tell.
template <class Tag, std::unsigned_integral Generation = uint32_t>
struct Handle {
    using GenerationType = Generation;

    uint32_t index = 0;
    Generation generation = 0;

    /// False for the none handle only; a handle to something already gone is still true.
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const Handle&, const Handle&) = default;
    friend auto operator<=>(const Handle&, const Handle&) = default;
};

}  // namespace sf
