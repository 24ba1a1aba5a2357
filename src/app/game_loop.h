#pragma once
#include "app/game_settings.h"
#include "app/pause_menu.h"
#include "app/sound_cues.h"
#include "platform/input.h"

#include <optional>

namespace sf {

class Audio;
class CameraSystem;
class FrameStatsOverlay;
class Haptics;
class RenderSystem;
class SettingsStore;
class World;

/// The frames of a running game around the world's own loop: reads the window, opens the pause menu (its
/// button, Escape or the back key), pauses while the menu is open, the app is in the background or the
/// window has lost focus, and applies the player's settings.
///
/// Pausing raises every component's pause-change hook once with true and stops the world: no frame runs,
/// so the simulation and the game clock stand still, and the window only redraws what stands (nothing at
/// all in the background). Resuming raises the hooks once with false.
class GameLoop {
public:
    /// `window` is null for a headless run, `audio` for a run without sound (then no cue is listened for).
    /// The settings are read from `store` and applied at once; `deviceHaptics` is what game code reaches
    /// while the haptics setting is on. With `audio` the loop must end before the world resets.
    GameLoop(World& world, CameraSystem& cameras, RenderSystem* window, SettingsStore& store,
             Haptics& deviceHaptics, Audio* audio = nullptr);
    ~GameLoop();
    GameLoop(const GameLoop&) = delete;
    GameLoop& operator=(const GameLoop&) = delete;

    /// Reads the window's events and acts on the menu's taps and the pause; nullopt once the player quit
    /// (closed the window or chose Quit).
    std::optional<InputFrame> Poll();
    /// One frame with `input` as the frame's input, or, while paused, a redraw.
    void Advance(const InputFrame& input, float deltaSeconds);

    /// The frame rate the loop should hold: the game's target, at most the player's setting.
    int FrameCap() const;
    bool Paused() const { return paused_; }
    const GameSettings& Settings() const { return settings_; }
    /// Applies `settings` and keeps them in the store.
    void ChangeSettings(const GameSettings& settings);
    PauseMenu& Menu() { return menu_; }
    /// Shows or hides the small "progress not saved" notice over the level.
    void ShowSaveNotice(bool shown) { saveNotice_ = shown; }
    /// Draws the frame stats over the level from the next frame on; null for none. Not owned.
    void ShowFrameStats(FrameStatsOverlay* stats) { statsOverlay_ = stats; }

private:
    void Apply();
    void UpdatePause(const InputFrame& input);
    /// Buys the shop's `offer` (its index in the content's upgrades) when the coins suffice.
    void Buy(int offer);

    World& world_;
    CameraSystem& cameras_;
    RenderSystem* window_;
    SettingsStore& store_;
    Haptics& deviceHaptics_;
    Audio* audio_;
    std::optional<SoundCues> cues_;
    GameSettings settings_;
    PauseMenu menu_;
    bool paused_ = false;
    bool inBackground_ = false;
    bool saveNotice_ = false;
    FrameStatsOverlay* statsOverlay_ = nullptr;
};

}  // namespace sf
