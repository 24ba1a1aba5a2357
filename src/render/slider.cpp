/*
 * Turns a slider's value into its 0..1 position within its range.
 */
#include "platform/ui_widgets.h"

#include <algorithm>
#include <cmath>

namespace sf {

float Slider::NormalizedValue() const {
    const float range = maxValue - minValue;
    if (range == 0.0f || !std::isfinite(range) || !std::isfinite(value)) return 0.0f;
    // A reversed range works too: from 10 to 0, 2.5 gives 0.75.
    return std::clamp((value - minValue) / range, 0.0f, 1.0f);
}

}  // namespace sf
