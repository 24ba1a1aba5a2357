#pragma once
#include "platform/ui.h"

namespace sf {

/// The small "Progress not saved" notice below the pause button, drawn while the settings store
/// keeps values it cannot write.
void DrawSaveNotice(UiDrawList& ui, const ScreenArea& screen);

}  // namespace sf
