#pragma once
// What Instantiate keeps while it copies a template: which copy each source object and component got, and
// the copied Refs to point into the copy afterwards.
#include <utility>
#include <vector>

namespace sf {

class Component;
class GameObject;

namespace detail {

struct CloneContext {
    struct Fixup {
        void* ref;
        void (*fix)(void*, const CloneContext&);
    };
    /// Source and copy, in the order the copies were made (parents before children).
    std::vector<std::pair<const GameObject*, GameObject*>> objects;
    /// The same pairs sorted by source, and the components' pairs, for the remapping.
    std::vector<std::pair<const GameObject*, GameObject*>> objectsBySource;
    std::vector<std::pair<const Component*, Component*>> componentsBySource;
    std::vector<Fixup> fixups;

    void Clear() {
        objects.clear();
        objectsBySource.clear();
        componentsBySource.clear();
        fixups.clear();
    }
};

}  // namespace detail
}  // namespace sf
