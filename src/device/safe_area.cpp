/*
 * Turns an inset text into four edge distances and cuts them off the drawable to get the safe
 * rectangle. Both steps report refusal through `problem`, which they leave untouched on success.
 */
#include "device/safe_area.h"

#include "platform/from_chars.h"

#include <array>
#include <charconv>
#include <cmath>

namespace sf {

std::optional<SafeAreaInsets> ParseSafeAreaInsets(std::string_view text, std::string& problem) {
    std::array<float, 4> values{};
    size_t count = 0;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (true) {
        // Tested before parsing, so a comma after the fourth value is already one too many and
        // values[4] is never written.
        if (count == values.size()) {
            problem = "has more than four values";
            return std::nullopt;
        }
        float value = 0.0f;
        const auto [next, error] = FromChars(at, end, value);
        if (error != std::errc{} || !std::isfinite(value) || value < 0.0f) {
            problem = "value " + std::to_string(count + 1) + " is not a non-negative number of pixels";
            return std::nullopt;
        }
        values[count++] = value;
        if (next == end) break;
        if (*next != ',') {
            problem = "values must be separated by commas";
            return std::nullopt;
        }
        at = next + 1;
    }
    if (count != values.size()) {
        problem = "needs four values, TOP,RIGHT,BOTTOM,LEFT, not " + std::to_string(count);
        return std::nullopt;
    }
    return SafeAreaInsets{values[0], values[1], values[2], values[3]};
}

ScreenArea SafeScreenArea(Int2 drawable, const SafeAreaInsets& insets, std::string& problem) {
    const Vec2 size{static_cast<float>(drawable.x), static_cast<float>(drawable.y)};
    // Exactly half may go: on a height of 1000, insets summing to 500 pass and 501 are refused.
    if (insets.left + insets.right > size.x * 0.5f || insets.top + insets.bottom > size.y * 0.5f) {
        problem = "leave less than half of the " + std::to_string(drawable.x) + "x" +
                  std::to_string(drawable.y) + " screen";
        return ScreenArea::Whole(size);
    }
    // With y down, insets 90,0,50,0 on 1080x2400 give (0, 90) to (1080, 2350).
    return {size, {{insets.left, insets.top}, {size.x - insets.right, size.y - insets.bottom}}};
}

}  // namespace sf
