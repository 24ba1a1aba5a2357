#pragma once
#include <chrono>

namespace sf {

/// Ends a windowed frame: waits out what is left of its time budget (`remaining`, negative when the frame
/// ran over). In a browser it also hands control back to the page every frame, however late, since the
/// page draws the canvas and delivers touches, sound and timers only between two of our frames.
void WaitForNextFrame(std::chrono::duration<double> remaining);

}  // namespace sf
