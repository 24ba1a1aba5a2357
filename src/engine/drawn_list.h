#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace sf {

class Component;

/// The components of one drawing kind that are active and enabled, in creation order (by their sequence),
/// for the frame build, which then visits only them. No change touches another component: one made after
/// every listed one is appended; a removed one leaves a hole (keeping its sequence, so showing it again in
/// the same frame fills the hole); one shown again once its hole is gone waits aside until the next read
/// merges it in. Only the list's own memory is read to keep it in order.
class DrawnList {
public:
    void Add(Component& component, uint64_t sequence);
    /// `component` must be listed.
    void Remove(const Component& component, uint64_t sequence);
    /// The listed components in creation order. Holes read as null: they are squeezed out once they are an
    /// eighth of the list, or whenever one waiting aside is merged in.
    std::span<Component* const> InOrder();
    void Clear();

private:
    void Merge();

    std::vector<uint64_t> sequences_;     // ascending; a hole keeps its component's
    std::vector<Component*> components_;  // null: a hole
    std::size_t holes_ = 0;
    std::vector<std::pair<uint64_t, Component*>> waiting_;  // added behind a later one; in no order
    std::vector<uint64_t> mergedSequences_;                 // Merge's scratch, kept for its memory
    std::vector<Component*> mergedComponents_;
};

}  // namespace sf
