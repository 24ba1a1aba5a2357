#pragma once
// Memory for scene objects, their components and the lists they own, recycled by size
// (engine/block_pool.cpp).
//
// Lists that live and die with the scene objects holding them: a loot table or a list of parts copied into
// every enemy of a wave, the listeners of an enemy's death. Their storage comes from the recycled blocks
// that components themselves come from, so a copy freed hands its lists' memory to the next copy, and making
// and destroying copies all through a fight stops reaching the heap once the game has held as many at once
// (World::Prewarm's copies leave the blocks ready). Main thread only, like the objects.
#include <cstddef>
#include <vector>

namespace sf {

namespace detail {
void* AllocateObjectMemory(std::size_t size);
void FreeObjectMemory(void* memory, std::size_t size) noexcept;
}  // namespace detail

template <class T>
struct ObjectMemoryAllocator {
    static_assert(alignof(T) <= alignof(std::max_align_t), "object memory keeps the allocator's alignment");
    using value_type = T;

    ObjectMemoryAllocator() = default;
    template <class U>
    ObjectMemoryAllocator(const ObjectMemoryAllocator<U>&) {}

    T* allocate(std::size_t n) { return static_cast<T*>(detail::AllocateObjectMemory(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { detail::FreeObjectMemory(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const ObjectMemoryAllocator<U>&) const {
        return true;
    }
};

/// A std::vector in every respect but where its elements live.
template <class T>
using PooledList = std::vector<T, ObjectMemoryAllocator<T>>;

}  // namespace sf
