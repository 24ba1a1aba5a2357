#pragma once
// The game executable's own count of heap allocations, read by --stats.
#include <cstdint>

namespace sf {

struct AllocationCounting {
    /// Allocations made through the global operator new so far; null when nothing counts them.
    uint64_t (*count)() = nullptr;
    /// Why nothing counts them, for the stats table.
    const char* unavailable = "this program counts no allocations";
};

/// The counter of counting_allocator.cpp, which replaces the global operator new and delete of the program
/// that links it (only the game executable does; the benchmarks have their own in bench/common). Under the
/// address or thread sanitizer it replaces nothing, since the sanitizer keeps those operators for itself.
AllocationCounting GameAllocationCounting();

}  // namespace sf
