#include "player/carried_stack_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sf::CarriedStack {

int ItemsShown(int count, int stackPerDrop, float dropLimit) {
    const float q = static_cast<float>(count) / static_cast<float>(stackPerDrop);
    if (!std::isfinite(q)) return 0;
    const float n = std::nearbyint(q);  // the default rounding mode rounds halves to even
    const float m = std::clamp(n, 0.0f, std::max(dropLimit, 0.0f));
    return static_cast<int>(std::ceil(m));
}

Vec3 SlotPosition(int r, Int2 grid, Vec3 offsets) {
    // In 64 bits: a layer of two large dimensions would overflow int and divide by zero.
    const int64_t gx = std::max(grid.x, 1);
    const int64_t gy = std::max(grid.y, 1);
    const int64_t t = r % (gx * gy);
    return {offsets.x * static_cast<float>(t / gx), offsets.y * static_cast<float>((r / gx) / gy),
            offsets.z * static_cast<float>(t % gy)};
}

}  // namespace sf::CarriedStack
