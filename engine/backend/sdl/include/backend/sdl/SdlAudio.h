// The desktop audio device on SDL2_mixer: effects on mixing channels, one music stream.
// A machine without an audio device plays nothing and says so once.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ox/Backend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace ox {

class SdlAudio : public AudioDevice {
  public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device, once; the constructor does, but in the browser, where making the
    // page's audio is a good part of the start (and it stays silent until the player's
    // first touch anyway), the page does after its first frame. Until then everything
    // plays silently.
    void open();
    [[nodiscard]] bool hasDevice() const { return open_; }  // False: everything plays silently

    // Pitch is not supported by the mixer and is ignored; pan -1 (left) .. 1 (right).
    unsigned int playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                            float gain) override;
    void preloadEffect(const std::string& fullPath) override;
    void unloadEffect(const std::string& fullPath) override;
    void pauseEffect(unsigned int id) override;
    void resumeEffect(unsigned int id) override;
    void stopEffect(unsigned int id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    [[nodiscard]] bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;

  private:
    struct Voice {
        unsigned int id = 0;  // The play id that owns the channel; 0 = free
        float gain = 1.f;
    };
    Mix_Chunk* chunk(const std::string& fullPath);  // Loaded once; null when unreadable
    int channelOf(unsigned int id) const;           // The channel still playing id, or -1
    void applyVolume(int channel);
    void reportUnreadable(const std::string& fullPath, const char* error);
    void freeMusic();

    bool tried_ = false;
    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> reported_;  // Unreadable files already named on stderr
    std::vector<Voice> voices_;       // One per mixing channel
    unsigned int nextId_ = 1;
    float effectsVolume_ = 1.f;
    float musicVolume_ = 1.f;
    Mix_Music* music_ = nullptr;
    bool haveMusic_ = false;     // A tune was loaded (or, when silent, asked for)
    bool musicPlaying_ = false;  // Asked to play and not paused or stopped (kept when silent)
};

}  // namespace ox
