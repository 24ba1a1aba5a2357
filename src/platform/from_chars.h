#pragma once
#include <charconv>
#include <type_traits>

namespace sf {

/// std::from_chars for floats and doubles (general format, no leading '+' or space, "inf" and "nan" read),
/// also where the standard library has only the integer overloads (emscripten's libc++).
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);

/// The same as FloatFromChars through strtof/strtod: what it runs where the library lacks the floating-point
/// from_chars. Declared here so that tests compare the two on the host.
std::from_chars_result FloatFromCharsByStrtod(const char* first, const char* last, float& value);
std::from_chars_result FloatFromCharsByStrtod(const char* first, const char* last, double& value);

/// std::from_chars for any arithmetic type.
template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    if constexpr (std::is_floating_point_v<T>)
        return FloatFromChars(first, last, value);
    else
        return std::from_chars(first, last, value);
}

}  // namespace sf
