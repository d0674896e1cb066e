// The deterministic runtime: no window and no sleeping. The driver calls
// Director::mainLoop with exactly the frame interval; images are measured but nothing is
// drawn until an off-screen render asks; audio and links are recorded. Input is pushed
// into a queue that pumpEvents delivers, in order, in the frame's input step (or when a
// driver runs that step between frames), as a window's events are.
#pragma once

#include <cstddef>
#include <deque>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "ox/Backend.h"

namespace ox {

// Audio device that plays nothing and keeps a journal of what was asked, until someone
// takes it. With journaling off (a run nobody dumps) it keeps nothing, so its memory stays
// flat however long the run. A journal made with a limit keeps only the last `kept`
// effects: the oldest one goes when a new one would pass the limit.
class RecordingAudio : public AudioDevice {
  public:
    struct Effect {
        std::string path;  // As given to AudioEngine (not resolved)
        float gain;
        bool loop;
    };
    explicit RecordingAudio(std::size_t kept = std::numeric_limits<std::size_t>::max()) : kept_(kept) {}
    unsigned int playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                            float gain) override;
    unsigned int playEffectNamed(const std::string& name, const std::string& fullPath, bool loop, float pitch,
                                 float pan, float gain) override;  // Journals name
    void preloadEffect(const std::string&) override {}
    void unloadEffect(const std::string&) override {}
    void pauseEffect(unsigned int) override {}
    void resumeEffect(unsigned int) override {}
    void stopEffect(unsigned int) override {}
    void stopAllEffects() override {}
    void setEffectsVolume(float) override {}
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic() override { musicPlaying_ = false; }
    void pauseMusic() override { musicPlaying_ = false; }
    void resumeMusic() override { musicPlaying_ = !music_.empty(); }
    [[nodiscard]] bool isMusicPlaying() const override { return musicPlaying_; }
    void setMusicVolume(float) override {}
    [[nodiscard]] const std::string& musicFile() const { return music_; }  // As resolved, last played

    std::vector<Effect> takeEffects();  // The effects played since the last call
    void setJournaling(bool on);        // Off: what is played from now on is not kept

  private:
    std::deque<Effect> effects_;
    std::size_t kept_;
    bool journaling_ = true;
    std::string music_;
    unsigned int nextId_ = 1;
    bool musicPlaying_ = false;
};

// Plays through another device and keeps the same journal as the headless runtime, of at
// most `kept` effects (the last ones played).
class JournalingAudio : public AudioDevice {
  public:
    JournalingAudio(AudioDevice& device, std::size_t kept) : device_(device), journal_(kept) {}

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

class HeadlessBackend : public Backend {
  public:
    explicit HeadlessBackend(Size framePixels);
    [[nodiscard]] Size frameSize() const override { return frame_; }
    void pumpEvents(InputSink& sink) override;  // Delivers what was pushed before the call

    // [SECTION] Input queue, in design points (origin bottom left, y up)
    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    void pushTouch(TouchPhase phase, int id, Vec2 designPoint = {});
    void pushKeyPressed(int code);
    void pushKey(int code);  // A key released
    void pushBackground();   // First cancels the touches still down, as a window's minimise does
    void pushForeground();
    [[nodiscard]] size_t pendingEvents() const { return events_.size(); }

    bool measureImage(const std::string& fullPath, int& width, int& height) override;
    bool loadImage(const std::string& fullPath, Image& out) override;
    bool saveImage(const std::string& fullPath, const Image& image, bool withAlpha) override;
    [[nodiscard]] Size measureText(const std::string& fontFile, float fontSize,
                                   const std::string& text) override;
    [[nodiscard]] bool presentsFrames() const override { return false; }
    void present(const DrawList&, const Color4F&, const Size&) override {}
    bool renderOffscreen(const DrawList& list, const Color4F& clear, const Size& designSize, int width,
                         int height, Image& out) override;
    AudioDevice& audio() override { return audio_; }
    void openURL(const std::string& url) override;

    RecordingAudio& recorder() { return audio_; }
    std::vector<std::string> takeURLs();  // The links opened since the last call
    // On by default. Off: neither played effects nor opened links are kept (self-play,
    // which never reads them).
    void setJournaling(bool on);

  private:
    // A pushed event, told to the sink when the input step delivers it.
    struct Event {
        enum class Kind { Touch, KeyPressed, Key, Background, Foreground } kind;  // Key: a release
        TouchPhase phase = TouchPhase::Began;
        int id = 0;  // The touch's id, or the key's code
        Vec2 point;
    };
    void deliver(const Event& event, InputSink& sink);

    Size frame_;
    RecordingAudio audio_;
    std::vector<Event> events_;
    std::vector<Event> delivering_;  // Its buffer kept between input steps
    std::set<int> down_;             // Touches delivered as begun and not yet ended or cancelled
    std::vector<std::string> urls_;
    bool journaling_ = true;
};

}  // namespace ox
