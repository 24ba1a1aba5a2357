/*
 * Replaces the global new and delete with versions built on the C allocator and counts requests in
 * one shared atomic. Each form of new ends in one of two helpers, so a request is counted once,
 * while delete leaves the count alone. The number therefore only grows, and a caller compares two
 * readings to learn what happened between them.
 */
#include "heap_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so allocations made by other static constructors are counted too. Relaxed
// order is enough because the number guards no other data.
std::atomic<uint64_t> g_allocations{0};

void* Allocate(std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which AllocateOrThrow would take for a failure, so an empty
    // request asks for one byte.
    return std::malloc(size == 0 ? 1 : size);
}
void* AllocateOrThrow(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 40 bytes at 32
    // become 64.
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}
}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = AllocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
// Counted once, inside the single-object form it forwards to.
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
// free takes memory from both malloc and aligned_alloc, so the delete forms can ignore size and
// alignment.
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

namespace sf::test {

uint64_t HeapAllocations() { return g_allocations.load(std::memory_order_relaxed); }

bool HeapCounterIsLive() {
    const uint64_t before = HeapAllocations();
    auto* probe = new int(7);
    asm volatile("" : : "r"(probe) : "memory");  // keeps the new/delete pair from being folded away
    delete probe;
    // Compares with greater-than because another thread may allocate between the two readings.
    return HeapAllocations() > before;
}

}  // namespace sf::test
