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

const Color kShade{0.0f, 0.0f, 0.0f, 0.55f};
const Color kPanel{0.13f, 0.16f, 0.22f, 0.96f};
const Color kRow{0.27f, 0.33f, 0.44f, 1.0f};
const Color kText{1.0f, 1.0f, 1.0f, 1.0f};
const Color kTextShadow{0.0f, 0.0f, 0.0f, 0.6f};

std::string OnOff(bool on) { return on ? "On" : "Off"; }

std::string Percent(float fraction) {
    return std::to_string(static_cast<int>(std::lround(fraction * 100.0f))) + "%";
}

// Steps on a grid of `step` so that repeated taps land on round values and stop at the ends.
float Stepped(float value, float step, int direction, float min, float max) {
    const float next = std::round(value / step + static_cast<float>(direction)) * step;
    return std::clamp(next, min, max);
}

void Step(float& volume, int direction) { volume = Stepped(volume, kVolumeStep, direction, 0.0f, 1.0f); }

}  // namespace

void PauseMenu::Back() {
    switch (page_) {
        case Page::Closed: page_ = Page::Main; break;
        case Page::Main: page_ = Page::Closed; break;
        case Page::Settings: page_ = Page::Main; break;
    }
}

PauseMenu::Outcome PauseMenu::Click(uint32_t id, GameSettings& settings) {
    if (id < kFirstId) return Outcome::None;
    const GameSettings before = settings;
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
    }
    return settings == before ? Outcome::None : Outcome::SettingsChanged;
}

void PauseMenu::Row(Rect rect, float scale, std::string_view label, Control control) {
    ui_.Panel(rect, kRow, 18.0f * scale);
    ui_.Text({(rect.min.x + rect.max.x) * 0.5f, (rect.min.y + rect.max.y) * 0.5f - 28.0f * scale}, label,
             56.0f * scale, kText, TextAlign::Center, kTextShadow);
    ui_.Button(rect, IdOf(control));
}

void PauseMenu::Stepper(Rect rect, float scale, std::string_view label, Control down, Control up) {
    const float side = rect.max.y - rect.min.y;
    Row({{rect.min.x + side + 16.0f * scale, rect.min.y}, {rect.max.x - side - 16.0f * scale, rect.max.y}},
        scale, label, Control::Blocker);
    Row({rect.min, {rect.min.x + side, rect.max.y}}, scale, "-", down);
    Row({{rect.max.x - side, rect.min.y}, rect.max}, scale, "+", up);
}

UiDrawList& PauseMenu::Layout(const ScreenArea& screen, const GameSettings& settings) {
    ui_.Clear();
    const float scale = screen.Scale();
    const Rect safe = screen.safe;
    if (page_ == Page::Closed) {
        const float side = 130.0f * scale;
        const float margin = 36.0f * scale;
        const Rect button{{safe.max.x - margin - side, safe.min.y + margin},
                          {safe.max.x - margin, safe.min.y + margin + side}};
        ui_.Panel(button, Color{0.0f, 0.0f, 0.0f, 0.35f}, 24.0f * scale);
        // The two bars of the pause sign.
        const Vec2 centre = (button.min + button.max) * 0.5f;
        const Vec2 bar{14.0f * scale, 32.0f * scale};
        for (const float dx : {-22.0f * scale, 22.0f * scale})
            ui_.Panel({centre + Vec2{dx, 0.0f} - bar, centre + Vec2{dx, 0.0f} + bar}, kText, 4.0f * scale);
        ui_.Button(button, IdOf(Control::PauseButton));
        return ui_;
    }

    const Rect whole{{0.0f, 0.0f}, screen.size};
    ui_.Panel(whole, kShade);
    ui_.Button(whole, IdOf(Control::Blocker));

    struct Line {
        std::string label;
        Control control;
        std::optional<Control> up{};  // a stepper's "+" (its "-" is `control`)
    };
    std::vector<Line> lines;
    std::string title;
    if (page_ == Page::Main) {
        title = "Paused";
        lines = {{"Resume", Control::Resume}, {"Settings", Control::OpenSettings}, {"Quit", Control::Quit}};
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
            {"Back", Control::Back}};
    }

    const float rowHeight = 130.0f * scale;
    const float gap = 28.0f * scale;
    const float padding = 48.0f * scale;
    const float titleHeight = 150.0f * scale;
    const Vec2 safeSize = safe.max - safe.min;
    const float width = std::min(900.0f * scale, safeSize.x - 2.0f * padding);
    const float height =
        titleHeight + static_cast<float>(lines.size()) * (rowHeight + gap) - gap + 2.0f * padding;
    const Vec2 topLeft = safe.min + (safeSize - Vec2{width, height}) * 0.5f;
    ui_.Panel({topLeft, topLeft + Vec2{width, height}}, kPanel, 36.0f * scale);
    ui_.Text({topLeft.x + width * 0.5f, topLeft.y + padding}, title, 80.0f * scale, kText, TextAlign::Center,
             kTextShadow);

    float y = topLeft.y + padding + titleHeight;
    for (const Line& line : lines) {
        const Rect rect{{topLeft.x + padding, y}, {topLeft.x + width - padding, y + rowHeight}};
        if (line.up)
            Stepper(rect, scale, line.label, line.control, *line.up);
        else
            Row(rect, scale, line.label, line.control);
        y += rowHeight + gap;
    }
    return ui_;
}

}  // namespace sf
