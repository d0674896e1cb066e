// The audio engine: effects and background music over the backend's audio device.
// Names resolve through FileUtils (a name that resolves to nothing is passed on as it
// is), each once until the search paths or the assets root change: the assets do not
// change while the game runs, and an effect played again touches no file. Without a
// backend nothing plays and playEffect returns 0. Main thread only.
#pragma once

#include <string>
#include <unordered_map>

namespace ox {

class AudioEngine {
  public:
    static AudioEngine* getInstance();
    unsigned int playEffect(const std::string& path, bool loop = false, float pitch = 1.f, float pan = 0.f,
                            float gain = 1.f);  // Returns the play id
    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);
    void pauseEffect(unsigned int id);
    void resumeEffect(unsigned int id);
    void stopEffect(unsigned int id);
    void stopAllEffects();
    [[nodiscard]] float getEffectsVolume() const { return effectsVolume_; }
    void setEffectsVolume(float volume);
    void playBackgroundMusic(const std::string& path, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    [[nodiscard]] bool isBackgroundMusicPlaying() const;
    [[nodiscard]] float getBackgroundMusicVolume() const { return musicVolume_; }
    void setBackgroundMusicVolume(float volume);

  private:
    const std::string& resolve(const std::string& path);     // The file behind a sound name
    std::unordered_map<std::string, std::string> resolved_;  // By name, under nameGeneration_
    unsigned long nameGeneration_ = 0;
    float effectsVolume_ = 1.f;
    float musicVolume_ = 1.f;
};

}  // namespace ox
