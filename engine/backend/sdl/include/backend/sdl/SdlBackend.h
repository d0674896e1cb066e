// The desktop backend: a resizable, high-DPI SDL2 window (with the title, class and icon
// it is given, opened where it is told, fullscreen or not) drawn on the GPU through
// SDL_Renderer (the frame keeps the surface it was laid out for and is scaled to fit the
// window with bars), the left mouse button as the one touch, the keys and game controllers
// of ox::KeyCode (Escape, Backspace and a controller's B as the Back key), F11 or Alt+Enter
// for fullscreen, and SDL2_mixer audio.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/sdl/FrameDiff.h"
#include "backend/sdl/SdlAudio.h"
#include "ox/Backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct _SDL_GameController;
struct SDL_Rect;

namespace ox {

class Director;
class SdlDrawer;

// How the window draws.
enum class WindowRenderer {
    Automatic,  // The GPU through SDL_Renderer where there is a hardware one, else Software
    Gpu,        // SDL_Renderer's accelerated driver even when it is a software GL (or SDL's software one)
    Software,   // The shared rasterizer into the window's own pixels, presenting only what changed
};

// A window's place and size, in the desktop's window units.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// What the window is and where it opens.
struct WindowSetup {
    static constexpr int kCentred = -1;  // x or y: centred on the first display

    std::string title;
    std::string appId;  // The window's class (X11) and app id (Wayland); empty: SDL's own
    Image icon;         // The window's icon; empty: none
    WindowRect place{kCentred, kCentred, 450, 800};
    bool fullscreen = false;  // Opens fullscreen; place is where it returns to
};

class SdlBackend : public Backend {
  public:
    static constexpr int kDefaultWidth = 450;
    static constexpr int kDefaultHeight = 800;

    explicit SdlBackend(const std::string& title, int width = kDefaultWidth, int height = kDefaultHeight,
                        WindowRenderer renderer = WindowRenderer::Automatic);
    explicit SdlBackend(const WindowSetup& setup, WindowRenderer renderer = WindowRenderer::Automatic);
    // The part of each display that windows may use (without panels and docks); empty
    // when there is no display.
    [[nodiscard]] static std::vector<WindowRect> usableAreas();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    [[nodiscard]] bool isOpen() const { return window_ && (renderer_ || !gpu_); }  // False: no display
    [[nodiscard]] const std::string& error() const { return error_; }              // Why it is not open
    [[nodiscard]] bool hasVsync() const { return vsync_; }  // Presenting waits for the display
    [[nodiscard]] SDL_Window* window() const { return window_; }
    [[nodiscard]] SDL_Renderer* renderer() const { return renderer_; }  // Null when drawing in software
    // "software window", or the SDL_Renderer driver and the GL renderer behind it.
    [[nodiscard]] const std::string& rendererName() const { return rendererName_; }
    // True when the last present drew and showed a frame (false: it was the same as the one before).
    [[nodiscard]] bool lastFrameShown() const { return lastShown_; }
    int settleAudio() { return audio_.settle(); }  // SdlAudio::settle
    // Reads the open controllers (every call while one is open) and looks for controllers
    // plugged in or pulled out (at most once every kDeviceLookMs while none is open); each
    // event pump starts with it. True when that left events to take.
    bool lookAtControllers();
    // Milliseconds until lookAtControllers() has something to do: kControllerReadMs while a
    // controller is open, the time to the next look for devices otherwise, -1 without the
    // controller subsystem. A loop that sleeps wakes for it.
    [[nodiscard]] int controllersDue() const;
    static constexpr int kControllerReadMs = 16;  // A frame at 60 Hz
    static constexpr int kDeviceLookMs = 1000;
    [[nodiscard]] unsigned long framesShown() const { return framesShown_; }
    [[nodiscard]] Letterbox letterbox() const;  // Where the surface lies in the window's pixels
    void toggleFullscreen();
    [[nodiscard]] bool isFullscreen() const;
    // Where the window is when it is not fullscreen (fullscreen: where it returns to).
    [[nodiscard]] WindowRect windowedPlace() const;
    // Called when the window loses the keyboard focus, after a held touch is cancelled
    // (the launcher pauses the game there).
    void setFocusLostHandler(std::function<void()> handler) { focusLost_ = std::move(handler); }
    void hide();  // Takes the window off the screen (it still draws off-screen renders)
    // Draws a list through the GPU path into width x height pixels off-screen and reads
    // them back (the software path is renderOffscreen); false when the renderer cannot.
    bool renderOnGpu(const DrawList& list, const Color4F& clear, const Size& designSize, int width,
                     int height, Image& out);

