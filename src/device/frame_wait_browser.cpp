#include "device/frame_wait.h"

#include <emscripten.h>

namespace sf {
namespace {

// Resolves at the first animation frame of the page once `ms` have passed: frames go at the display's
// pace, each one shown, and the browser keeps its turns for input and drawing between them. A hidden page
// gets no animation frames; there a timer (which the browser slows down) ends the wait, so the paused game
// still reads its events. Asyncify unwinds the stack back to the browser meanwhile and rewinds it when the
// promise resolves.
EM_ASYNC_JS(void, WaitForPage, (double ms), {
    const until = performance.now() + ms;
    await new Promise((resolve) = > {
        let done = false;
        const finish = () = > {
            if (!done) {
                done = true;
                resolve();
            }
        };
        const next = () = > requestAnimationFrame(() = > (until - performance.now() > 8 ? next() : finish()));
        next();
        setTimeout(finish, Math.max(ms, 0) + 250);
    });
});

}  // namespace

void WaitForNextFrame(std::chrono::duration<double> remaining) { WaitForPage(remaining.count() * 1000.0); }

}  // namespace sf
