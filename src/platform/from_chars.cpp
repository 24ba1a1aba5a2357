/*
 * Reads a float or double from a character range with the contract of std::from_chars. Where the
 * library has the floating-point overloads, FloatFromChars forwards to them; elsewhere it goes
 * through strtof or strtod. That second path first cuts the input down to what from_chars would
 * accept, converts a copy, then maps the stop position back into the caller's range.
 */
#include "platform/from_chars.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace sf {
namespace {

// The length of what from_chars would read as a number: strtod also takes hexadecimal after "0x" and leading
// blanks or '+', which from_chars does not.
std::size_t NumberLength(const char* first, const char* last) {
    const char* at = first;
    if (at != last && *at == '-') ++at;
    if (at == last || *at == '+' || std::isspace(static_cast<unsigned char>(*at))) return 0;
    // Keeps the sign and the zero only: "-0x1F" gives 2, so "-0" is converted and parsing stops at
    // the 'x'.
    if (last - at >= 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X'))
        return static_cast<std::size_t>(at + 1 - first);
    return static_cast<std::size_t>(last - first);
}

template <class T, class Convert>
std::from_chars_result ByStrtod(const char* first, const char* last, T& value, Convert convert) {
    // strtof and strtod need a terminating null, which the caller's range need not have, hence the
    // copy.
    const std::string text(first, NumberLength(first, last));
    if (text.empty() || text == "-") return {first, std::errc::invalid_argument};
    char* end = nullptr;
    // A successful conversion leaves errno alone, so an old ERANGE would otherwise be taken for
    // this call's.
    errno = 0;
    const T parsed = convert(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    // Returns before the assignment, so value keeps its old content, as with std::from_chars.
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc{}};
}

}  // namespace

std::from_chars_result FloatFromCharsByStrtod(const char* first, const char* last, float& value) {
    // strtof rather than a narrowed strtod, so "1e39" is reported as out of range for a float.
    return ByStrtod(first, last, value, [](const char* text, char** end) { return std::strtof(text, end); });
}

std::from_chars_result FloatFromCharsByStrtod(const char* first, const char* last, double& value) {
    return ByStrtod(first, last, value, [](const char* text, char** end) { return std::strtod(text, end); });
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
#else
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return FloatFromCharsByStrtod(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    return FloatFromCharsByStrtod(first, last, value);
}
#endif

}  // namespace sf
