#include "app/save_notice.h"

#include "platform/ui.h"

#include <algorithm>

namespace sf {

void DrawSaveNotice(UiDrawList& ui, Vec2 screenPx) {
    // Sized for a 1080 x 1920 portrait screen and scaled to the real one: at the right edge just below the
    // pause button, clear of the level's title and the counters.
    const float scale = std::min(screenPx.x / 1080.0f, screenPx.y / 1920.0f);
    const Vec2 topRight{screenPx.x - 36.0f * scale, 190.0f * scale};
    const Rect box{topRight - Vec2{420.0f * scale, 0.0f}, topRight + Vec2{0.0f, 72.0f * scale}};
    ui.Panel(box, Color{0.55f, 0.08f, 0.05f, 0.85f}, 18.0f * scale);
    ui.Text({(box.min.x + box.max.x) * 0.5f, box.min.y + 18.0f * scale}, "Progress not saved", 36.0f * scale,
            Color{1.0f, 1.0f, 1.0f, 1.0f});
}

}  // namespace sf
