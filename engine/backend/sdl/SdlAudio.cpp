// Effects and background music through SDL2_mixer.
#include "backend/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace ox {
namespace {

constexpr int kChannels = 32;

// The ALSA library writes its own lines to the terminal when it finds no sound card
// (SDL loads it while looking for a device). Its error handler is set to one that says
// nothing: the game's own line tells that it plays silently. Loaded here first, the
// library SDL opens later is this same one and keeps the handler.
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
void sayNothing(const char*, int, const char*, int, const char*, ...) {}
#endif

void quietAlsa() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
        if (!alsa) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (!set) return false;
        set(sayNothing);
        return true;  // The library stays loaded for the process's life
    }();
    (void)done;
#endif
}

int mixerVolume(float volume) {
    return int(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

SdlAudio::SdlAudio(int restAfterMs) : restAfterMs_(restAfterMs) {
#ifndef __EMSCRIPTEN__
    open();
#endif
}

void SdlAudio::open() {
    if (tried_) return;
    tried_ = true;
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: no audio device (%s); playing silently\n", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3);
    if (!openDevice()) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    Mix_QuerySpec(&frequency_, &format_, &outputChannels_);
    voices_.resize(size_t(Mix_AllocateChannels(kChannels)));
    if (musicVolume_ != 1.f) Mix_VolumeMusic(mixerVolume(musicVolume_));
}

bool SdlAudio::openDevice() {
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
    std::fprintf(stderr, "audio: no audio device (%s); playing silently\n", Mix_GetError());
    return false;
}

int SdlAudio::settle() {
    if (!open_ || asleep_) return -1;
    // A paused effect counts as sounding, and a tune keeps the device: closing would lose
    // where they were.
    constexpr int kLookAgainMs = 250;
    if (Mix_Playing(-1) != 0 || music_) {
        silentSince_ = 0;
        return kLookAgainMs;
    }
    const uint64_t now = SDL_GetTicks64();
    if (silentSince_ == 0) silentSince_ = now;
    if (now - silentSince_ < uint64_t(restAfterMs_)) return restAfterMs_ - int(now - silentSince_);
    Mix_CloseAudio();
    asleep_ = true;
    return -1;
}

bool SdlAudio::wake() {
    if (!asleep_) return open_;
    asleep_ = false;
    silentSince_ = 0;
    if (!openDevice()) {
        // Gone meanwhile: from now on everything plays silently, as on a machine without one.
        for (auto& [path, c] : chunks_) Mix_FreeChunk(c);
        chunks_.clear();
        open_ = false;
        return false;
    }
    Mix_AllocateChannels(kChannels);
    int frequency = 0;
    uint16_t format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    if (frequency != frequency_ || format != format_ || channels != outputChannels_) {
        // The effects were converted for the old format: they load again when played.
        for (auto& [path, c] : chunks_) Mix_FreeChunk(c);
        chunks_.clear();
        frequency_ = frequency;
        format_ = format;
        outputChannels_ = channels;
    }
    for (Voice& voice : voices_) voice = {};
    return true;
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& [path, c] : chunks_) Mix_FreeChunk(c);
    if (!asleep_) Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::reportUnreadable(const std::string& fullPath, const char* error) {
    if (reported_.insert(fullPath).second) {
        std::fprintf(stderr, "audio: cannot load %s: %s\n", fullPath.c_str(), error);
    }
}

Mix_Chunk* SdlAudio::chunk(const std::string& fullPath) {
    if (!wake()) return nullptr;
    if (auto it = chunks_.find(fullPath); it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(fullPath.c_str());
    if (!c) {
        reportUnreadable(fullPath, Mix_GetError());
        return nullptr;
    }
    chunks_.emplace(fullPath, c);
    return c;
}

int SdlAudio::channelOf(unsigned int id) const {
    if (id == 0 || !awake()) return -1;  // Nothing plays on a device let go
    for (size_t ch = 0; ch < voices_.size(); ++ch) {
        if (voices_[ch].id == id) return Mix_Playing(int(ch)) ? int(ch) : -1;
    }
    return -1;
}

void SdlAudio::applyVolume(int channel) {
    if (!awake()) return;  // Set again when the channel next plays
    Mix_Volume(channel, mixerVolume(voices_[size_t(channel)].gain * effectsVolume_));
}

unsigned int SdlAudio::playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                                  float gain) {
    // Every request gets an id, even when nothing can be heard.
    const unsigned int id = nextId_++;
    Mix_Chunk* c = chunk(fullPath);
    if (!c) return id;
    const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0 || size_t(channel) >= voices_.size()) return id;  // Every channel is busy
    voices_[size_t(channel)] = {id, gain};
    applyVolume(channel);
    // Linear pan; the centre (255, 255) also clears a pan left on the reused channel.
    const float p = std::clamp(pan, -1.f, 1.f);
    Mix_SetPanning(channel, uint8_t(std::lround(255.f * std::min(1.f, 1.f - p))),
                   uint8_t(std::lround(255.f * std::min(1.f, 1.f + p))));
    return id;
}

void SdlAudio::preloadEffect(const std::string& fullPath) {
    chunk(fullPath);
}

void SdlAudio::unloadEffect(const std::string& fullPath) {
    auto it = chunks_.find(fullPath);
    if (it == chunks_.end()) return;
    Mix_FreeChunk(it->second);  // Halts the channels still playing it
    chunks_.erase(it);
}

void SdlAudio::pauseEffect(unsigned int id) {
    if (const int ch = channelOf(id); ch >= 0) Mix_Pause(ch);
}

void SdlAudio::resumeEffect(unsigned int id) {
    if (const int ch = channelOf(id); ch >= 0) Mix_Resume(ch);
}

void SdlAudio::stopEffect(unsigned int id) {
    if (const int ch = channelOf(id); ch >= 0) Mix_HaltChannel(ch);
}

void SdlAudio::stopAllEffects() {
    if (awake()) Mix_HaltChannel(-1);
}

void SdlAudio::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.f, 1.f);
    for (size_t ch = 0; ch < voices_.size(); ++ch) applyVolume(int(ch));
}

void SdlAudio::freeMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
}

void SdlAudio::playMusic(const std::string& fullPath, bool loop) {
    haveMusic_ = musicPlaying_ = true;
    if (!wake()) return;
    freeMusic();
    music_ = Mix_LoadMUS(fullPath.c_str());
    if (!music_) {
        reportUnreadable(fullPath, Mix_GetError());
        haveMusic_ = musicPlaying_ = false;
        return;
    }
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    Mix_PlayMusic(music_, loop ? -1 : 1);
}

void SdlAudio::stopMusic() {
    musicPlaying_ = false;
    if (awake()) Mix_HaltMusic();
}

void SdlAudio::pauseMusic() {
    musicPlaying_ = false;
    if (awake()) Mix_PauseMusic();
}

void SdlAudio::resumeMusic() {
    if (!haveMusic_) return;
    if (awake()) Mix_ResumeMusic();
    musicPlaying_ = true;
}

bool SdlAudio::isMusicPlaying() const {
    // A tune that has run out is no longer playing; a silent machine keeps what was asked.
    if (asleep_) return false;  // Only a device without a tune is let go
    if (open_) return musicPlaying_ && Mix_PlayingMusic() != 0;
    return musicPlaying_;
}

void SdlAudio::setMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.f, 1.f);
    if (awake()) Mix_VolumeMusic(mixerVolume(musicVolume_));
}

}  // namespace ox
