#pragma once
// Counts heap allocations made through the global operator new. Link allocation_counter.cpp into a bench
// program to replace the operators; then read the counter around the code under test.
#include <cstdint>

namespace sf::bench {

uint64_t AllocationCount();

/// Allocates on purpose and returns true when the counter saw it: a bench checks this before it trusts a
/// reading of zero.
bool AllocationCounterIsLive();

}  // namespace sf::bench
