/*
 * Runs the strtod-based float reader beside std::from_chars over a list of texts and compares
 * error code, stopping place and value, for float and double. The standard function supplies the
 * expected results, so the standard library must offer it for floating point. A second test reads
 * an integer and a double through FromChars.
 */
#include "platform/from_chars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

namespace sf {
namespace {

// The strtod fallback must read exactly what the standard from_chars reads, and stop where it stops.
template <class T>
void ExpectSameAsStandard(std::string_view text) {
    SCOPED_TRACE(testing::Message() << "'" << text << "'");
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars leaves its output alone on failure, so both values must still be -7 after "abc"
    // or "1e400". A fallback that stored zero or infinity there would be caught.
    T expected = T(-7);
    T actual = T(-7);
    const auto standard = std::from_chars(first, last, expected);
    const auto fallback = FloatFromCharsByStrtod(first, last, actual);
    EXPECT_EQ(fallback.ec, standard.ec);
    // Where reading stops matters as much as the value: "12abc" ends after 2 characters, "1e+"
    // after 1, and "0x10" after its first zero, although strtod alone would read it as
    // hexadecimal.
    EXPECT_EQ(fallback.ptr - first, standard.ptr - first);
    // NaN never equals itself, so it needs a check of its own.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual));
    else
        EXPECT_EQ(actual, expected);
}

TEST(FromCharsTest, StrtodFallbackReadsAsTheStandardDoes) {
    // "+1" and the texts with leading white space are ones strtod accepts but from_chars refuses.
    // The last number is the largest finite float, which must be read and not reported as out of
    // range.
    for (const std::string_view text : {"0",
                                        "-0",
                                        "1.5",
                                        "-2.25",
                                        "3.",
                                        ".5",
                                        "1e3",
                                        "1E-3",
                                        "12abc",
                                        "1.5,2",
                                        "1e",
                                        "1e+",
                                        "inf",
                                        "-inf",
                                        "infinity",
                                        "nan",
                                        "NaN",
                                        "0x10",
                                        "-0x1p3",
                                        "",
                                        "-",
                                        "+1",
                                        " 1",
                                        "\t2",
                                        "abc",
                                        ".",
                                        "-.",
                                        "1e400",
                                        "0.1000000000000000055511151231257827",
                                        "340282346638528859811704183484516925440"}) {
        ExpectSameAsStandard<float>(text);
        ExpectSameAsStandard<double>(text);
    }
}

TEST(FromCharsTest, ReadsIntegersAndFloatsThroughOneName) {
    const std::string_view text = "42";
    int whole = 0;
    double real = 0.0;
    EXPECT_EQ(FromChars(text.data(), text.data() + text.size(), whole).ec, std::errc{});
    EXPECT_EQ(FromChars(text.data(), text.data() + text.size(), real).ec, std::errc{});
    EXPECT_EQ(whole, 42);
    EXPECT_EQ(real, 42.0);
}

}  // namespace
}  // namespace sf
