#pragma once
#include "platform/math.h"
#include "platform/ui.h"

#include <optional>
#include <string>
#include <string_view>

namespace sf {

/// How far notches, rounded corners and the gesture bar reach into the screen from each edge, in drawable
/// pixels.
struct SafeAreaInsets {
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;
};

/// The variable that gives a desktop window the insets of a phone, to see and test the layout around a
/// notch: "TOP,RIGHT,BOTTOM,LEFT" in drawable pixels, e.g. "90,0,50,0".
inline constexpr const char* kSafeAreaVariable = "STACKFORT_SAFE_AREA";

/// Reads "TOP,RIGHT,BOTTOM,LEFT" (non-negative pixels); none with `problem` saying what is wrong.
std::optional<SafeAreaInsets> ParseSafeAreaInsets(std::string_view text, std::string& problem);

/// A screen of `drawable` pixels with `insets` taken off; insets that would leave less than half of either
/// side are refused (the whole screen, with `problem` set), since no phone's notch is that deep.
ScreenArea SafeScreenArea(Int2 drawable, const SafeAreaInsets& insets, std::string& problem);

}  // namespace sf
