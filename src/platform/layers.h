#pragma once
// Named physics layers (0..31) and masks built from their names. The names are authored with the content
// ("Default", "Enemy", ...); code asks by name, never by number.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace sf {

struct LayerMask {
    uint32_t bits = 0;

    static LayerMask All() { return {~0u}; }
    /// The mask of the named layers; unknown names add nothing.
    static LayerMask FromNames(std::initializer_list<std::string_view> names);
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer & 1u) != 0; }
    friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

namespace Layers {
inline constexpr int kCount = 32;
/// Names a layer; returns false when the index is out of range or the name is taken by another layer.
bool Define(int index, std::string name);
/// The layer's index, or none for an unknown name. Layer 0 is "Default" unless redefined.
std::optional<int> IndexOf(std::string_view name);
/// The layer's name, or "" for an unnamed layer.
const std::string& NameOf(int index);
/// Forgets every name but "Default" (world reset).
void Reset();
}  // namespace Layers

}  // namespace sf
