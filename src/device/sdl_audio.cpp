/*
 * Plays effects, stings, an ambient bed and two-layer music through SDL_mixer. The constructor
 * opens the device, loads the chunks and starts the loops; if the device does not open, open_
 * stays false and the playing calls do nothing. Effects share a group of channels, while the bed,
 * the music and the stings have one each. The music channel plays the theme, and MixLayers, called
 * on the audio thread, adds the battle layer to it. The game's side reaches that callback through
 * the two atomic gains in layers_.
 */
#include "device/sdl_audio.h"

#include "device/pitch_shift.h"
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
// 512 frames at 44.1 kHz is 11.6 ms: a sound started in a frame is mixed before the next frame ends.
constexpr int kRate = 44100;
constexpr int kBlockFrames = 512;
constexpr int kAmbientChannel = 0;
constexpr int kMusicChannel = 1;
constexpr int kStingChannel = 2;
constexpr int kFirstEffectChannel = 3;
// 27 in all: the effects share channels 3 to 26.
constexpr int kChannels = kFirstEffectChannel + 24;
constexpr int kEffectsGroup = 1;
// The bed sits about 30 dB under full scale at full volume: heard between effects, never over them.
constexpr float kAmbientGain = 0.75f;
// The effects are made to peak near full scale; a few at once over the music must still not clip.
constexpr float kEffectsGain = 0.6f;
// Each variation is also played a little lower and higher: the same axe never strikes twice alike.
constexpr std::array kPitches{0.95f, 1.0f, 1.05f};
// A sound at the far edge keeps a fifth of its loudness; hard to one side, the other ear keeps a quarter.
constexpr float kFarthest = 205.0f;
constexpr float kOtherEar = 0.25f;

// A fraction on SDL_mixer's scale of 0 to 128, clamped first: 0.6 becomes 77, and anything above 1
// stays at 128.
int MixVolume(float fraction) {
    return static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Null when the file does not load, which is logged unless the file is absent and `quietIfMissing`
// is set. The caller owns the chunk and frees it with Mix_FreeChunk.
Mix_Chunk* LoadChunk(const std::filesystem::path& file, bool quietIfMissing = false) {
    if (quietIfMissing && !std::filesystem::exists(file)) return nullptr;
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

std::filesystem::path OggFile(const std::filesystem::path& folder, std::string_view stem) {
    return folder / (std::string(stem) + ".ogg");
}

// A view into the chunk's own memory, valid only as long as the chunk. alen counts bytes, so the
// data must be 16-bit for the result to mean anything.
std::span<const int16_t> Samples(const Mix_Chunk& chunk) {
    return {reinterpret_cast<const int16_t*>(chunk.abuf), chunk.alen / sizeof(int16_t)};
}
}  // namespace

SdlAudio::SdlAudio(const std::filesystem::path& soundFolder, const std::filesystem::path& musicFolder,
                   const Volumes& volumes)
    : volumes_(volumes) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log(LogLevel::Warning, "no sound: %s", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kBlockFrames) != 0) {
        Log(LogLevel::Warning, "no sound: %s", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kFirstEffectChannel);
    // Play asks only this group for a free or oldest channel, so an effect can never cut off the
    // bed, the music or a sting.
    Mix_GroupChannels(kFirstEffectChannel, kChannels - 1, kEffectsGroup);
    // -1 matches no Sound, so CopiesPlaying counts nothing on a channel not yet used.
    soundOnChannel_.assign(kChannels, -1);
    // Needs the open device: chunks are converted to its format as they load, and the pitched
    // copies are made from that.
    LoadEffects(soundFolder);
    for (std::size_t i = 0; i < kStingFiles.size(); ++i)
        stings_[i] = LoadChunk(OggFile(musicFolder, kStingFiles[i].second));
    // Comes before StartLoops, so the loops are heard at the set volumes from their first block.
    ApplyVolumes();
    StartLoops(soundFolder, musicFolder);
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    // MixLayers reads battle_'s samples through layers_, so it comes off the channel before that
    // chunk is freed.
    Mix_UnregisterAllEffects(kMusicChannel);
    // Freeing a pitched copy releases only the chunk itself; its samples belong to pitched_.
    for (const auto& takes : takes_)
        for (Mix_Chunk* chunk : takes) Mix_FreeChunk(chunk);
    for (Mix_Chunk* chunk : stings_)
        if (chunk != nullptr) Mix_FreeChunk(chunk);
    for (Mix_Chunk* chunk : {ambient_, theme_, battle_})
        if (chunk != nullptr) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Fills takes_ with every file of an effect, each followed by its pitched copies: an effect with
// two files gets up to six takes. An effect whose first file fails keeps an empty list, which Play
// passes over.
void SdlAudio::LoadEffects(const std::filesystem::path& folder) {
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    for (std::size_t i = 0; i < kSoundFiles.size(); ++i) {
        const std::string_view stem = kSoundFiles[i].second;
        for (int variation = 1; variation <= kMaxVariations; ++variation) {
            const std::string name =
                variation == 1 ? std::string(stem) : std::string(stem) + "_" + std::to_string(variation);
            // The first file must be there; the numbered ones are as many as the effect has.
            Mix_Chunk* chunk = LoadChunk(OggFile(folder, name), variation > 1);
            // The numbering must have no gap: without _2, a file _3 is not looked for.
            if (chunk == nullptr) break;
            takes_[i].push_back(chunk);
            if (format != AUDIO_S16SYS) continue;  // the copies are made from 16-bit samples
            for (const float pitch : kPitches) {
                if (pitch == 1.0f) continue;
                // Mix_QuickLoad_RAW does not copy: the chunk points at these samples, so the
                // vector in pitched_ must stay unchanged for as long as the chunk can play.
                std::vector<int16_t>& samples =
                    pitched_.emplace_back(PitchShifted(Samples(*chunk), channels, pitch));
                if (Mix_Chunk* copy =
                        Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.data()),
                                          static_cast<Uint32>(samples.size() * sizeof(int16_t))))
                    takes_[i].push_back(copy);
            }
        }
    }
}

