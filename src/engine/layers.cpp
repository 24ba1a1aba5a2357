/*
 * Names the layers and turns names into indices and mask bits. The name table is fetched anew
 * through CurrentLayerNames on each call, so nothing here caches it.
 */
#include "platform/layers.h"

#include "engine/current_world.h"
#include "engine/world.h"

namespace sf {
namespace {
std::array<std::string, Layers::kCount>& Names() { return detail::CurrentLayerNames(); }
}  // namespace

LayerMask LayerMask::FromNames(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    // Names that no layer has add no bit, so a list of unknown names gives an empty mask.
    for (std::string_view name : names)
        if (auto index = Layers::IndexOf(name)) mask.bits |= 1u << *index;
    return mask;
}

namespace Layers {
bool Define(int index, std::string name) {
    if (index < 0 || index >= kCount || name.empty()) return false;
    // A name may belong to one index only, or IndexOf would be ambiguous; defining it again at its
    // own index succeeds.
    if (auto existing = IndexOf(name); existing && *existing != index) return false;
    Names()[static_cast<std::size_t>(index)] = std::move(name);
    return true;
}

std::optional<int> IndexOf(std::string_view name) {
    const auto& names = Names();
    for (int i = 0; i < kCount; ++i)
        if (!name.empty() && names[static_cast<std::size_t>(i)] == name) return i;
    return std::nullopt;
}

const std::string& NameOf(int index) {
    static const std::string none;
    return index >= 0 && index < kCount ? Names()[static_cast<std::size_t>(index)] : none;
}

void Reset() {
    auto& names = Names();
    names.fill({});
    names[0] = "Default";
}
}  // namespace Layers

}  // namespace sf
