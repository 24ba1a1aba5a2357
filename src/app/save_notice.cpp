#include "app/save_notice.h"

#include "platform/ui.h"

#include <algorithm>

namespace sf {

void DrawSaveNotice(UiDrawList& ui, Vec2 screenPx) {
    // Sized for a 1080 x 1920 portrait screen and scaled to the real one, clear of the pause button.
    const float scale = std::min(screenPx.x / 1080.0f, screenPx.y / 1920.0f);
    const Vec2 origin{36.0f * scale, 36.0f * scale};
    const Rect box{origin, origin + Vec2{420.0f * scale, 72.0f * scale}};
    ui.Panel(box, Color{0.55f, 0.08f, 0.05f, 0.85f}, 18.0f * scale);
    ui.Text({(box.min.x + box.max.x) * 0.5f, box.min.y + 18.0f * scale}, "Progress not saved", 36.0f * scale,
            Color{1.0f, 1.0f, 1.0f, 1.0f});
}

}  // namespace sf