void SdlAudio::StartLoops(const std::filesystem::path& soundFolder,
                          const std::filesystem::path& musicFolder) {
    ambient_ = LoadChunk(OggFile(soundFolder, kAmbientFile));
    if (ambient_ != nullptr) Mix_PlayChannel(kAmbientChannel, ambient_, -1);
    theme_ = LoadChunk(OggFile(musicFolder, kThemeFile));
    battle_ = LoadChunk(OggFile(musicFolder, kBattleFile));
    // The battle layer is mixed into the theme's channel, so without a theme there is no music at
    // all.
    if (theme_ == nullptr) return;
    if (battle_ != nullptr) {
        // MixLayers wraps the battle layer at its own length. With a theme four times as long, the
        // fourth pass ends just as the theme starts over, and the two stay in step.
        if (theme_->alen % battle_->alen != 0)
            Log(LogLevel::Warning,
                "music: the battle layer's length does not divide the theme's; it will drift");
        layers_.battle = Samples(*battle_);
    }
    // Registered after layers_.battle is set, since the audio thread may read it from then on.
    // SDL_mixer drops a channel's effects when it finishes; the endless loop keeps this one in
    // place.
    Mix_RegisterEffect(kMusicChannel, &SdlAudio::MixLayers, nullptr, &layers_);
    Mix_PlayChannel(kMusicChannel, theme_, -1);
}

// Runs on the audio thread and rewrites the theme's samples in place. themeNow, battleNow and `at`
// carry over from one call to the next and are touched only here.
void SdlAudio::MixLayers(int /*channel*/, void* stream, int bytes, void* data) {
    auto& layers = *static_cast<MusicLayers*>(data);
    auto* samples = static_cast<int16_t*>(stream);
    const auto count = static_cast<std::size_t>(bytes) / sizeof(int16_t);
    // Read once, so the ramp has a fixed target. Relaxed order is enough, as no other data is
    // published through the gains.
    const float themeTo = layers.themeGain.load(std::memory_order_relaxed);
    const float battleTo = layers.battleGain.load(std::memory_order_relaxed);
    // Ramped across the block, so a change of gain from one frame to the next makes no step.
    const float step = count > 0 ? 1.0f / static_cast<float>(count) : 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        // In a block of 1024 samples going from gain 0 to 1, sample 512 gets 0.5. The target
        // itself is reached at the start of the next block.
        const float t = static_cast<float>(i) * step;
        const float theme = layers.themeNow + (themeTo - layers.themeNow) * t;
        const float battle = layers.battleNow + (battleTo - layers.battleNow) * t;
        float mixed = static_cast<float>(samples[i]) * theme;
        if (!layers.battle.empty()) {
            mixed += static_cast<float>(layers.battle[layers.at]) * battle;
            if (++layers.at == layers.battle.size()) layers.at = 0;
        }
        // Both layers together can pass the 16-bit range: 30000 + 10000 is held at 32767.
        samples[i] = static_cast<int16_t>(std::clamp(mixed, -32768.0f, 32767.0f));
    }
    layers.themeNow = themeTo;
    layers.battleNow = battleTo;
}

