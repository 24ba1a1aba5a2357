#pragma once
#include "app/game_settings.h"
#include "platform/math.h"
#include "platform/ui.h"

#include <cstdint>

namespace sf {

/// The pause button in the screen's top-right corner and the menu it opens (resume, settings, quit), with
/// the settings page. Laid out anew for the screen each frame, in its safe area, scaled from a 1080 x 1920
/// portrait screen. Its hit regions use ids from kFirstId up, apart from the scene's buttons; while the menu
/// is open one of them covers the whole screen, so no tap reaches the scene or the joystick.
class PauseMenu {
public:
    enum class Page { Closed, Main, Settings };
    enum class Outcome { None, Quit, SettingsChanged };
    enum class Control : uint32_t {
        Blocker,
        PauseButton,
        Resume,
        OpenSettings,
        Quit,
        Sound,
        VolumeDown,
        VolumeUp,
        Haptics,
        CameraShake,
        FrameRate,
        Joystick,
        JoystickSmaller,
        JoystickLarger,
        Back,
        MusicDown,
        MusicUp,
        EffectsDown,
        EffectsUp,
    };
    static constexpr uint32_t kFirstId = 0x8000'0000u;
    static constexpr uint32_t IdOf(Control control) { return kFirstId + static_cast<uint32_t>(control); }

    /// Escape or the back key: opens the menu, goes back from the settings, closes the menu.
    void Back();
    void Open(Page page) { page_ = page; }
    /// Acts on a clicked hit region id (ids that are not the menu's are ignored); may change `settings`.
    Outcome Click(uint32_t id, GameSettings& settings);
    bool IsOpen() const { return page_ != Page::Closed; }
    Page CurrentPage() const { return page_; }

    /// The widgets and hit regions for `screen`; the shade and the tap blocker cover all of it.
    UiDrawList& Layout(const ScreenArea& screen, const GameSettings& settings);

private:
    void Row(Rect rect, float scale, std::string_view label, Control control);
    void Stepper(Rect rect, float scale, std::string_view label, Control down, Control up);

    Page page_ = Page::Closed;
    UiDrawList ui_;
};

}  // namespace sf
