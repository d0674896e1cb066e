// The audio engine: forwards to the backend's audio device.
#include "ox/Audio.h"

#include <algorithm>

#include "Internal.h"
#include "ox/Backend.h"
#include "ox/Director.h"
#include "ox/FileUtils.h"

namespace ox {

namespace {

// Without a backend there is nothing to play on.
AudioDevice* device() {
    // Looked up anew on each call, so no device pointer is kept that could outlive its backend.
    Director* director = detail::directorIfAny();
    Backend* backend = director ? director->getBackend() : nullptr;
    return backend ? &backend->audio() : nullptr;
}

}  // namespace

// The name itself when nothing matches, so the device can report it.
const std::string& AudioEngine::resolve(const std::string& path) {
    // Cached paths hold for one lookup generation. When the number changes the whole cache is
    // emptied, which also ends the references returned earlier, so callers should use the result
    // at once and not store it.
    const unsigned long generation = FileUtils::getInstance()->lookupGeneration();
    if (generation != nameGeneration_) {
        resolved_.clear();
        nameGeneration_ = generation;
    }
    if (auto found = resolved_.find(path); found != resolved_.end()) return found->second;
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    // A name without a match is cached as itself, so it is not searched for again until the
    // generation changes.
    return resolved_.emplace(path, full.empty() ? path : std::move(full)).first->second;
}

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine engine;
    return &engine;
}

unsigned int AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    AudioDevice* d = device();
    // The device gets both the name as given and the resolved path. Without a device nothing is
    // resolved and the id is 0.
    return d ? d->playEffectNamed(path, resolve(path), loop, pitch, pan, gain) : 0;
}

void AudioEngine::preloadEffect(const std::string& path) {
    if (AudioDevice* d = device()) d->preloadEffect(resolve(path));
}

void AudioEngine::unloadEffect(const std::string& path) {
    if (AudioDevice* d = device()) d->unloadEffect(resolve(path));
}

void AudioEngine::pauseEffect(unsigned int id) {
    if (AudioDevice* d = device()) d->pauseEffect(id);
}

void AudioEngine::resumeEffect(unsigned int id) {
    if (AudioDevice* d = device()) d->resumeEffect(id);
}

void AudioEngine::stopEffect(unsigned int id) {
    if (AudioDevice* d = device()) d->stopEffect(id);
}

void AudioEngine::stopAllEffects() {
    if (AudioDevice* d = device()) d->stopAllEffects();
}

void AudioEngine::setEffectsVolume(float volume) {
    // Clamped and stored before the device is asked for, so the value is remembered even when
    // there is none: 1.5 is kept as 1.
    effectsVolume_ = std::clamp(volume, 0.f, 1.f);
    if (AudioDevice* d = device()) d->setEffectsVolume(effectsVolume_);
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    if (AudioDevice* d = device()) d->playMusic(resolve(path), loop);
}

void AudioEngine::stopBackgroundMusic(bool) {
    if (AudioDevice* d = device()) d->stopMusic();
}

void AudioEngine::pauseBackgroundMusic() {
    if (AudioDevice* d = device()) d->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    if (AudioDevice* d = device()) d->resumeMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    AudioDevice* d = device();
    // Without a device the answer is false.
    return d && d->isMusicPlaying();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // Kept apart from the effects volume, with the same limits of 0 to 1.
    musicVolume_ = std::clamp(volume, 0.f, 1.f);
    if (AudioDevice* d = device()) d->setMusicVolume(musicVolume_);
}

}  // namespace ox
