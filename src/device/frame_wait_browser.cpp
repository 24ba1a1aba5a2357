#include "device/frame_wait.h"

#include <emscripten.h>

namespace sf {
namespace {

// The page's own side (web/pre.js) resolves at its next animation frame once `ms` have passed. Asyncify
// unwinds the stack back to the browser meanwhile and rewinds it when the promise resolves.
EM_ASYNC_JS(void, WaitForPage, (double ms), { await Module.stackfortNextFrame(ms); });

}  // namespace

void WaitForNextFrame(std::chrono::duration<double> remaining) { WaitForPage(remaining.count() * 1000.0); }

}  // namespace sf
