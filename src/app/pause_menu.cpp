/*
 * Draws the pause menu and turns taps on it into page changes, settings changes or outcomes for
 * the caller. Layout rebuilds the draw list from the current page and keeps a copy of the campaign
 * data, and Click later judges purchases by that copy. Widgets and taps are tied together by
 * control ids: Row registers a region under an id, and Click maps the id back to a control. Click
 * changes the settings it is given, while quitting and buying are only reported.
 */
#include "app/pause_menu.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace sf {
namespace {

constexpr float kVolumeStep = 0.1f;
constexpr float kJoystickSizeStep = 0.02f;
constexpr float kLabelSize = 56.0f;  // reference pixels, at the normal text size

const Color kShade{0.0f, 0.0f, 0.0f, 0.55f};
const Color kPanel{0.13f, 0.16f, 0.22f, 0.96f};
const Color kRow{0.27f, 0.33f, 0.44f, 1.0f};
const Color kText{1.0f, 1.0f, 1.0f, 1.0f};
const Color kTextShadow{0.0f, 0.0f, 0.0f, 0.6f};
const Color kGold{1.0f, 0.80f, 0.25f, 1.0f};
const Color kDim{0.45f, 0.50f, 0.58f, 1.0f};
const Color kPath{0.85f, 0.88f, 0.95f, 0.55f};

std::string OnOff(bool on) { return on ? "On" : "Off"; }

std::string Percent(float fraction) {
    // Rounding keeps a float that lies a hair below a whole percent from being shown as one
    // percent less.
    return std::to_string(static_cast<int>(std::lround(fraction * 100.0f))) + "%";
}

// Steps on a grid of `step` so that repeated taps land on round values and stop at the ends.
float Stepped(float value, float step, int direction, float min, float max) {
    // With step 0.1, a value of 0.73 stepped up gives round(7.3 + 1) * 0.1 = 0.8, and stepped down
    // gives 0.6. At the upper end the result overshoots and the clamp brings it back: a stick size
    // of 0.2 steps to 0.22 and returns to 0.2.
    const float next = std::round(value / step + static_cast<float>(direction)) * step;
    return std::clamp(next, min, max);
}

void Step(float& volume, int direction) { volume = Stepped(volume, kVolumeStep, direction, 0.0f, 1.0f); }
std::string OfferLabel(const CampaignView::Offer& offer) {
    std::string label =
        offer.title + "  " + std::to_string(offer.bought) + "/" + std::to_string(offer.levels);
    // An offer without a price has no further level to sell and shows "top". The parentheses
    // matter, because + binds tighter than the conditional operator.
    return label + (offer.price ? "  " + std::to_string(*offer.price) + " coins" : "  top");
}

}  // namespace

// The shop and the map can be reached from the main page or from the win panel, so they return to
// the page noted in backTo_ when they were opened. The other pages have a fixed way back.
void PauseMenu::Back() {
    switch (page_) {
        case Page::Closed: page_ = Page::Main; break;
        case Page::Main: page_ = Page::Closed; break;
        case Page::Settings: page_ = Page::Main; break;
        case Page::Shop:
        case Page::Map: page_ = backTo_; break;
    }
}

