#pragma once
#include <compare>
#include <cstdint>

namespace sf {

/// Names one body of a PhysicsWorld: a slot index plus the slot's generation when the body was made.
/// Generation 0 never names a body, so a default handle is "none". Once its body is destroyed a handle stays
/// invalid for good, even after the slot is reused.
struct BodyHandle {
    uint32_t index = 0;
    uint32_t generation = 0;

    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const BodyHandle&, const BodyHandle&) = default;
    friend auto operator<=>(const BodyHandle&, const BodyHandle&) = default;
};

}  // namespace sf
