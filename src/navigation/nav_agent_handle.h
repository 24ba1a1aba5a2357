#pragma once
#include <cstdint>

namespace sf {

/// Names one agent of a NavCrowd. Detour reuses the slot of a removed agent, so the handle carries the slot's
/// generation too: a handle to a removed agent stays invalid after its slot is reused. Zero is none.
struct NavAgentHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;  ///< 0 only for the none handle

    bool IsNone() const { return generation == 0; }
    friend bool operator==(const NavAgentHandle&, const NavAgentHandle&) = default;
};

}  // namespace sf
