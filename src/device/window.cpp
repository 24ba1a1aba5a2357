/*
 * Opens one SDL window with an OpenGL ES 3.0 context and answers questions about its pixels, safe
 * area and display. The constructor depends on its order: hints, subsystems, GL attributes,
 * window, context, swap interval, then the simulated insets, which need a drawable to be checked
 * against. A failed step throws RenderError. Sizes are asked of SDL at each call, so they follow a
 * resize; the insets alone are kept from construction.
 */
#include "device/window.h"

#include "device/render_error.h"
#include "platform/log.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace sf {

namespace {
// One mask serves both start and quit. SDL counts the users of each subsystem, so the two calls
// have to name the same ones to stay balanced.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;

[[noreturn]] void Fail(const std::string& what) { throw RenderError(what + ": " + SDL_GetError()); }
}  // namespace

Window::Window(const WindowConfig& config) {
    // Touch and mouse are read separately; synthetic copies of one as the other would count twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Android's back key opens the pause menu instead of closing the activity; desktops ignore both hints.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
    if (SDL_InitSubSystem(kSubsystems) != 0) Fail("cannot start SDL video");

    // SDL reads these attributes when it creates the window and the context, so setting them later
    // would have no effect on either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The scene is drawn offscreen with its own depth buffer; the window needs colour only.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config.width, config.height, flags);
    if (!window_) {
        // The message is copied first because the cleanup calls may replace SDL's error text. The
        // destructor does not run for a constructor that throws, so each failing branch undoes the
        // earlier steps itself.
        const std::string error = SDL_GetError();
        SDL_QuitSubSystem(kSubsystems);
        throw RenderError("cannot open a " + std::to_string(config.width) + "x" +
                          std::to_string(config.height) + " window: " + error);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        const std::string error = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(kSubsystems);
        throw RenderError("cannot create an OpenGL ES 3.0 context: " + error);
    }
    // The result is dropped on purpose: a driver that refuses to sync still leaves a usable
    // window.
    SetSwapInterval(config.swapInterval);

    if (const char* simulated = std::getenv(kSafeAreaVariable)) {
        std::string problem;
        const std::optional<SafeAreaInsets> insets = ParseSafeAreaInsets(simulated, problem);
        // Called only for what it writes to `problem`; the area itself is worked out again in
        // Screen().
        if (insets) SafeScreenArea(DrawableSize(), *insets, problem);
        if (problem.empty())
            insets_ = *insets;
        else
            Log(LogLevel::Warning,
                "%s=\"%s\": %s (expected TOP,RIGHT,BOTTOM,LEFT pixels, e.g. 90,0,50,0); ignored",
                kSafeAreaVariable, simulated, problem.c_str());
    }
}

// Reverse order of creation: the context goes before its window, and both before the video
// subsystem they live in.
Window::~Window() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(kSubsystems);
}

Int2 Window::DrawableSize() const {
    Int2 size;
    SDL_GL_GetDrawableSize(window_, &size.x, &size.y);
    return size;
}

ScreenArea Window::Screen() const {
    std::string tooDeep;  // a window shrunk below its insets shows the whole drawable
    return SafeScreenArea(DrawableSize(), insets_, tooDeep);
}

int Window::RefreshRateHz() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // A negative display index means SDL could not place the window; `mode` is read only after the
    // query has filled it.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

bool Window::SetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

void Window::Present() { SDL_GL_SwapWindow(window_); }

}  // namespace sf
