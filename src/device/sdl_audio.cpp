#include "device/sdl_audio.h"

#include "platform/input_file.h"
#include "platform/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace sf {
namespace {
// 512 frames at 44.1 kHz is 11.6 ms: an effect started in a frame is mixed before the next frame ends.
constexpr int kRate = 44100;
constexpr int kBlockFrames = 512;
constexpr int kChannels = 16;
constexpr int kAmbientChannel = 0;
// The loop is a bed under the effects, a fraction of their loudness.
constexpr int kAmbientVolume = MIX_MAX_VOLUME / 3;

Mix_Chunk* LoadSound(const std::filesystem::path& folder, std::string_view stem) {
    const std::filesystem::path file = folder / (std::string(stem) + ".wav");
    std::string why;
    const std::optional<std::string> bytes = ReadInputFile(file, why);
    if (!bytes) {
        Log(LogLevel::Error, "sound %s does not load: it %s", file.string().c_str(), why.c_str());
        return nullptr;
    }
    // The chunk is decoded into its own memory, so the bytes may go once it is made.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
    if (chunk == nullptr)
        Log(LogLevel::Error, "sound %s does not load: %s", file.string().c_str(), Mix_GetError());
    return chunk;
}
}  // namespace

SdlAudio::SdlAudio(const std::filesystem::path& soundFolder) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log(LogLevel::Warning, "no sound: %s", SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kBlockFrames) != 0) {
        Log(LogLevel::Warning, "no sound: %s", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kAmbientChannel + 1);
    for (std::size_t i = 0; i < kSoundFiles.size(); ++i)
        effects_[i] = LoadSound(soundFolder, kSoundFiles[i].second);
    ambient_ = LoadSound(soundFolder, kAmbientFile);
    if (ambient_ != nullptr) {
        Mix_Volume(kAmbientChannel, kAmbientVolume);
        Mix_PlayChannel(kAmbientChannel, ambient_, -1);
    }
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (Mix_Chunk* chunk : effects_)
        if (chunk != nullptr) Mix_FreeChunk(chunk);
    if (ambient_ != nullptr) Mix_FreeChunk(ambient_);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Play(Sound sound) {
    if (!open_ || paused_) return;
    Mix_Chunk* chunk = effects_[static_cast<std::size_t>(sound)];
    if (chunk != nullptr) Mix_PlayChannel(-1, chunk, 0);
}

void SdlAudio::SetVolume(float volume) {
    if (open_)
        Mix_MasterVolume(static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlAudio::SetPaused(bool paused) {
    if (!open_ || paused == paused_) return;
    paused_ = paused;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

}  // namespace sf
