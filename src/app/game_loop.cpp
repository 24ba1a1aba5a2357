#include "app/game_loop.h"

#include "app/campaign_view.h"
#include "app/frame_stats_overlay.h"
#include "app/save_notice.h"
#include "core/progression.h"
#include "engine/world.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/haptics.h"
#include "platform/joystick.h"
#include "render/camera_system.h"
#include "render/render_system.h"

#include <algorithm>

namespace sf {

GameLoop::GameLoop(World& world, CameraSystem& cameras, RenderSystem* window, SettingsStore& store,
                   Haptics& deviceHaptics, Audio* audio)
    : world_(world),
      cameras_(cameras),
      window_(window),
      store_(store),
      deviceHaptics_(deviceHaptics),
      audio_(audio),
      settings_(LoadGameSettings(store)) {
    // Built before Apply, which routes haptics through the cues when there are any.
    if (audio_) cues_.emplace(world_, *audio_);
    Apply();
}

GameLoop::~GameLoop() {
    if (window_) window_->SetOverlay(nullptr);
    // The cues' haptics end with the loop; game code reached after it (teardown hooks) finds the device.
    if (cues_) world_.services().SetHaptics(settings_.haptics ? &deviceHaptics_ : nullptr);
}

void GameLoop::Apply() {
    // Off, game code finds the services' stand-in, which does nothing (or the cues' listener, which hands
    // nothing on).
    Haptics* device = settings_.haptics ? &deviceHaptics_ : nullptr;
    world_.services().SetHaptics(cues_ ? &cues_->HapticsOver(device) : device);
    if (audio_) audio_->SetVolumes(AudioVolumes(settings_));
    cameras_.SetShakeEnabled(settings_.cameraShake);
    world_.display().SetTextScale(TextScaleOf(settings_.textSize));
    world_.display().colourSafe = settings_.colourSafe;
    if (window_)
        window_->InputDevice().SetJoystickLayout(settings_.joystick == JoystickMode::Floating,
                                                 settings_.joystickSize);
}

void GameLoop::ChangeSettings(const GameSettings& settings) {
    // While haptics were off the game's own start-up call never reached the device.
    if (settings.haptics && !settings_.haptics) deviceHaptics_.Initialize();
    // Must follow the haptics check, which compares the new settings with the old ones.
    settings_ = settings;
    SaveGameSettings(settings_, store_);
    Apply();
}

int GameLoop::FrameCap() const {
    // A target of 60 with a setting of 30 gives 30. The floor of 1 lets the caller divide by the
    // result.
    return std::max(1, std::min(Display::TargetFrameRate(), settings_.frameRate));
}

std::optional<InputFrame> GameLoop::Poll() {
    if (!window_) return InputFrame{};
    InputFrame input = window_->PollInput();
    if (input.quitRequested) return std::nullopt;
    if (input.backPressed) menu_.Back();
    GameSettings changed = settings_;
    switch (menu_.Click(input.clicked, changed)) {
        case PauseMenu::Outcome::Quit: return std::nullopt;
        case PauseMenu::Outcome::SettingsChanged: ChangeSettings(changed); break;
        case PauseMenu::Outcome::Buy: Buy(menu_.BoughtOffer()); break;
        case PauseMenu::Outcome::None: break;
    }
    UpdatePause(input);
    return input;
}

void GameLoop::Buy(int offer) {
    Progression* progression = FindProgression(world_);
    if (progression == nullptr || offer < 0 ||
        static_cast<std::size_t>(offer) >= progression->Upgrades().size())
        return;
    progression->Buy(progression->Upgrades()[static_cast<std::size_t>(offer)].Kind);
}

void GameLoop::UpdatePause(const InputFrame& input) {
    // Noted before the early return: going to the background with the menu open leaves `paused`
    // unchanged but must still stop the redraws.
    inBackground_ = input.inBackground;
    const bool paused = menu_.IsOpen() || input.inBackground || input.focusLost;
    if (paused == paused_) return;
    paused_ = paused;
    world_.SetPaused(paused_);
    if (audio_) audio_->SetPaused(paused_);
}

void GameLoop::Advance(const InputFrame& input, float deltaSeconds) {
    if (window_) {
        const ScreenArea screen = window_->Screen();
        // The rig frames, and the animators leave out, what this screen shows, also after a resize.
        if (screen.size.y > 0.0f) cameras_.SetViewAspect(screen.size.x / screen.size.y);
        UiDrawList& overlay = menu_.Layout(screen, settings_, ReadCampaign(world_, menu_.IsOpen()));
        if (saveNotice_) DrawSaveNotice(overlay, screen);
        if (statsOverlay_) statsOverlay_->Draw(overlay, screen.size);
        window_->SetOverlay(&overlay);
    }
    if (!paused_) {
        Input::SetCurrent(input);
        world_.RunFrame(deltaSeconds);
        return;
    }
    // Paused: the frame's input holds no movement, and no stick is drawn under the menu.
    InputFrame still = input;
    still.move = Vec2{0.0f};
    still.joystick = {};
    Input::SetCurrent(still);
    if (window_ && !inBackground_) window_->Render();
}

}  // namespace sf
