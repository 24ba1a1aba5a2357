#pragma once
#include "platform/math.h"

namespace sf {

class UiDrawList;

/// The small "Progress not saved" notice below the pause button, drawn while the settings store
/// keeps values it cannot write.
void DrawSaveNotice(UiDrawList& ui, Vec2 screenPx);

}  // namespace sf
