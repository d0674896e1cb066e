// The one interface between the engine core and a platform backend, and the draw list
// the core hands to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ox/Base.h"

namespace ox {

class Texture2D;

// One thing to draw, already placed in design coordinates (origin bottom left, y up).
struct DrawCommand {
    enum class Kind { Picture, Solid, Text };
    Kind kind = Kind::Picture;
    Affine toWorld;  // Maps the node's content space (0..width, 0..height) to design space
    Size size;       // Content size
    Color4B color;   // Node colour with the accumulated opacity in alpha
    const Texture2D* texture = nullptr;  // Picture
    bool flipX = false;
    bool flipY = false;
    std::string text;      // Text
    std::string fontFile;  // Text: resolved font file
    float fontSize = 0.f;  // Text
};

class DrawList {
  public:
    void add(DrawCommand cmd) { commands_.push_back(std::move(cmd)); }
    void clear() { commands_.clear(); }  // Keeps the buffer for the next frame
    [[nodiscard]] const std::vector<DrawCommand>& commands() const { return commands_; }

  private:
    std::vector<DrawCommand> commands_;
};

// Pixels of an image or of a rendered frame: RGBA, row 0 at the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// What receives platform events; the director implements it.
class InputSink {
  public:
    virtual ~InputSink() = default;
    virtual void touchBegan(int id, Vec2 designPoint) = 0;
    virtual void touchMoved(int id, Vec2 designPoint) = 0;
    virtual void touchEnded(int id, Vec2 designPoint) = 0;
    virtual void touchCancelled(int id) = 0;
    virtual void keyPressed(int code) = 0;  // Again while held, where the platform repeats keys
    virtual void keyReleased(int code) = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    virtual void quit() = 0;
};

// The audio device behind ox::AudioEngine.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual unsigned int playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                                    float gain) = 0;
    // What AudioEngine calls: name as the game gave it, fullPath as resolved. A device
    // that keeps a journal of names overrides it; the others just play fullPath.
    virtual unsigned int playEffectNamed(const std::string& name, const std::string& fullPath, bool loop,
                                         float pitch, float pan, float gain) {
        return playEffect(fullPath, loop, pitch, pan, gain);
    }
    virtual void preloadEffect(const std::string& fullPath) = 0;
    virtual void unloadEffect(const std::string& fullPath) = 0;
    virtual void pauseEffect(unsigned int id) = 0;
    virtual void resumeEffect(unsigned int id) = 0;
    virtual void stopEffect(unsigned int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    [[nodiscard]] virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;
    [[nodiscard]] virtual Size frameSize() const = 0;  // Device surface in pixels
    virtual void pumpEvents(InputSink& sink) = 0;      // Deliver pending platform events
    // Image size without decoding the pixels; false when the file is not a readable image.
    virtual bool measureImage(const std::string& fullPath, int& width, int& height) = 0;
    virtual bool loadImage(const std::string& fullPath, Image& out) = 0;
    // Writes pixels to fullPath as a PNG file, with or without their alpha; false when
    // the file cannot be written.
    virtual bool saveImage(const std::string& fullPath, const Image& image, bool withAlpha) = 0;
    [[nodiscard]] virtual Size measureText(const std::string& fontFile, float fontSize,
                                           const std::string& text) = 0;
    // False for a backend that shows nothing: the director then builds no draw list.
    [[nodiscard]] virtual bool presentsFrames() const { return true; }
    // Present one frame; designSize is the visible design area that fills the surface
    // (a headless backend draws nothing).
    virtual void present(const DrawList& list, const Color4F& clear, const Size& designSize) = 0;
    // Render a draw list off-screen into width x height pixels, the visible design area
    // designSize filling them.
    virtual bool renderOffscreen(const DrawList& list, const Color4F& clear, const Size& designSize,
                                 int width, int height, Image& out) = 0;
    virtual AudioDevice& audio() = 0;
    virtual void openURL(const std::string& url) = 0;
};

}  // namespace ox
