#pragma once
// Programmer errors: a broken precondition of the engine (a stale handle where a live one is required, a
// hook called out of order, an index past a pool's end). Bad data from content, saves or scripts is not a
// programmer error: it gets a message naming what is wrong and where, and the game goes on.
//
// SF_ASSERT(condition, "message") stops the program with the message, the condition and its place when
// the condition is false. It is active in debug and sanitizer builds and compiled out (the condition is not
// evaluated) in release builds, which define NDEBUG.

namespace sf::detail {
[[noreturn]] void AssertionFailed(const char* condition, const char* message, const char* file, int line);
}  // namespace sf::detail

#ifdef NDEBUG
#define SF_ASSERT(condition, message) static_cast<void>(sizeof(static_cast<bool>(condition)))
#else
#define SF_ASSERT(condition, message)                    \
    (static_cast<bool>(condition) ? static_cast<void>(0) \
                                  : ::sf::detail::AssertionFailed(#condition, message, __FILE__, __LINE__))
#endif
