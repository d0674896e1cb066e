// SoundPlay: effect requests batched per frame, background music with its switch and last track.
#include "audio/SoundPlay.h"

#include <algorithm>

#include "ox/Audio.h"
#include "platform/Device.h"

namespace {

ox::AudioEngine* audio() {
    return ox::AudioEngine::getInstance();
}

std::string soundPath(const std::string& name) {
    return "sound/" + name;
}

}  // namespace

SoundPlay::~SoundPlay() = default;

std::string SoundPlay::getLastPlayedBGM() const {
    return lastBGM;
}
bool SoundPlay::getEffectSwitch() const {
    return effectSwitch;
}
void SoundPlay::setEffectSwitch(bool on) {
    effectSwitch = on;
}
bool SoundPlay::getBGMSwitch() const {
    return bgmSwitch;
}
void SoundPlay::setBGMSwitch(bool on) {
    bgmSwitch = on;
}

// [SECTION] Effects

void SoundPlay::playInstantEffect(const std::string& name, bool loop, float volume) {
    // A request while effects are off is dropped, not kept for later
    if (!effectSwitch) return;
    InstantEffect& entry = instantEffects[name];
    entry.count += 1;
    entry.loop = loop;
    entry.volume = volume;
}

void SoundPlay::playInstantWav(const std::string& name, bool loop, float volume) {
    playInstantEffect(name + ".wav", loop, volume);
}

void SoundPlay::update(float) {
    // Each name requested in this frame plays once, louder the more often it was asked for
    for (const auto& [name, entry] : instantEffects) {
        const float gain = std::min(entry.volume + 0.1f * float(entry.count), 1.f);
        audio()->playEffect(soundPath(name), entry.loop, 1.f, 0.f, gain);
    }
    instantEffects.clear();
    if (isPlayingOtherMusic()) pauseBGM();
}

void SoundPlay::preloadEffect(const std::string& name) {
    audio()->preloadEffect(soundPath(name));
}
void SoundPlay::unloadEffect(const std::string& name) {
    audio()->unloadEffect(soundPath(name));
}
void SoundPlay::stopEffect(int id) {
    audio()->stopEffect(static_cast<unsigned int>(id));
}
void SoundPlay::pauseEffect(int id) {
    audio()->pauseEffect(static_cast<unsigned int>(id));
}
void SoundPlay::resumeEffect(int id) {
    audio()->resumeEffect(static_cast<unsigned int>(id));
}
void SoundPlay::stopAllEffect() {
    audio()->stopAllEffects();
}
float SoundPlay::getEffectVolume() {
    return audio()->getEffectsVolume();
}
void SoundPlay::setEffectVolume(float v) {
    audio()->setEffectsVolume(v);
}

// The audio engine does not report playing effects; this says whether effects are on.
bool SoundPlay::isEffect() {
    return effectSwitch;
}

// [SECTION] Background music

void SoundPlay::playBGM(const std::string& name, bool loop) {
    if (isPlayingOtherMusic()) return;
    const std::string path = soundPath(name);
    // The same looping track is not restarted
    if (!lastBGM.empty() && lastBGM == path) return;
    if (bgmSwitch) {
        audio()->stopBackgroundMusic();
        audio()->playBackgroundMusic(path, loop);
    }
    // Remembered even while music is off, so playLastBGM can start it later
    lastBGM = loop ? path : std::string();
}

void SoundPlay::playLastBGM() {
    audio()->stopBackgroundMusic();
    if (!isPlayingOtherMusic()) audio()->playBackgroundMusic(lastBGM, true);
}

void SoundPlay::stopBGM() {
    audio()->stopBackgroundMusic(false);
}
void SoundPlay::pauseBGM() {
    audio()->pauseBackgroundMusic();
}
void SoundPlay::resumeBGM() {
    audio()->resumeBackgroundMusic();
}
bool SoundPlay::isBGM() {
    return audio()->isBackgroundMusicPlaying();
}
float SoundPlay::getBgmVolume() {
    return audio()->getBackgroundMusicVolume();
}
void SoundPlay::setBGMVolume(float v) {
    audio()->setBackgroundMusicVolume(v);
}
