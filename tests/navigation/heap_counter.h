#pragma once
// Counts every allocation made through the global operator new in this test program (all its forms are
// replaced, so sanitizer builds see matching new and delete).
#include <cstdint>

namespace sf::test {

uint64_t HeapAllocations();

/// Allocates on purpose and returns true when the counter saw it, so a reading of zero can be trusted.
bool HeapCounterIsLive();

}  // namespace sf::test