    // The surface the game was laid out for: the window's drawable pixels when it opened.
    // It stays when the window is resized; the frame is scaled to fit.
    [[nodiscard]] Size frameSize() const override;
    void pumpEvents(InputSink& sink) override;
    bool measureImage(const std::string& fullPath, int& width, int& height) override;
    bool loadImage(const std::string& fullPath, Image& out) override;
    bool saveImage(const std::string& fullPath, const Image& image, bool withAlpha) override;
    [[nodiscard]] Size measureText(const std::string& fontFile, float fontSize,
                                   const std::string& text) override;
    void present(const DrawList& list, const Color4F& clear, const Size& designSize) override;
    // Draws the list whole on the GPU path and presents it, as if everything changed
    // (for benchmarks of the drawing itself); false when the window does not draw on the GPU.
    bool presentWhole(const DrawList& list, const Color4F& clear, const Size& designSize);
    bool renderOffscreen(const DrawList& list, const Color4F& clear, const Size& designSize, int width,
                         int height, Image& out) override;
    AudioDevice& audio() override { return audio_; }
    void openURL(const std::string& url) override;

  protected:
    // The app leaves the screen (a held touch is cancelled, the sink hears of the
    // background) and comes back; each acts once, however often it is called.
    void leaveScreen(InputSink& sink);
    void returnToScreen(InputSink& sink);
    void loseFocus(InputSink& sink);  // A held touch is cancelled, then the focus-lost handler runs

  private:
    Vec2 toDesign(int windowX, int windowY) const;  // A mouse position in design points
    // A controller's stick or trigger crossing half way is a press of its direction, falling
    // back below a quarter its release.
    void axisMoved(InputSink& sink, int axis, int value);
    [[nodiscard]] bool openWindow(const WindowSetup& setup, bool gpu);
    [[nodiscard]] Size outputSize() const;  // The window's drawable pixels now
    bool presentSoftware(const DrawList& list, const Color4F& clear, const Size& designSize);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlDrawer> drawer_;
    bool gpu_ = true;
    Image frame_;                       // Software: the frame at the letterbox's size, kept between frames
    FrameDiff softDiff_;                // Software: what changed since the frame was last drawn
    std::vector<SDL_Rect> shownRects_;  // Software: the window's rectangles sent this frame
    Size surface_;
    WindowRect windowed_;  // Where the window returns to from fullscreen
    std::string rendererName_;
    unsigned long framesShown_ = 0;
    bool lastShown_ = false;
    std::string error_;
    bool videoReady_ = false;
    bool vsync_ = false;
    bool touching_ = false;    // The left button is down and its touch has begun
    bool background_ = false;  // Off the screen (minimised, or a hidden page)
    bool controllersReady_ = false;
    std::vector<_SDL_GameController*> controllers_;
    uint64_t nextDeviceLook_ = 0;  // SDL_GetTicks64() of the next look for plugged devices
    int axisHeld_[6] = {};         // Per SDL controller axis: -1, 0 or 1 as last reported
    std::function<void()> focusLost_;
    SdlAudio audio_;
};

// Runs the director's frame loop in the window until quit is requested or beforeFrame
// (called at the start of every frame, when given) returns false: real frame times (a
// stall is capped so animations do not jump), paced by vsync or by waiting out the
// director's frame interval. After a frame that showed nothing new it sleeps until the
// next event or the next tick; once the director is at rest (Director::quietFrames) it
// runs no frame at all until an event or a post from another thread comes (blocked, no
// timer), unless awaiting (when given, asked after each frame) says something started in
// a frame is on its way that neither will announce (a host call queued for beforeFrame).
// While at rest the audio device is let go (SdlAudio::rest), and the loop wakes only to
// read an open controller or to look for one plugged in (SdlBackend::controllersDue).
// Returns 0, or 1 when the window is not open.
int runWindowLoop(SdlBackend& backend, Director& director, const std::function<bool()>& beforeFrame = {},
                  const std::function<bool()>& awaiting = {});

}  // namespace ox
