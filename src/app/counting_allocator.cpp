/*
 * Replaces the program's global operator new and delete with versions on top of malloc and free
 * that count allocations in one atomic. The forms of new all end in Allocate and the forms of
 * delete in std::free, so they pair in any combination. GameAllocationCounting hands out the
 * reader of the count, or under a sanitizer a null reader with the reason.
 */
#include "app/counting_allocator.h"
#include "platform/sanitizers.h"

#if defined(SF_ADDRESS_SANITIZER) || defined(SF_THREAD_SANITIZER)

sf::AllocationCounting sf::GameAllocationCounting() {
    return {nullptr, "a sanitizer build keeps operator new for itself"};
}

#else

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// Every form is replaced, so memory never crosses between this allocator and the library's. A relaxed
// increment is all a counted allocation costs.
namespace {
std::atomic<uint64_t> g_allocations{0};

// Returns null on failure and leaves it to the calling operator to throw or pass the null on. An
// attempt that fails is counted too.
void* Allocate(std::size_t size, std::size_t alignment) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing forms would take for a lack of memory.
    if (size == 0) size = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 100
    // bytes at alignment 64 become 163 / 64 * 64 = 128.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

uint64_t Count() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size, 0)) return p;
    throw std::bad_alloc();
}
// Forwards to the single form, which does the counting, so an array adds one and not two.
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

// The size and alignment that other forms receive are not needed: free takes memory from both
// malloc and aligned_alloc, and ignores null.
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

sf::AllocationCounting sf::GameAllocationCounting() { return {&Count, ""}; }

#endif
