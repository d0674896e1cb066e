// The desktop backend: a resizable SDL2 window drawn by the shared rasterizer, the
// left mouse button as the one touch, Escape and Backspace as the Back key, and
// SDL2_mixer audio.
#pragma once

#include <functional>
#include <string>

#include "backend/sdl/SdlAudio.h"
#include "ox/Backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace ox {

class Director;

class SdlBackend : public Backend {
  public:
    static constexpr int kDefaultWidth = 450;
    static constexpr int kDefaultHeight = 800;

    explicit SdlBackend(const std::string& title, int width = kDefaultWidth, int height = kDefaultHeight);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    [[nodiscard]] bool isOpen() const { return renderer_ != nullptr; }  // False: no display could be opened
    [[nodiscard]] const std::string& error() const { return error_; }   // Why it is not open
    [[nodiscard]] bool hasVsync() const { return vsync_; }              // Presenting waits for the display
    void setTitle(const std::string& title);
    [[nodiscard]] SDL_Window* window() const { return window_; }

    [[nodiscard]] Size frameSize() const override;  // The window's drawable size in pixels
    void pumpEvents(InputSink& sink) override;
    bool measureImage(const std::string& fullPath, int& width, int& height) override;
    bool loadImage(const std::string& fullPath, Image& out) override;
    bool saveImage(const std::string& fullPath, const Image& image, bool withAlpha) override;
    [[nodiscard]] Size measureText(const std::string& fontFile, float fontSize,
                                   const std::string& text) override;
    void present(const DrawList& list, const Color4F& clear, const Size& designSize) override;
    bool renderOffscreen(const DrawList& list, const Color4F& clear, const Size& designSize, int width,
                         int height, Image& out) override;
    AudioDevice& audio() override { return audio_; }
    void openURL(const std::string& url) override;

  private:
    Vec2 toDesign(int windowX, int windowY) const;  // A mouse position in design points

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;  // Streaming, the size of the last frame
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    Image frame_;  // Reused between frames
    std::string error_;
    bool videoReady_ = false;
    bool vsync_ = false;
    bool touching_ = false;    // The left button is down and its touch has begun
    bool background_ = false;  // Minimised
    SdlAudio audio_;
};

// Runs the director's frame loop in the window until quit is requested or beforeFrame
// (called at the start of every frame, when given) returns false: real frame times (a
// stall is capped so animations do not jump), paced by vsync or by waiting out the
// director's frame interval. Returns 0, or 1 when the window is not open.
int runWindowLoop(SdlBackend& backend, Director& director, const std::function<bool()>& beforeFrame = {});

}  // namespace ox
