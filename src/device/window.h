#pragma once
#include "device/safe_area.h"
#include "platform/math.h"
#include "platform/ui.h"

#include <string>

struct SDL_Window;

namespace sf {

struct WindowConfig {
    std::string title = "Stackfort";
    int width = 540;  // window size in screen units; portrait, phone-like
    int height = 960;
    bool resizable = true;
    /// Present on every vertical blank (1) or as soon as a frame is ready (0).
    int swapInterval = 1;
};

/// An SDL2 window with a current OpenGL ES 3.0 context. One at a time per process; create, use and destroy
/// it on the main thread. Closing it shuts down only the SDL parts it started.
class Window {
public:
    /// Throws RenderError naming what failed (no video device, no GLES 3.0 context, ...).
    explicit Window(const WindowConfig& config);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Size of the framebuffer in pixels (larger than the window size on high-density screens).
    Int2 DrawableSize() const;
    /// The drawable with its safe area. SDL2 tells none, so on desktop it is the whole drawable unless
    /// STACKFORT_SAFE_AREA (kSafeAreaVariable) gives insets to simulate a phone's notch and gesture bar.
    ScreenArea Screen() const;
    /// Refresh rate of the display the window is on, in hertz; 0 when the system does not tell.
    int RefreshRateHz() const;
    /// Sets the swap interval (0 off, 1 every vertical blank, n every n-th). Returns false, changing
    /// nothing, when the driver refuses (some virtual displays cannot sync).
    bool SetSwapInterval(int interval);
    /// Shows the frame drawn since the last call.
    void Present();

    SDL_Window* Handle() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    SafeAreaInsets insets_;
};

}  // namespace sf
