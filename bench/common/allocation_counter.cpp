/*
 * Counts heap allocations by replacing the global new and delete for the whole program that links
 * this in. The forms of new lead to one helper, which adds one to a shared atomic counter and
 * takes the memory from the C heap; the forms of delete hand it back with free and leave the
 * counter alone. The count therefore only climbs, and a caller measures a stretch of code by
 * subtracting one reading from a later one.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// Every form of the global operators is replaced, so memory never crosses between our allocator and the
// library's (the no-throw and aligned forms reach the same malloc and free).
namespace {
// Relaxed order is enough: the number itself is all that is shared, and no other data is published
// through it.
std::atomic<uint64_t> g_allocations{0};

// Returns null on failure and leaves it to the caller to throw or pass the null on. A request is
// counted before it is tried, so a failed one counts too.
void* Allocate(std::size_t size, std::size_t alignment) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing forms would take for running out of memory.
    if (size == 0) size = 1;
    // The forms without an alignment pass 0 and so end here.
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 40 bytes at
    // alignment 32 become (40 + 31) / 32 * 32 = 64.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size, 0)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array is counted once, not twice.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = Allocate(size, static_cast<std::size_t>(alignment))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace sf::bench {

uint64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

bool AllocationCounterIsLive() {
    // Tests for any rise, not for exactly one, as other threads may allocate between the two
    // readings.
    const uint64_t before = AllocationCount();
    auto* probe = new int(7);
    // Keep the compiler from folding the new/delete pair away.
    asm volatile("" : : "r"(probe) : "memory");
    delete probe;
    return AllocationCount() > before;
}

}  // namespace sf::bench
