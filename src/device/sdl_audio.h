#pragma once
#include "platform/audio.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <random>
#include <span>
#include <vector>

struct Mix_Chunk;

namespace sf {

/// The speakers through SDL_mixer: every effect of `kSoundFiles` with its variations loaded from one folder
/// and copied at a few pitches, the ambient bed and the music started at once on channels of their own, at
/// `volumes` from their first block (the player who turned the music off never hears it start).
/// Where no audio device opens (no sound card, a test run) the game goes on silent: the reason is logged once
/// and every call does nothing.
class SdlAudio final : public Audio {
public:
    SdlAudio(const std::filesystem::path& soundFolder, const std::filesystem::path& musicFolder,
             const Volumes& volumes = {});
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    /// A device is open: what is played is heard.
    bool IsOpen() const { return open_; }

    void Play(Sound sound, SoundPlace place) override;
    void PlaySting(Sting sting) override;
    void SetVolumes(const Volumes& volumes) override;
    void SetMusicMix(float theme, float battle) override;
    void SetPaused(bool paused) override;

    /// At most this many copies of one effect sound at once.
    static constexpr int kMaxCopies = 3;

private:
    // The battle layer is mixed into the theme's channel as the mixer reads it, so the two never drift.
    struct MusicLayers {
        std::span<const int16_t> battle;
        std::size_t at = 0;  // next sample of `battle`
        std::atomic<float> themeGain{1.0f};
        std::atomic<float> battleGain{0.0f};
        float themeNow = 1.0f;  // the gains reached by the last block, ramped to the targets across the next
        float battleNow = 0.0f;
    };
    static void MixLayers(int channel, void* stream, int bytes, void* layers);

    void LoadEffects(const std::filesystem::path& folder);
    void StartLoops(const std::filesystem::path& soundFolder, const std::filesystem::path& musicFolder);
    int CopiesPlaying(Sound sound) const;
    void ApplyVolumes();

    std::array<std::vector<Mix_Chunk*>, kSoundFiles.size()> takes_;  // every variation at every pitch
    std::vector<std::vector<int16_t>> pitched_;  // the samples of the pitched copies, owned here
    std::array<Mix_Chunk*, kStingFiles.size()> stings_{};
    Mix_Chunk* ambient_ = nullptr;
    Mix_Chunk* theme_ = nullptr;
    Mix_Chunk* battle_ = nullptr;
    MusicLayers layers_;
    std::vector<int> soundOnChannel_;  // the effect each channel last started, -1 for none
    std::minstd_rand random_{0x5eed};
    Volumes volumes_;
    bool open_ = false;
    bool paused_ = false;
};

}  // namespace sf
