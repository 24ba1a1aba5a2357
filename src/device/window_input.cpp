/*
 * Turns SDL events and the current key and stick positions into one InputFrame per Poll. Mouse and
 * finger events are converted to drawable pixels and go to the pointer router, which also owns the
 * on-screen joystick; keys and gamepads are sampled after the events are drained, and all three
 * movement sources are then combined. Background and focus are kept in members between frames
 * because SDL reports only their changes.
 */
#include "device/window_input.h"

#include "device/stick_axes.h"
#include "device/window.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

namespace sf {

namespace {
constexpr int64_t kMousePointer = -1;  // SDL finger ids are never negative
constexpr float kGamepadDeadZone = 0.2f;

// SDL's axis runs from -32768 to 32767, so full deflection one way gives slightly more than 1 in
// size; the dead zone step brings the length back to at most 1.
float StickAxis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    return static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f;
}
}  // namespace

// The router starts with radius 0 and gets its real one from the layout call in the body. The
// window is held by reference and must outlive this object.
WindowInput::WindowInput(const Window& window, float joystickRadiusFraction, float deadZone)
    : window_(window), radiusFraction_(joystickRadiusFraction), router_(JoystickSettings{0.0f, deadZone}) {
    UpdateJoystickLayout();
}

void WindowInput::SetJoystickLayout(bool floating, float radiusFraction) {
    floating_ = floating;
    radiusFraction_ = radiusFraction;
    UpdateJoystickLayout();
}

// Closes the pads still plugged in. This has to happen before the Window is destroyed, since that
// shuts down SDL's game controller subsystem.
WindowInput::~WindowInput() {
    for (void* pad : gamepads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
}

// Has to run again whenever the drawable's size, the radius fraction or the floating choice
// changes, because the router holds pixels. An empty origin selects the floating stick.
void WindowInput::UpdateJoystickLayout() {
    const StickPlacement stick = PlaceStick(window_.Screen(), radiusFraction_);
    router_.Joystick().SetRadius(stick.radiusPx);
    router_.Joystick().SetFixedOrigin(floating_ ? std::nullopt : std::optional<Vec2>(stick.fixedOrigin));
}

// Mouse events come in window units, while the router works in pixels. With a 540x960 window and a
// 1080x1920 drawable, (270, 480) becomes (540, 960). A window without size returns the point
// unscaled, which avoids dividing by zero.
Vec2 WindowInput::WindowToDrawable(int x, int y) const {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_.Handle(), &width, &height);
    const Int2 drawable = window_.DrawableSize();
    if (width <= 0 || height <= 0) return Vec2{static_cast<float>(x), static_cast<float>(y)};
    return Vec2{static_cast<float>(x) * static_cast<float>(drawable.x) / static_cast<float>(width),
                static_cast<float>(y) * static_cast<float>(drawable.y) / static_cast<float>(height)};
}

void WindowInput::Poll(InputFrame& frame, std::span<const HitRegion> hitRegions) {
    // Clearing first makes quitRequested and backPressed last for a single frame. The hit regions
    // are handed over before the events, so that presses meet the buttons the player was looking
    // at.
    frame = InputFrame{};
    router_.SetHitRegions(hitRegions);
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event, frame);

    // Read after the event loop, which is what brings SDL's key table up to date.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    const Vec2 keyAxes = KeyAxes(
        keys[SDL_SCANCODE_A] || keys[SDL_SCANCODE_LEFT], keys[SDL_SCANCODE_D] || keys[SDL_SCANCODE_RIGHT],
        keys[SDL_SCANCODE_W] || keys[SDL_SCANCODE_UP], keys[SDL_SCANCODE_S] || keys[SDL_SCANCODE_DOWN]);
    Vec2 padAxes{0.0f};
    // Each pad passes its own dead zone before the sum, so the small drift of several resting
    // sticks cannot add up to movement. A stick pushed 0.6 to the right counts as (0.6 - 0.2) /
    // 0.8 = 0.5.
    for (void* handle : gamepads_) {
        auto* pad = static_cast<SDL_GameController*>(handle);
        // SDL's stick y grows downwards.
        padAxes += ApplyDeadZone(
            Vec2{StickAxis(pad, SDL_CONTROLLER_AXIS_LEFTX), -StickAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)},
            kGamepadDeadZone);
    }
    // Holding D while a stick gives 0.5 to the right yields 1, not 1.5, so using two devices at
    // once is no faster.
    frame.move = CombineAxes(router_.Joystick().Axes(), keyAxes, padAxes);
    frame.joystick = router_.Joystick().View();
    frame.clicked = router_.TakeClick();
    frame.inBackground = inBackground_;
    frame.focusLost = focusLost_;
}

void WindowInput::Handle(const SDL_Event& event, InputFrame& frame) {
    const Int2 drawable = window_.DrawableSize();
    // Finger positions are fractions of the window, so they scale straight to pixels: 0.5 across a
    // 1080 pixel drawable is 540.
    const auto fingerPosition = [&drawable](const SDL_TouchFingerEvent& f) {
        return Vec2{f.x * static_cast<float>(drawable.x), f.y * static_cast<float>(drawable.y)};
    };
    switch (event.type) {
        case SDL_QUIT: frame.quitRequested = true; break;
        case SDL_KEYDOWN:
            // Android's back key comes as AC_BACK or as Escape, depending on SDL's version.
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK)
                frame.backPressed = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: frame.quitRequested = true; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateJoystickLayout(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The release of a held pointer may never arrive once focus is gone, so
                    // presses are dropped here instead of leaving the stick pushed.
                    router_.CancelAll();
                    focusLost_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: focusLost_ = false; break;
                // A browser tab that is switched away from, or a page behind the lock screen, is hidden.
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    router_.CancelAll();
                    inBackground_ = true;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED: inBackground_ = false; break;
                default: break;
            }
            break;
        // Shares inBackground_ with the hidden and minimized window events; the will and did
        // events set the same value, so getting both does no harm.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            router_.CancelAll();
            inBackground_ = true;
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND: inBackground_ = false; break;
        case SDL_MOUSEBUTTONDOWN:
            // Mouse events that SDL makes from touches are skipped here as well, since the finger
            // events already report them.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                router_.Press(kMousePointer, WindowToDrawable(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID)
                router_.Move(kMousePointer, WindowToDrawable(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                router_.Release(kMousePointer, WindowToDrawable(event.button.x, event.button.y));
            break;
        case SDL_FINGERDOWN: router_.Press(event.tfinger.fingerId, fingerPosition(event.tfinger)); break;
        case SDL_FINGERMOTION: router_.Move(event.tfinger.fingerId, fingerPosition(event.tfinger)); break;
        case SDL_FINGERUP: router_.Release(event.tfinger.fingerId, fingerPosition(event.tfinger)); break;
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index, whereas in the removal event it is an instance id;
            // the two are not interchangeable.
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which))
                gamepads_.push_back(pad);
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which);
            // A pad that was never opened gives null, which is not in the list because only
            // successful opens are stored, so nothing is closed.
            const auto it = std::find(gamepads_.begin(), gamepads_.end(), static_cast<void*>(pad));
            if (it != gamepads_.end()) {
                SDL_GameControllerClose(pad);
                gamepads_.erase(it);
            }
            break;
        }
        default: break;
    }
}

}  // namespace sf
