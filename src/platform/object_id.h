#pragma once
#include <cstdint>
#include <vector>

namespace sf {

/// Identity of a scene object: a slot index plus the slot's generation when the object was made.
/// Generation 0 never names an object, so a default ObjectId is "none".
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;

    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

namespace detail {
/// Current generation of every object slot. A slot's generation changes when its object's destruction takes
/// effect, so every ObjectId made before then stops matching.
inline std::vector<uint32_t> g_slotGenerations;

inline bool IsAlive(ObjectId id) {
    return id.generation != 0 && id.index < g_slotGenerations.size() && g_slotGenerations[id.index] == id.generation;
}
}  // namespace detail

}  // namespace sf
