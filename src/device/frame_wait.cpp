/*
 * Sleeps out a positive remainder; a late frame returns at once.
 */
#include "device/frame_wait.h"

#include <thread>

namespace sf {

void WaitForNextFrame(std::chrono::duration<double> remaining) {
    if (remaining.count() > 0.0) std::this_thread::sleep_for(remaining);
}

}  // namespace sf
