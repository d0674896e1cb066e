// The desktop audio device on SDL2_mixer: effects on mixing channels, one music stream.
// A machine without an audio device plays nothing and says so once. An open device keeps
// a thread of SDL's mixing a buffer every few milliseconds, silent or not: once nothing
// has sounded for a few seconds the device is let go (settle) and opened again, with the
// effects already loaded, by the next sound.
#pragma once

#include <cstdint>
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
    // restAfterMs: how long nothing must sound before the device is let go.
    explicit SdlAudio(int restAfterMs = kRestAfterMs);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device, once; the constructor does, but in the browser, where making the
    // page's audio is a good part of the start (and it stays silent until the player's
    // first touch anyway), the page does after its first frame. Until then everything
    // plays silently.
    void open();
    [[nodiscard]] bool hasDevice() const { return open_; }  // False: everything plays silently
    // After each frame: lets the device go once nothing has sounded for restAfterMs.
    // Returns the milliseconds until it would (a little while when something sounds),
    // or -1 when it is let go or there is none: a resting window waits no longer than that.
    int settle();
    [[nodiscard]] bool asleep() const { return asleep_; }  // Let go until the next sound
    static constexpr int kRestAfterMs = 3000;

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
    bool openDevice();  // False, with one line on stderr, when there is no device
    bool wake();        // Opens a device let go; false when it cannot be had again
    [[nodiscard]] bool awake() const { return open_ && !asleep_; }

    bool tried_ = false;
    bool open_ = false;
    int restAfterMs_;
    bool asleep_ = false;       // Let go by settle; open_ stays true
    uint64_t silentSince_ = 0;  // SDL ticks when settle first found nothing sounding; 0: sounding
    int frequency_ = 0;         // The format the loaded effects were made for
    uint16_t format_ = 0;
    int outputChannels_ = 0;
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
