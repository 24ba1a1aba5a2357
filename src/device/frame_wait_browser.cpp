#include "device/frame_wait.h"

#include <emscripten.h>

#include <algorithm>

namespace sf {

// Asyncify unwinds the stack here back to the browser and rewinds it when the timer fires.
void WaitForNextFrame(std::chrono::duration<double> remaining) {
    emscripten_sleep(static_cast<unsigned>(std::max(0.0, remaining.count() * 1000.0)));
}

}  // namespace sf
