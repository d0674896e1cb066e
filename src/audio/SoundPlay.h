// The game's sound manager: effect requests batched per frame and played once each.
#pragma once

#include <map>
#include <string>

#include "util/Singleton.h"

// Collects effect requests by name and plays them in one batch when update() runs, beside a single
// background track. playInstantEffect only fills the map, so nothing is heard until update() is
// called, which also empties it.
struct InstantEffect {
    int count = 0;
    bool loop = false;
    float volume = 0.5f;
};

class SoundPlay : public Singleton<SoundPlay> {
  public:
    SoundPlay() = default;
    ~SoundPlay() override;
    virtual std::string getLastPlayedBGM() const;
    virtual bool getEffectSwitch() const;
    virtual void setEffectSwitch(bool on);
    virtual bool getBGMSwitch() const;
    virtual void setBGMSwitch(bool on);

    void playInstantEffect(const std::string& name, bool loop, float volume);
    void playInstantWav(const std::string& name, bool loop, float volume);
    // Each request adds 0.1 to the volume, capped at 1: volume 0.5 requested three times plays
    // once at 0.8.
    void update(float dt);
    void preloadEffect(const std::string& name);
    void unloadEffect(const std::string& name);
    void stopEffect(int id);
    void pauseEffect(int id);
    void resumeEffect(int id);
    void stopAllEffect();
    float getEffectVolume();
    void setEffectVolume(float v);
    bool isEffect();

    void playBGM(const std::string& name, bool loop);
    void playLastBGM();
    void stopBGM();
    void pauseBGM();
    void resumeBGM();
    bool isBGM();
    float getBgmVolume();
    void setBGMVolume(float v);

  private:
    // Path of the last looping track, with its "sound/" prefix; empty after a track that does not
    // loop.
    std::string lastBGM;
    std::map<std::string, InstantEffect> instantEffects;
    // Checked when a request is made, so requests already collected still play after it is turned
    // off.
    bool effectSwitch = true;
    bool bgmSwitch = true;
};