PauseMenu::Outcome PauseMenu::Click(uint32_t id, GameSettings& settings) {
    if (id < kFirstId) return Outcome::None;
    // Compared with the settings at the end, so a tap that changes nothing, such as volume down at
    // 0, reports None. Page changes report None too.
    const GameSettings before = settings;
    // For an id below BuyFirst this unsigned subtraction wraps to a huge number, so the condition
    // below also tests the id itself.
    const uint32_t offer = id - IdOf(Control::BuyFirst);
    if (id >= IdOf(Control::BuyFirst) && offer < campaign_.offers.size()) {
        const std::optional<int> price = campaign_.offers[offer].price;
        // Dimmed offers still have a hit region, so a tap on one arrives here and must be refused.
        // Nothing is deducted in this class; the caller learns the offer's index from
        // BoughtOffer().
        if (!price || campaign_.coins < *price) return Outcome::None;
        boughtOffer_ = static_cast<int>(offer);
        return Outcome::Buy;
    }
    switch (static_cast<Control>(id - kFirstId)) {
        case Control::Blocker: break;
        case Control::PauseButton: page_ = Page::Main; break;
        case Control::Resume: page_ = Page::Closed; break;
        case Control::OpenSettings: page_ = Page::Settings; break;
        case Control::Quit: return Outcome::Quit;
        case Control::Sound: settings.sound = !settings.sound; break;
        case Control::VolumeDown: Step(settings.volume, -1); break;
        case Control::VolumeUp: Step(settings.volume, 1); break;
        case Control::Haptics: settings.haptics = !settings.haptics; break;
        case Control::CameraShake: settings.cameraShake = !settings.cameraShake; break;
        // Any rate other than 60 becomes 60, so a setting outside the two choices returns to them
        // with one tap.
        case Control::FrameRate: settings.frameRate = settings.frameRate == 60 ? 30 : 60; break;
        case Control::Joystick:
            settings.joystick =
                settings.joystick == JoystickMode::Floating ? JoystickMode::Fixed : JoystickMode::Floating;
            break;
        case Control::JoystickSmaller:
            settings.joystickSize = Stepped(settings.joystickSize, kJoystickSizeStep, -1, 0.08f, 0.2f);
            break;
        case Control::JoystickLarger:
            settings.joystickSize = Stepped(settings.joystickSize, kJoystickSizeStep, 1, 0.08f, 0.2f);
            break;
        case Control::Back: Back(); break;
        case Control::MusicDown: Step(settings.musicVolume, -1); break;
        case Control::MusicUp: Step(settings.musicVolume, 1); break;
        case Control::EffectsDown: Step(settings.effectsVolume, -1); break;
        case Control::EffectsUp: Step(settings.effectsVolume, 1); break;
        case Control::OpenShop:
        case Control::OpenMap:
            // This must be read before page_ is overwritten on the next line. Opened from the win
            // panel the page is Closed, so Back returns to the game; opened from the menu, Back
            // leads to the main page.
            backTo_ = page_ == Page::Closed ? Page::Closed : Page::Main;
            page_ = static_cast<Control>(id - kFirstId) == Control::OpenShop ? Page::Shop : Page::Map;
            break;
        case Control::TextSize:
            settings.textSize = settings.textSize == TextSize::Large ? TextSize::Normal : TextSize::Large;
            break;
        case Control::ColourSafe: settings.colourSafe = !settings.colourSafe; break;
        // Reached only when the first offer's id arrives while the last drawn campaign had no
        // offers. Higher ids without an offer match no case and also do nothing.
        case Control::BuyFirst: break;
    }
    return settings == before ? Outcome::None : Outcome::SettingsChanged;
}

// The panel, the label and the hit region share one rectangle. `dim` changes only the colour, so
// refusing the tap is left to Click.
void PauseMenu::Row(Rect rect, float scale, std::string_view label, Control control, bool dim, float fontPx) {
    if (fontPx <= 0.0f) fontPx = kLabelSize * scale;
    ui_.Panel(rect, dim ? kDim : kRow, 18.0f * scale);
    // A label too long for its row (large text, a long offer) is drawn narrower rather than spill out.
    ui_.Text({(rect.min.x + rect.max.x) * 0.5f, (rect.min.y + rect.max.y - fontPx) * 0.5f}, label, fontPx,
             kText, TextAlign::Center, kTextShadow, rect.max.x - rect.min.x - 24.0f * scale);
    ui_.Button(rect, IdOf(control));
}

