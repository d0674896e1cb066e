// The browser backend: the SDL2 backend built for the browser (SDL2's own emscripten
// support draws into the page's canvas, turns mouse and touch into the one finger and
// Escape and Backspace into the Back key), with links opened in a new tab and a
// journal of the sounds played, which the page's state dump reports.
#pragma once

#include <string>

#include "backend/headless/HeadlessBackend.h"
#include "backend/sdl/SdlBackend.h"

namespace ox {

// Plays through the browser's audio and keeps the same journal as the headless runtime.
class JournalingAudio : public AudioDevice {
  public:
    explicit JournalingAudio(AudioDevice& device) : device_(device) {}

    unsigned int playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                            float gain) override;
    unsigned int playEffectNamed(const std::string& name, const std::string& fullPath, bool loop, float pitch,
                                 float pan, float gain) override;  // Journals name, plays fullPath
    void preloadEffect(const std::string& fullPath) override { device_.preloadEffect(fullPath); }
    void unloadEffect(const std::string& fullPath) override { device_.unloadEffect(fullPath); }
    void pauseEffect(unsigned int id) override { device_.pauseEffect(id); }
    void resumeEffect(unsigned int id) override { device_.resumeEffect(id); }
    void stopEffect(unsigned int id) override { device_.stopEffect(id); }
    void stopAllEffects() override { device_.stopAllEffects(); }
    void setEffectsVolume(float volume) override { device_.setEffectsVolume(volume); }
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    [[nodiscard]] bool isMusicPlaying() const override { return device_.isMusicPlaying(); }
    void setMusicVolume(float volume) override { device_.setMusicVolume(volume); }

    RecordingAudio& journal() { return journal_; }

  private:
    AudioDevice& device_;
    RecordingAudio journal_;
};

class WebBackend : public SdlBackend {
  public:
    WebBackend();

    AudioDevice& audio() override { return audio_; }
    // Web links only, in a new tab that cannot reach back into the game's page.
    void openURL(const std::string& url) override;

    RecordingAudio& recorder() { return audio_.journal(); }
    // The page was hidden (another tab, a minimised browser, a phone's home screen) or
    // shown again: the app goes to the background or comes back, at once, as a phone's
    // does. (A hidden page gets no frames, so this cannot wait for the next event pump.)
    void setPageHidden(bool hidden, InputSink& sink);

  private:
    JournalingAudio audio_;
};

}  // namespace ox
