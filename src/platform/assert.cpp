/*
 * Reports a failed assertion on stderr, then aborts, so control never returns to the broken
 * precondition.
 */
#include "platform/assert.h"

#include <cstdio>
#include <cstdlib>

namespace sf::detail {

void AssertionFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "stackfort: assertion failed: %s (%s) at %s:%d\n", message, condition, file, line);
    std::abort();
}

}  // namespace sf::detail