void PauseMenu::Stepper(Rect rect, float scale, std::string_view label, Control down, Control up,
                        float fontPx) {
    // The two buttons are squares as high as the row. In a row 800 wide and 100 high at scale 1,
    // the label runs from 116 to 684. It is registered as Blocker, so tapping it does nothing.
    const float side = rect.max.y - rect.min.y;
    Row({{rect.min.x + side + 16.0f * scale, rect.min.y}, {rect.max.x - side - 16.0f * scale, rect.max.y}},
        scale, label, Control::Blocker, false, fontPx);
    Row({rect.min, {rect.min.x + side, rect.max.y}}, scale, "-", down, false, fontPx);
    Row({{rect.max.x - side, rect.min.y}, rect.max}, scale, "+", up, false, fontPx);
}

void PauseMenu::WinPanelButtons(const Rect& safe, float scale) {
    const float height = 130.0f * scale;
    const float margin = 48.0f * scale;
    const float gap = 36.0f * scale;
    // On a safe area 1080 wide at scale 1 each button could take (1080 - 96 - 36) / 2 = 474 and is
    // held to 400. At 720 wide it shrinks to 294, so the pair and its gap still fit between the
    // margins.
    const float width = std::min(400.0f * scale, (safe.max.x - safe.min.x - 2.0f * margin - gap) * 0.5f);
    const float centre = (safe.min.x + safe.max.x) * 0.5f;
    const float bottom = safe.max.y - margin;
    Row({{centre - gap * 0.5f - width, bottom - height}, {centre - gap * 0.5f, bottom}}, scale, "Shop",
        Control::OpenShop);
    Row({{centre + gap * 0.5f, bottom - height}, {centre + gap * 0.5f + width, bottom}}, scale, "Map",
        Control::OpenMap);
}

void PauseMenu::Stars(Vec2 centre, float scale, int stars) {
    const float radius = 13.0f * scale;
    for (int i = 0; i < 3; ++i) {
        // Offsets of -1, 0 and 1 centre the row of three. Centres lie 2.6 radii apart, which
        // leaves 0.6 of a radius between neighbours.
        const Vec2 at = centre + Vec2{static_cast<float>(i - 1) * radius * 2.6f, 0.0f};
        ui_.Circle(at, radius, i < stars ? kGold : kDim);
    }
}

// The levels as a winding path from the bottom up: won levels with their best stars, the current one ringed,
// the coming ones dimmed. It chooses nothing: play goes on from the saved level.
void PauseMenu::DrawMap(Rect area, float scale, const CampaignView& campaign) {
    const std::size_t count = campaign.map.size();
    if (count == 0) return;
    const float radius = 46.0f * scale;
    // The radius is taken off at both ends so that the first and last circles stay inside the
    // area. The divisor is at least 1, which covers a map with a single level.
    const float stepY =
        (area.max.y - area.min.y - 2.0f * radius) / static_cast<float>(std::max<std::size_t>(count - 1, 1));
    const float left = area.min.x + radius * 1.6f;
    const float right = area.max.x - radius * 1.6f;
    std::vector<Vec2> spots;
    for (std::size_t i = 0; i < count; ++i) {
        const float phase = static_cast<float>(i % 4);
        // Phases 0, 1, 2, 3 become 0, 1, 2, 1, so the path goes left, middle, right, middle and
        // then repeats.
        const float x = left + (right - left) * (phase < 2.0f ? phase : 4.0f - phase) * 0.5f;
        spots.push_back({x, area.max.y - radius - stepY * static_cast<float>(i)});
    }
    // The dots go in before the level circles so that the circles are drawn over the path. Writing
    // i + 1 < count avoids subtracting from an unsigned count.
    for (std::size_t i = 0; i + 1 < count; ++i)
        for (int dot = 1; dot < 6; ++dot)
            ui_.Circle(spots[i] + (spots[i + 1] - spots[i]) * (static_cast<float>(dot) / 6.0f), 5.0f * scale,
                       kPath);
    for (std::size_t i = 0; i < count; ++i) {
        const CampaignView::MapLevel& level = campaign.map[i];
        const bool current = level.number == campaign.currentLevel;
        const bool locked = level.number > campaign.currentLevel;
        if (current) ui_.Circle(spots[i], radius + 12.0f * scale, kGold, 8.0f * scale);
        ui_.Circle(spots[i], radius, locked ? kDim : kRow);
        ui_.Text({spots[i].x, spots[i].y - 30.0f * scale}, std::to_string(level.number), 54.0f * scale,
                 locked ? Color{0.8f, 0.8f, 0.8f, 1.0f} : kText, TextAlign::Center, kTextShadow);
        if (!locked) Stars(spots[i] + Vec2{0.0f, radius + 20.0f * scale}, scale, level.stars);
    }
}

