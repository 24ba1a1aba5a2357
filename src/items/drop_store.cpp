/*
 * Keeps counts in a slot list searched linearly, so a lookup also walks slots that removals left
 * empty.
 */
#include "items/drop_store.h"

#include "platform/assert.h"

namespace sf {

std::size_t DropStore::Find(const DropInfo* kind) const {
    // A freed slot holds a null kind, so without the used test a null lookup would match it.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].used && slots_[i].entry.kind == kind) return i;
    return kNone;
}

int DropStore::Count(const DropInfo* kind) const {
    const std::size_t i = Find(kind);
    return i == kNone ? 0 : slots_[i].entry.count;
}

void DropStore::Set(const DropInfo* kind, int count) {
    // Counts are kept per kind; one of none would be a count that no panel, stack or save could name.
    SF_ASSERT(kind != nullptr, "counting items of no kind");
    if (const std::size_t i = Find(kind); i != kNone) {
        slots_[i].entry.count = count;
        return;
    }
    const Slot slot{{kind, count}, true};
    if (!freed_.empty()) {
        slots_[freed_.back()] = slot;
        freed_.pop_back();
    } else {
        slots_.push_back(slot);
    }
    ++size_;
}

// A sum of zero or below is stored as it is, and the kind stays listed until Remove.
void DropStore::Add(const DropInfo* kind, int amount) { Set(kind, Count(kind) + amount); }

void DropStore::Remove(const DropInfo* kind) {
    const std::size_t i = Find(kind);
    if (i == kNone) return;
    // Blanked, not erased, so indices in freed_ stay valid: with A, B, C held, removing A then B
    // makes a new D take slot 1, listed before C.
    slots_[i] = Slot{};
    freed_.push_back(i);
    --size_;
}

void DropStore::Clear() {
    slots_.clear();
    // An index left here would make the next Set write past the emptied slots_.
    freed_.clear();
    size_ = 0;
}

PooledList<DropStore::Entry> DropStore::Entries() const {
    PooledList<Entry> entries;
    entries.reserve(size_);
    ForEach([&](const DropInfo* kind, int count) { entries.push_back({kind, count}); });
    return entries;
}

}  // namespace sf
