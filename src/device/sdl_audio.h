#pragma once
#include "platform/audio.h"

#include <array>
#include <filesystem>

struct Mix_Chunk;

namespace sf {

/// The speakers through SDL_mixer: every effect of `kSoundFiles` loaded from one folder, the ambient loop
/// started at once on a channel of its own. Where no audio device opens (no sound card, a test run) the game
/// goes on silent: the reason is logged once and every call does nothing.
class SdlAudio final : public Audio {
public:
    explicit SdlAudio(const std::filesystem::path& soundFolder);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    /// A device is open: what is played is heard.
    bool IsOpen() const { return open_; }

    void Play(Sound sound) override;
    void SetVolume(float volume) override;
    void SetPaused(bool paused) override;

private:
    std::array<Mix_Chunk*, kSoundFiles.size()> effects_{};
    Mix_Chunk* ambient_ = nullptr;
    bool open_ = false;
    bool paused_ = false;
};

}  // namespace sf
