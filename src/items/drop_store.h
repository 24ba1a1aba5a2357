#pragma once
#include "platform/object_memory.h"

#include <cstddef>

namespace sf {

class DropInfo;

/// Counts of items per kind, keyed by the kind's identity.
///
/// Iteration runs in the order kinds were added, except that a kind added after removals takes the position
/// of the most recently removed kind (freed positions are reused last-freed-first). Changing a count never
/// moves a kind. Store panels, carried stacks and hand-overs all list kinds in this order.
/// Its lists live in object memory: the stores made and dropped at each hand-over and delivery serve each
/// other's. Main thread only.
class DropStore {
public:
    struct Entry {
        const DropInfo* kind = nullptr;
        int count = 0;
    };

    bool Contains(const DropInfo* kind) const { return Find(kind) != kNone; }
    /// The kind's count, or 0 when it is not held.
    int Count(const DropInfo* kind) const;
    /// Sets the count, adding the kind (at the most recently freed position, else at the end) when absent.
    void Set(const DropInfo* kind, int count);
    /// Adds to the count (a new kind starts at `amount`).
    void Add(const DropInfo* kind, int amount);
    /// Takes the kind out; absent kinds are ignored.
    void Remove(const DropInfo* kind);
    void Clear();

    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

    /// Calls visit(kind, count) for every kind in iteration order.
    template <class F>
    void ForEach(F&& visit) const {
        for (const Slot& s : slots_)
            if (s.used) visit(s.entry.kind, s.entry.count);
    }
    /// The entries in iteration order, as a snapshot the caller owns.
    PooledList<Entry> Entries() const;

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Slot {
        Entry entry;
        bool used = false;
    };
    std::size_t Find(const DropInfo* kind) const;

    PooledList<Slot> slots_;
    PooledList<std::size_t> freed_;  // a stack: the last freed slot is reused first
    std::size_t size_ = 0;
};

}  // namespace sf
