// The one interface between the engine core and a platform backend, and the draw list
// the core hands to it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// The commands of a frame in draw order. A list kept from frame to frame (the director's)
// also tells what changed between two of its states, so that a backend compares only
// those commands: each state that changes a command is a new revision, and the changed
// ranges lead from the base revision to it. A list that is not kept (revision 0) may
// differ anywhere from whatever was drawn before.
class DrawList {
  public:
    // A run of commands [first, end).
    struct Range {
        uint32_t first = 0;
        uint32_t end = 0;
    };

    void add(DrawCommand cmd) { commands_.push_back(std::move(cmd)); }
    void clear() {  // Keeps the buffer for the next frame; the list is no longer a kept one
        commands_.clear();
        changed_.clear();
        revision_ = baseRevision_ = build_ = 0;
    }
    [[nodiscard]] const std::vector<DrawCommand>& commands() const { return commands_; }
    [[nodiscard]] size_t size() const { return commands_.size(); }

    [[nodiscard]] uint64_t revision() const { return revision_; }          // 0: not kept
    [[nodiscard]] uint64_t baseRevision() const { return baseRevision_; }  // 0: every command is new
    // From baseRevision to revision only these commands changed (some may have kept their
    // look); meaningless when baseRevision is 0.
    [[nodiscard]] const std::vector<Range>& changedRanges() const { return changed_; }
    // Nodes note where they drew themselves while the list is rebuilt under a build number
    // (0: a list nobody keeps, such as a screenshot's).
    [[nodiscard]] uint64_t build() const { return build_; }

    // [SECTION] For the list's keeper
    // A rebuild from nothing under a new build number (not 0): a new revision in which every
    // command is new. The commands are then added.
    void beginRebuild(uint64_t build) {
        commands_.clear();
        changed_.clear();
        build_ = build;
        baseRevision_ = 0;
        ++revision_;
    }
    // A revision that replaces runs of commands in place (replace).
    void beginPatch() {
        changed_.clear();
        baseRevision_ = revision_;
        ++revision_;
    }
    // Moves the commands of from over those from first on, in this revision.
    void replace(size_t first, DrawList& from) {
        std::move(from.commands_.begin(), from.commands_.end(), commands_.begin() + std::ptrdiff_t(first));
        changed_.push_back({uint32_t(first), uint32_t(first + from.commands_.size())});
    }

  private:
    std::vector<DrawCommand> commands_;
    std::vector<Range> changed_;
    uint64_t revision_ = 0;
    uint64_t baseRevision_ = 0;
    uint64_t build_ = 0;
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
