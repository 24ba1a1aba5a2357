#include "content/type_registry.h"

#include <algorithm>

namespace sf {

TypeRegistry& TypeRegistry::Game() {
    static TypeRegistry registry;
    return registry;
}

const ContentType* TypeRegistry::Find(std::string_view name) const {
    auto it = std::find_if(types_.begin(), types_.end(), [&](const ContentType& t) { return t.name == name; });
    return it == types_.end() ? nullptr : &*it;
}

void TypeRegistry::Add(ContentType type) {
    if (Find(type.name) != nullptr) {
        conflicts_.push_back(type.name);
        return;
    }
    types_.push_back(std::move(type));
}

}  // namespace sf
