/*
 * Keeps the registered content types in one list, searched in order by name or by component type.
 * A name registered a second time is dropped and noted as a conflict, so a name matches at most
 * one entry.
 */
#include "content/type_registry.h"

#include <algorithm>

namespace sf {

const ContentType* TypeRegistry::Find(std::string_view name) const {
    auto it =
        std::find_if(types_.begin(), types_.end(), [&](const ContentType& t) { return t.name == name; });
    return it == types_.end() ? nullptr : &*it;
}

const ContentType* TypeRegistry::FindComponent(const ComponentType& type) const {
    auto it = std::find_if(types_.begin(), types_.end(),
                           [&](const ContentType& t) { return t.componentType == &type; });
    return it == types_.end() ? nullptr : &*it;
}

// The views point into the registry's own strings, so they must not outlive it.
std::vector<std::string_view> TypeRegistry::Names(ContentType::Category category) const {
    std::vector<std::string_view> names;
    for (const ContentType& t : types_)
        if (t.category == category) names.push_back(t.name);
    return names;
}

void TypeRegistry::Add(ContentType type) {
    if (Find(type.name) != nullptr) {
        conflicts_.push_back(type.name);
        return;
    }
    types_.push_back(std::move(type));
}

}  // namespace sf
