#pragma once
#include "app/campaign_view.h"
#include "app/game_settings.h"
#include "platform/math.h"
#include "platform/ui.h"

#include <cstdint>

namespace sf {

/// The pause button in the screen's top-right corner and the menu it opens (resume, shop, level map,
/// settings, quit), with its pages; while the win panel stands, buttons under it open the shop and the map.
/// Laid out anew for the screen each frame, in its safe area, scaled from a 1080 x 1920 portrait screen. Its
/// hit regions use ids from kFirstId up, apart from the scene's buttons; while the menu is open one of them
/// covers the whole screen, so no tap reaches the scene or the joystick.
class PauseMenu {
public:
    enum class Page { Closed, Main, Settings, Shop, Map };
    enum class Outcome { None, Quit, SettingsChanged, Buy };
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
        OpenShop,
        OpenMap,
        TextSize,
        ColourSafe,
        BuyFirst,  // the shop's offers follow, one id each
    };
    static constexpr int kMaxOffers = 8;
    static constexpr uint32_t kFirstId = 0x8000'0000u;
    static constexpr uint32_t IdOf(Control control) { return kFirstId + static_cast<uint32_t>(control); }

    /// Escape or the back key: opens the menu, goes back from the settings, closes the menu.
    void Back();
    void Open(Page page) { page_ = page; }
    /// Acts on a clicked hit region id (ids that are not the menu's are ignored); may change `settings`.
    /// A tap on an offer the player can afford is Outcome::Buy, naming it in BoughtOffer().
    Outcome Click(uint32_t id, GameSettings& settings);
    int BoughtOffer() const { return boughtOffer_; }
    bool IsOpen() const { return page_ != Page::Closed; }
    Page CurrentPage() const { return page_; }

    /// The widgets and hit regions for `screen`; the shade and the tap blocker cover all of it.
    UiDrawList& Layout(const ScreenArea& screen, const GameSettings& settings,
                       const CampaignView& campaign = {});

private:
    /// `fontPx`: the label's size, 0 for the menu's own.
    void Row(Rect rect, float scale, std::string_view label, Control control, bool dim = false,
             float fontPx = 0.0f);
    void Stepper(Rect rect, float scale, std::string_view label, Control down, Control up, float fontPx);
    void WinPanelButtons(const Rect& safe, float scale);
    void DrawMap(Rect area, float scale, const CampaignView& campaign);
    void Stars(Vec2 centre, float scale, int stars);

    Page page_ = Page::Closed;
    Page backTo_ = Page::Main;  // where Back leads from the shop or the map
    CampaignView campaign_;     // as last drawn: the offers a tap can buy
    int boughtOffer_ = -1;
    UiDrawList ui_;
};

}  // namespace sf