UiDrawList& PauseMenu::Layout(const ScreenArea& screen, const GameSettings& settings,
                              const CampaignView& campaign) {
    // The returned reference is to this same list, so its contents last only until the next
    // Layout.
    ui_.Clear();
    campaign_ = campaign;
    const float scale = screen.Scale();
    const Rect safe = screen.safe;
    if (page_ == Page::Closed) {
        if (campaign.available && campaign.levelWon) WinPanelButtons(safe, scale);
        const float side = 130.0f * scale;
        const float margin = 36.0f * scale;
        const Rect button{{safe.max.x - margin - side, safe.min.y + margin},
                          {safe.max.x - margin, safe.min.y + margin + side}};
        ui_.Panel(button, Color{0.0f, 0.0f, 0.0f, 0.35f}, 24.0f * scale);
        // The two bars of the pause sign.
        const Vec2 centre = (button.min + button.max) * 0.5f;
        // Half the size of a bar: at scale 1 each is 28 wide and 64 high, with 16 between them.
        const Vec2 bar{14.0f * scale, 32.0f * scale};
        for (const float dx : {-22.0f * scale, 22.0f * scale})
            ui_.Panel({centre + Vec2{dx, 0.0f} - bar, centre + Vec2{dx, 0.0f} + bar}, kText, 4.0f * scale);
        ui_.Button(button, IdOf(Control::PauseButton));
        if (campaign.available)
            ui_.Text({button.max.x, button.max.y + 12.0f * scale}, std::to_string(campaign.coins) + " coins",
                     44.0f * scale, kGold, TextAlign::Right, kTextShadow);
        return ui_;
    }

    const Rect whole{{0.0f, 0.0f}, screen.size};
    ui_.Panel(whole, kShade);
    ui_.Button(whole, IdOf(Control::Blocker));

    struct Line {
        std::string label;
        Control control;
        std::optional<Control> up{};  // a stepper's "+" (its "-" is `control`)
        bool dim = false;             // shown, but a tap does nothing yet (an offer the coins do not reach)
    };
    std::vector<Line> lines;
    std::string title;
    float mapHeight = 0.0f;
    if (page_ == Page::Main) {
        title = "Paused";
        lines = {{"Resume", Control::Resume}};
        if (campaign.available)
            lines.insert(lines.end(), {{"Shop", Control::OpenShop}, {"Map", Control::OpenMap}});
        lines.insert(lines.end(), {{"Settings", Control::OpenSettings}, {"Quit", Control::Quit}});
    } else if (page_ == Page::Shop) {
        title = "Shop: " + std::to_string(campaign.coins) + " coins";
        // The id is BuyFirst plus the offer's index, which Click subtracts again, so rows must
        // keep the order of the offers. The dim condition matches the one under which Click
        // refuses to sell.
        for (std::size_t i = 0; i < campaign.offers.size() && i < kMaxOffers; ++i)
            lines.push_back({OfferLabel(campaign.offers[i]),
                             static_cast<Control>(static_cast<uint32_t>(Control::BuyFirst) + i), std::nullopt,
                             !campaign.offers[i].price || campaign.coins < *campaign.offers[i].price});
        lines.push_back({"Back", Control::Back});
    } else if (page_ == Page::Map) {
        title = "Level " + std::to_string(campaign.currentLevel);
        lines = {{"Back", Control::Back}};
        mapHeight = std::min(1000.0f * scale, (safe.max.y - safe.min.y) * 0.62f);
    } else {
        title = "Settings";
        lines = {
            {"Sound: " + OnOff(settings.sound), Control::Sound},
            {"Volume " + Percent(settings.volume), Control::VolumeDown, Control::VolumeUp},
            {"Music " + Percent(settings.musicVolume), Control::MusicDown, Control::MusicUp},
            {"Effects " + Percent(settings.effectsVolume), Control::EffectsDown, Control::EffectsUp},
            {"Haptics: " + OnOff(settings.haptics), Control::Haptics},
            {"Camera shake: " + OnOff(settings.cameraShake), Control::CameraShake},
            {"Frame rate: " + std::to_string(settings.frameRate), Control::FrameRate},
            {std::string("Joystick: ") + (settings.joystick == JoystickMode::Fixed ? "Fixed" : "Floating"),
             Control::Joystick},
            {"Stick size " + Percent(settings.joystickSize), Control::JoystickSmaller,
             Control::JoystickLarger},
            {std::string("Text size: ") + (settings.textSize == TextSize::Large ? "Large" : "Normal"),
             Control::TextSize},
            {"Colour-safe: " + OnOff(settings.colourSafe), Control::ColourSafe},
            {"Back", Control::Back}};
    }

    const float padding = 48.0f * scale;
    const float titleHeight = 150.0f * scale;
    const Vec2 safeSize = safe.max - safe.min;
    // A long page (the settings on a 9:16 screen) closes its gaps first, then its rows, to stay on the
    // screen.
    const auto rows = static_cast<float>(lines.size());
    const float room = safeSize.y - titleHeight - mapHeight - 2.0f * padding;
    float rowHeight = 130.0f * scale;
    // The twelve settings rows on a safe height of 1920 at scale 1 leave room 1920 - 150 - 96 =
    // 1674, so the gap is (1674 - 1560) / 11, about 10.4, and rows stay at 130. A single row has
    // no gap, which also avoids dividing by zero.
    const float gap = rows > 1.0f
                          ? std::clamp((room - rows * rowHeight) / (rows - 1.0f), 8.0f * scale, 28.0f * scale)
                          : 0.0f;
    // At a safe height of 1700 the room is 1454, the gap stops at 8 and rows shrink to (1454 - 88)
    // / 12, about 114. Below 96 they shrink no further.
    rowHeight = std::clamp((room - (rows - 1.0f) * gap) / rows, 96.0f * scale, rowHeight);
    // The cap keeps large text inside shrunken rows: a row of 96 allows at most 52.8.
    const float fontPx = std::min(kLabelSize * TextScaleOf(settings.textSize) * scale, rowHeight * 0.55f);
    const float width = std::min(900.0f * scale, safeSize.x - 2.0f * padding);
    // Gaps lie only between rows, so the one counted after the last row is taken off again.
    const float height = titleHeight + mapHeight + rows * (rowHeight + gap) - gap + 2.0f * padding;
    const Vec2 topLeft = safe.min + (safeSize - Vec2{width, height}) * 0.5f;
    ui_.Panel({topLeft, topLeft + Vec2{width, height}}, kPanel, 36.0f * scale);
    ui_.Text({topLeft.x + width * 0.5f, topLeft.y + padding}, title, 80.0f * scale, kText, TextAlign::Center,
             kTextShadow);

    float y = topLeft.y + padding + titleHeight;
    if (mapHeight > 0.0f) {
        DrawMap({{topLeft.x + padding, y}, {topLeft.x + width - padding, y + mapHeight - 3.0f * gap}}, scale,
                campaign);
        y += mapHeight;
    }
    for (const Line& line : lines) {
        const Rect rect{{topLeft.x + padding, y}, {topLeft.x + width - padding, y + rowHeight}};
        if (line.up)
            Stepper(rect, scale, line.label, line.control, *line.up, fontPx);
        else
            Row(rect, scale, line.label, line.control, line.dim, fontPx);
        y += rowHeight + gap;
    }
    return ui_;
}

}  // namespace sf
