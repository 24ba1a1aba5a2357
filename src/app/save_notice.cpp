#include "app/save_notice.h"

namespace sf {

void DrawSaveNotice(UiDrawList& ui, const ScreenArea& screen) {
    // Sized for a 1080 x 1920 portrait screen and fitted into the safe area: at the right edge below the
    // level's hint, above its panels, clear of the counters on the left.
    const float scale = screen.Scale();
    const Vec2 topRight{screen.safe.max.x - 36.0f * scale, screen.safe.min.y + 285.0f * scale};
    const Rect box{topRight - Vec2{420.0f * scale, 0.0f}, topRight + Vec2{0.0f, 72.0f * scale}};
    ui.Panel(box, Color{0.55f, 0.08f, 0.05f, 0.85f}, 18.0f * scale);
    ui.Text({(box.min.x + box.max.x) * 0.5f, box.min.y + 18.0f * scale}, "Progress not saved", 36.0f * scale,
            Color{1.0f, 1.0f, 1.0f, 1.0f});
}

}  // namespace sf