// A channel keeps its last sound's number after that sound ends, so it counts only while still
// playing.
int SdlAudio::CopiesPlaying(Sound sound) const {
    int copies = 0;
    for (int channel = kFirstEffectChannel; channel < kChannels; ++channel)
        if (soundOnChannel_[channel] == static_cast<int>(sound) && Mix_Playing(channel) != 0) ++copies;
    return copies;
}

// A sound that cannot start now is dropped, not queued: while paused, without takes, or with
// kMaxCopies of it already playing.
void SdlAudio::Play(Sound sound, SoundPlace place) {
    if (!open_ || paused_) return;
    const std::vector<Mix_Chunk*>& takes = takes_[static_cast<std::size_t>(sound)];
    if (takes.empty() || CopiesPlaying(sound) >= kMaxCopies) return;
    int channel = Mix_GroupAvailable(kEffectsGroup);
    if (channel < 0) {
        // With every effect channel busy, the one playing longest gives way to the new sound.
        channel = Mix_GroupOldest(kEffectsGroup);
        Mix_HaltChannel(channel);
    }
    // Placed before it starts, so its first block is already where it belongs.
    const float pan = std::clamp(place.pan, -1.0f, 1.0f);
    // `away` is how far the sound lies to the other side. Pan 0.5 gives the left ear 128 and the
    // right 255; pan 1 gives 64 and 255.
    const auto ear = [](float away) {
        return static_cast<Uint8>(std::lround(255.0f * std::clamp(1.0f - away, kOtherEar, 1.0f)));
    };
    Mix_SetPanning(channel, ear(pan), ear(-pan));
    Mix_SetDistance(channel,
                    static_cast<Uint8>(std::lround(std::clamp(place.distance, 0.0f, 1.0f) * kFarthest)));
    Mix_Volume(channel, MixVolume(volumes_.effects * kEffectsGain));
    // The empty list was turned away above, so size() - 1 cannot wrap.
    std::uniform_int_distribution<std::size_t> pick(0, takes.size() - 1);
    if (Mix_PlayChannel(channel, takes[pick(random_)], 0) >= 0)
        soundOnChannel_[channel] = static_cast<int>(sound);
}

// All stings share one channel, so a new one replaces a sting still sounding.
void SdlAudio::PlaySting(Sting sting) {
    if (!open_ || paused_) return;
    if (Mix_Chunk* chunk = stings_[static_cast<std::size_t>(sting)]) Mix_PlayChannel(kStingChannel, chunk, 0);
}

void SdlAudio::SetVolumes(const Volumes& volumes) {
    volumes_ = volumes;
    if (open_) ApplyVolumes();
}

// Needs the open device. Reaches sounds already playing too, and the master volume scales every
// channel on top of its own.
void SdlAudio::ApplyVolumes() {
    Mix_MasterVolume(MixVolume(volumes_.master));
    Mix_Volume(kAmbientChannel, MixVolume(volumes_.effects * kAmbientGain));
    // Governs both music layers, since MixLayers has joined them before the channel's volume is
    // applied.
    Mix_Volume(kMusicChannel, MixVolume(volumes_.music));
    Mix_Volume(kStingChannel, MixVolume(volumes_.music));
    for (int channel = kFirstEffectChannel; channel < kChannels; ++channel)
        Mix_Volume(channel, MixVolume(volumes_.effects * kEffectsGain));
}

// Only sets targets; MixLayers moves to them over the next block it mixes.
void SdlAudio::SetMusicMix(float theme, float battle) {
    layers_.themeGain.store(std::clamp(theme, 0.0f, 1.0f), std::memory_order_relaxed);
    layers_.battleGain.store(std::clamp(battle, 0.0f, 1.0f), std::memory_order_relaxed);
}

// Pausing also holds MixLayers, as its channel is not mixed meanwhile, so both layers go on from
// the same place.
void SdlAudio::SetPaused(bool paused) {
    if (!open_ || paused == paused_) return;
    paused_ = paused;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

}  // namespace sf
