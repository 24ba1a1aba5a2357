#pragma once
#include "platform/assert.h"
#include "platform/handle.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sf {

/// Slots of `T` named by handles (platform/handle.h) that go stale for good once their slot's value is
/// retired, even after the slot is used again. Values live in one array next to their slot's generation,
/// so checking a handle and reaching its value is one bounds check and one cache line, and indices stay
/// stable as the pool grows.
///
/// Slot 0 is never handed out: an index of 0 means none, so owners may use it to end intrusive lists.
///
/// A slot is free (on the free list), live (its value named by the current handle), or retired (its handles
/// are stale but the slot is not reused yet). Release retires and frees at once; owners that must keep a
/// value readable after its handles go stale retire first and Recycle later, and owners whose indices are
/// chosen elsewhere (Detour's crowd) retire and take slots with AcquireAt.
///
/// Acquiring gives a slot a fresh `T{}`; retiring and releasing leave the value alone, so the owner frees
/// what it holds. Once the pool has grown to its peak (or Reserve was called) nothing here allocates.
template <class T, class HandleT>
class GenerationalPool {
public:
    using Generation = typename HandleT::GenerationType;

    GenerationalPool() : slots_(1) {}

    /// Takes the most recently freed slot, or a new one.
    HandleT Acquire() {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(slots_.size());
            Grow(slots_.size() + 1);
        }
        return Revive(index);
    }

    /// Takes slot `index` (not 0), which must be retired or not made yet; slots made on the way are retired.
    HandleT AcquireAt(uint32_t index) {
        SF_ASSERT(index != 0, "slot 0 names nothing");
        if (index >= slots_.size()) Grow(static_cast<std::size_t>(index) + 1);
        SF_ASSERT(slots_[index].state == State::Retired, "taking a slot that is in use");
        return Revive(index);
    }

    /// Makes every handle to the live slot `index` stale; the slot is not reused until Recycle.
    void Retire(uint32_t index) {
        Slot& slot = slots_[index];
        SF_ASSERT(slot.state == State::Live, "retiring a slot that is not live");
        slot.state = State::Retired;
        // The only place a generation moves on. It skips 0, which names nothing.
        if (++slot.generation == 0) slot.generation = 1;
        --live_;
    }

    /// Puts the retired slot `index` on the free list.
    void Recycle(uint32_t index) {
        SF_ASSERT(index != 0 && slots_[index].state == State::Retired,
                  "recycling a slot that was not retired");
        slots_[index].state = State::Free;
        free_.push_back(index);
    }

    void Release(uint32_t index) {
        Retire(index);
        Recycle(index);
    }

    /// Retires every live slot and frees every slot; the lowest index is reused first.
    void Clear() {
        free_.clear();
        for (uint32_t index = static_cast<uint32_t>(slots_.size()) - 1; index >= 1; --index) {
            if (slots_[index].state == State::Live) Retire(index);
            slots_[index].state = State::Free;
            free_.push_back(index);
        }
    }

    /// Room for `count` slots besides slot 0.
    void Reserve(std::size_t count) {
        slots_.reserve(count + 1);
        free_.reserve(count);
    }

    /// The one validity check: true while `handle` names the value its slot holds now.
    bool Contains(HandleT handle) const {
        // Live slots never have generation 0, so the none handle fails here too.
        return handle.index < slots_.size() && slots_[handle.index].state == State::Live &&
               slots_[handle.index].generation == handle.generation;
    }
    T* Find(HandleT handle) { return Contains(handle) ? &slots_[handle.index].value : nullptr; }
    const T* Find(HandleT handle) const { return Contains(handle) ? &slots_[handle.index].value : nullptr; }

    bool IsLive(uint32_t index) const { return slots_[index].state == State::Live; }
    bool IsFree(uint32_t index) const { return slots_[index].state == State::Free; }
    /// The handle naming slot `index` now (stale at once unless the slot is live).
    HandleT HandleOf(uint32_t index) const { return {index, slots_[index].generation}; }

    /// The value of any slot below SlotCount, live or not; only the bounds are checked, in debug builds.
    T& operator[](uint32_t index) {
        SF_ASSERT(index < slots_.size(), "slot index past the pool's end");
        return slots_[index].value;
    }
    const T& operator[](uint32_t index) const {
        SF_ASSERT(index < slots_.size(), "slot index past the pool's end");
        return slots_[index].value;
    }

    /// Slots made so far, slot 0 included: indices run from 1 to SlotCount() - 1.
    uint32_t SlotCount() const { return static_cast<uint32_t>(slots_.size()); }
    /// Slots the pool holds room for: it reaches the heap again only to make more than these.
    std::size_t SlotCapacity() const { return slots_.capacity(); }
    std::size_t LiveCount() const { return live_; }

private:
    enum class State : uint8_t { Retired, Live, Free };
    struct Slot {
        T value{};
        Generation generation = 1;
        State state = State::Retired;
    };

    // Every slot but 0 can be on the free list at once, so the list gets room as the slots do: freeing
    // never reaches the heap, however many values end together.
    void Grow(std::size_t count) {
        slots_.resize(count);
        if (free_.capacity() < slots_.capacity() - 1) free_.reserve(slots_.capacity() - 1);
    }

    HandleT Revive(uint32_t index) {
        Slot& slot = slots_[index];
        slot.value = T{};
        slot.state = State::Live;
        ++live_;
        return {index, slot.generation};
    }

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::size_t live_ = 0;
};

}  // namespace sf
