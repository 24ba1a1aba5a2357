#include "ui/frame_rate_display.h"

#include "platform/display.h"
#include "platform/ui_widgets.h"

#include <cstdio>

namespace sf {

void FrameRateDisplay::Start() {
    if (!Display::IsDebugBuild()) gameObject().SetActive(false);
}

void FrameRateDisplay::Tick(float deltaSeconds) {
    // Counted over half a second, so the number is steady enough to read.
    elapsed_ += deltaSeconds;
    ++frames_;
    if (elapsed_ < 0.5f || !text) return;
    char line[32];
    std::snprintf(line, sizeof line, "%.0f fps", static_cast<double>(static_cast<float>(frames_) / elapsed_));
    text->text = line;
    elapsed_ = 0.0f;
    frames_ = 0;
}

}  // namespace sf
