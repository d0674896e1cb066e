// The SDL2 window, its event pump, presenting frames drawn on the GPU and the frame loop.
#include "backend/sdl/SdlBackend.h"

#include "SdlDrawer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ox/Director.h"
#include "ox/MainThread.h"
#include "ox/Node.h"
#include "render/Rasterizer.h"

namespace ox {

namespace {

// The GL renderer's name when the SDL renderer draws through OpenGL; empty otherwise.
std::string glRendererName() {
#ifdef __EMSCRIPTEN__
    return {};
#else
    if (!SDL_GL_GetCurrentContext()) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
#endif
}

// Copies rows of RGBA pixels into the window's pixels. The formats windows use (the same
// bytes, or blue and red swapped, as X and most desktops have it) go row by row, the swap
// four pixels at a time in SSE2 (twice as fast as SDL's conversion); any other format
// through SDL.
void copyToWindow(const uint8_t* from, size_t fromPitch, uint8_t* to, size_t toPitch, int width, int height,
                  Uint32 format) {
    const size_t bytes = size_t(width) * 4;
    const bool little = SDL_BYTEORDER == SDL_LIL_ENDIAN;
    const bool same = format == SDL_PIXELFORMAT_RGBA32 || (little && format == SDL_PIXELFORMAT_XBGR8888);
    const bool swapped = little && (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_XRGB8888);
    if (!same && !swapped) {
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, from, int(fromPitch), format, to,
                          int(toPitch));
        return;
    }
    for (int y = 0; y < height; ++y, from += fromPitch, to += toPitch) {
        if (same) {
            std::memcpy(to, from, bytes);
            continue;
        }
        size_t x = 0;
#if defined(__SSE2__)
        const __m128i kept = _mm_set1_epi32(int(0xff00ff00u));
        const __m128i low = _mm_set1_epi32(0xff);
        for (; x + 16 <= bytes; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
            const __m128i moved = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low),
                                               _mm_slli_epi32(_mm_and_si128(v, low), 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(_mm_and_si128(v, kept), moved));
        }
#endif
        for (; x < bytes; x += 4) {
            uint32_t v;
            std::memcpy(&v, from + x, 4);
            v = (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
            std::memcpy(to + x, &v, 4);
        }
    }
}

// True for a GL that draws on the CPU: it gives the window nothing a GPU would.
bool isSoftwareGl(const std::string& glName) {
    for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "lavapipe"}) {
        if (glName.find(cpu) != std::string::npos) return true;
    }
    return false;
}

// The keys the game knows; NONE for the others.
KeyCode keyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            return KeyCode::BACK;
        case SDLK_LEFT:
            return KeyCode::LEFT;
        case SDLK_RIGHT:
            return KeyCode::RIGHT;
        case SDLK_UP:
            return KeyCode::UP;
        case SDLK_DOWN:
            return KeyCode::DOWN;
        case SDLK_TAB:
            return KeyCode::TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::ENTER;
        case SDLK_SPACE:
            return KeyCode::SPACE;
        case SDLK_1:
        case SDLK_KP_1:
            return KeyCode::KEY_1;
        case SDLK_2:
        case SDLK_KP_2:
            return KeyCode::KEY_2;
        case SDLK_3:
        case SDLK_KP_3:
            return KeyCode::KEY_3;
        case SDLK_a:
            return KeyCode::KEY_A;
        case SDLK_d:
            return KeyCode::KEY_D;
        case SDLK_e:
            return KeyCode::KEY_E;
        case SDLK_p:
            return KeyCode::KEY_P;
        case SDLK_q:
            return KeyCode::KEY_Q;
        case SDLK_s:
            return KeyCode::KEY_S;
        case SDLK_w:
            return KeyCode::KEY_W;
        default:
            return KeyCode::NONE;
    }
}

KeyCode buttonOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return KeyCode::PAD_A;
        case SDL_CONTROLLER_BUTTON_B:
            return KeyCode::BACK;
        case SDL_CONTROLLER_BUTTON_X:
            return KeyCode::PAD_X;
        case SDL_CONTROLLER_BUTTON_Y:
            return KeyCode::PAD_Y;
        case SDL_CONTROLLER_BUTTON_START:
            return KeyCode::PAD_START;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return KeyCode::PAD_LEFT_SHOULDER;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return KeyCode::PAD_RIGHT_SHOULDER;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return KeyCode::PAD_LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return KeyCode::PAD_RIGHT;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return KeyCode::PAD_UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return KeyCode::PAD_DOWN;
        default:
            return KeyCode::NONE;
    }
}

}  // namespace

SdlBackend::SdlBackend(const std::string& title, int width, int height, WindowRenderer renderer)
    : SdlBackend(
          WindowSetup{title, {}, {}, {WindowSetup::kCentred, WindowSetup::kCentred, width, height}, false},
          renderer) {}

SdlBackend::SdlBackend(const WindowSetup& setup, WindowRenderer renderer) {
    // The class is read when the video subsystem starts; a class set in the environment stays.
    if (!setup.appId.empty()) {
        setenv("SDL_VIDEO_X11_WMCLASS", setup.appId.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", setup.appId.c_str(), 0);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    videoReady_ = true;
    // Controllers are optional: without the subsystem the keyboard still plays. Those
    // already plugged in arrive as device-added events with the first pump. SDL would read
    // the controllers and look for new devices in every event pump (a walk of its drivers
    // and two polls of the device monitors each frame, with no controller plugged in too);
    // the backend does it itself, in lookAtControllers().
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    controllersReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!openWindow(setup, renderer != WindowRenderer::Software)) return;
    if (renderer == WindowRenderer::Automatic && gpu_ && isSoftwareGl(glRendererName())) {
        // A GL on the CPU: the window's own pixels, redrawn and sent only where they
        // changed, cost far less than a GL frame and its whole-window present.
        drawer_.reset();
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (!openWindow(setup, false)) return;
    }
    // Shown once it has its icon and state, so that the desktop sees the window whole.
    SDL_ShowWindow(window_);
    const Size pixels = outputSize();
    surface_ = pixels;
}

std::vector<WindowRect> SdlBackend::usableAreas() {
    std::vector<WindowRect> areas;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return areas;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
            areas.push_back({r.x, r.y, r.w, r.h});
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return areas;
}

bool SdlBackend::openWindow(const WindowSetup& setup, bool gpu) {
    gpu_ = gpu;
    const auto at = [](int v) { return v == WindowSetup::kCentred ? int(SDL_WINDOWPOS_CENTERED) : v; };
    window_ = SDL_CreateWindow(setup.title.c_str(), at(setup.place.x), at(setup.place.y), setup.place.width,
                               setup.place.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window_) {
        error_ = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 90, 160);
    if (setup.icon.width > 0 && setup.icon.height > 0 &&
        setup.icon.rgba.size() == size_t(setup.icon.width) * size_t(setup.icon.height) * 4) {
        // SDL copies the pixels into the window's icon property.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(setup.icon.rgba.data()),
                                                               setup.icon.width, setup.icon.height, 32,
                                                               setup.icon.width * 4, SDL_PIXELFORMAT_RGBA32);
        if (icon) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        }
    }
    windowed_ = windowedPlace();
    if (setup.fullscreen && SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        std::fprintf(stderr, "window: fullscreen: %s\n", SDL_GetError());
    if (!gpu) {
        // The window's pixels stay ours between frames (SDL's own framebuffer, no GL).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!SDL_GetWindowSurface(window_)) {
            error_ = SDL_GetError();
            return false;
        }
        rendererName_ = "software window";
        return true;
    }
    // The accelerated renderer where there is one (display-synchronised if it can be),
    // SDL's software renderer otherwise.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error_ = SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        rendererName_ = info.name ? info.name : "";
    }
    if (const std::string gl = glRendererName(); !gl.empty()) rendererName_ += " (" + gl + ")";
    drawer_ = std::make_unique<SdlDrawer>(renderer_);
    return true;
}

Size SdlBackend::outputSize() const {
    int w = 0;
    int h = 0;
    if (renderer_)
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    else if (window_)
        SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {float(w), float(h)};
}

SdlBackend::~SdlBackend() {
    drawer_.reset();  // Its textures go before their renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    for (SDL_GameController* controller : controllers_) SDL_GameControllerClose(controller);
    if (controllersReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Size SdlBackend::frameSize() const {
    return surface_;
}

Letterbox SdlBackend::letterbox() const {
    const Size out = outputSize();
    return fitLetterbox(int(surface_.width), int(surface_.height), int(out.width), int(out.height));
}

bool SdlBackend::isFullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

WindowRect SdlBackend::windowedPlace() const {
    if (!window_ || isFullscreen()) return windowed_;
    WindowRect place;
    SDL_GetWindowPosition(window_, &place.x, &place.y);
    SDL_GetWindowSize(window_, &place.width, &place.height);
    return place;
}

void SdlBackend::toggleFullscreen() {
    if (!window_) return;
    const bool full = isFullscreen();
    if (!full) windowed_ = windowedPlace();
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        std::fprintf(stderr, "window: fullscreen: %s\n", SDL_GetError());
    if (drawer_) drawer_->invalidate();
    softDiff_.forget();
}

void SdlBackend::hide() {
    if (window_) SDL_HideWindow(window_);
}

Vec2 SdlBackend::toDesign(int windowX, int windowY) const {
    // Mouse positions are in window units; the drawable may have more pixels than that,
    // and the frame lies in its letterbox.
    int ww = 0;
    int wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Size out = outputSize();
    const float ox = ww > 0 ? float(windowX) * out.width / float(ww) : float(windowX);
    const float oy = wh > 0 ? float(windowY) * out.height / float(wh) : float(windowY);
    const Letterbox box = letterbox();
    const float scale = box.scale > 0.f ? box.scale : 1.f;
    const float px = (ox - float(box.x)) / scale;
    const float py = (oy - float(box.y)) / scale;
    if (GLView* view = Director::getInstance()->getOpenGLView()) return view->convertToDesign(px, py);
    return {px, surface_.height - py};
}

bool SdlBackend::lookAtControllers() {
    if (!controllersReady_) return false;
    const Uint64 now = SDL_GetTicks64();
    if (controllers_.empty() && now < nextDeviceLook_) return false;
    // Reads the open controllers and finds the devices plugged in or pulled out since.
    SDL_GameControllerUpdate();
    nextDeviceLook_ = now + kDeviceLookMs;
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

int SdlBackend::controllersDue() const {
    if (!controllersReady_) return -1;
    if (!controllers_.empty()) return kControllerReadMs;
    const Uint64 now = SDL_GetTicks64();
    return now >= nextDeviceLook_ ? 0 : int(nextDeviceLook_ - now);
}

void SdlBackend::pumpEvents(InputSink& sink) {
    lookAtControllers();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                sink.quit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !touching_ && !background_) {
                    touching_ = true;
                    sink.touchBegan(0, toDesign(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (touching_) sink.touchMoved(0, toDesign(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && touching_) {
                    touching_ = false;
                    sink.touchEnded(0, toDesign(e.button.x, e.button.y));
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11 ||
                    (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0)) {
                    if (!e.key.repeat) toggleFullscreen();
                } else if (const KeyCode key = keyOf(e.key.keysym.sym);
                           key != KeyCode::NONE && !background_) {
                    sink.keyPressed(int(key));
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                if (drawer_) drawer_->invalidate();
                softDiff_.forget();
                break;
            case SDL_KEYUP:
                if (const KeyCode key = keyOf(e.key.keysym.sym); key != KeyCode::NONE)
                    sink.keyReleased(int(key));
                break;
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which))
                    controllers_.push_back(controller);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                std::erase_if(controllers_, [&](SDL_GameController* controller) {
                    const bool gone =
                        SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == e.cdevice.which;
                    if (gone) SDL_GameControllerClose(controller);
                    return gone;
                });
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (const KeyCode key = buttonOf(e.cbutton.button); key != KeyCode::NONE) {
                    if (e.type == SDL_CONTROLLERBUTTONUP)
                        sink.keyReleased(int(key));
                    else if (!background_)
                        sink.keyPressed(int(key));
                }
                break;
            case SDL_CONTROLLERAXISMOTION:
                axisMoved(sink, e.caxis.axis, e.caxis.value);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    leaveScreen(sink);
                else if (e.window.event == SDL_WINDOWEVENT_RESTORED)
                    returnToScreen(sink);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    loseFocus(sink);
                // What the window showed may be gone: the next frame is drawn whole.
                if (e.window.event != SDL_WINDOWEVENT_MOVED) {
                    if (drawer_) drawer_->invalidate();
                    softDiff_.forget();
                }
                break;
            default:
                break;
        }
    }
}

void SdlBackend::axisMoved(InputSink& sink, int axis, int value) {
    // Per axis: the code of its negative and its positive direction (a trigger has only the
    // positive one).
    struct Directions {
        KeyCode negative;
        KeyCode positive;
    };
    static constexpr Directions kAxes[6] = {
        {KeyCode::PAD_LEFT, KeyCode::PAD_RIGHT},  // SDL_CONTROLLER_AXIS_LEFTX
        {KeyCode::PAD_UP, KeyCode::PAD_DOWN},     // SDL_CONTROLLER_AXIS_LEFTY (down is positive)
        {KeyCode::NONE, KeyCode::NONE},           // right stick: unused
        {KeyCode::NONE, KeyCode::NONE},
        {KeyCode::NONE, KeyCode::PAD_LEFT_TRIGGER},  // SDL_CONTROLLER_AXIS_TRIGGERLEFT
        {KeyCode::NONE, KeyCode::PAD_RIGHT_TRIGGER},
    };
    if (axis < 0 || axis >= 6) return;
    constexpr int kPress = 16384;   // Half way
    constexpr int kRelease = 8192;  // A quarter: a stick resting near the middle does not chatter
    int& held = axisHeld_[axis];
    int now = held;
    if (value >= kPress)
        now = 1;
    else if (value <= -kPress)
        now = -1;
    else if (value > -kRelease && value < kRelease)
        now = 0;
    if (now == held) return;
    const auto code = [&](int direction) {
        return direction < 0 ? kAxes[axis].negative : kAxes[axis].positive;
    };
    if (held != 0 && code(held) != KeyCode::NONE) sink.keyReleased(int(code(held)));
    held = now;
    if (held != 0 && code(held) != KeyCode::NONE && !background_) sink.keyPressed(int(code(held)));
}

void SdlBackend::leaveScreen(InputSink& sink) {
    if (background_) return;
    // A touch held while the window goes away never ends on its own.
    if (touching_) {
        touching_ = false;
        sink.touchCancelled(0);
    }
    background_ = true;
    sink.enterBackground();
}

void SdlBackend::loseFocus(InputSink& sink) {
    // The button's release goes to whichever window has the focus now.
    if (touching_) {
        touching_ = false;
        sink.touchCancelled(0);
    }
    if (focusLost_) focusLost_();
}

void SdlBackend::returnToScreen(InputSink& sink) {
    if (!background_) return;
    background_ = false;
    sink.enterForeground();
}

bool SdlBackend::measureImage(const std::string& fullPath, int& width, int& height) {
    return render::measurePng(fullPath, width, height);
}

bool SdlBackend::loadImage(const std::string& fullPath, Image& out) {
    return render::decodePng(fullPath, out);
}

bool SdlBackend::saveImage(const std::string& fullPath, const Image& image, bool withAlpha) {
    return render::encodePng(fullPath, image, withAlpha);
}

Size SdlBackend::measureText(const std::string& fontFile, float fontSize, const std::string& text) {
    return render::measureText(fontFile, fontSize, text);
}

void SdlBackend::present(const DrawList& list, const Color4F& clear, const Size& designSize) {
    lastShown_ = false;
    // A frame that draws what the last one drew is neither drawn nor presented.
    if (gpu_) {
        if (!renderer_ || !drawer_) return;
        if (drawer_->draw(list, clear, designSize, letterbox()) == SdlDrawer::Outcome::Unchanged) return;
        SDL_RenderPresent(renderer_);
    } else if (!presentSoftware(list, clear, designSize)) {
        return;
    }
    lastShown_ = true;
    ++framesShown_;
}

bool SdlBackend::presentWhole(const DrawList& list, const Color4F& clear, const Size& designSize) {
    if (!gpu_ || !renderer_ || !drawer_) return false;
    const Size out = outputSize();
    drawer_->drawWhole(list, clear, designSize, letterbox(), int(out.width), int(out.height));
    drawer_->invalidate();
    SDL_RenderPresent(renderer_);
    return true;
}

bool SdlBackend::presentSoftware(const DrawList& list, const Color4F& clear, const Size& designSize) {
    SDL_Surface* surface = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!surface || !(designSize.width > 0.f) || !(designSize.height > 0.f)) return false;
    const Letterbox box = fitLetterbox(int(surface_.width), int(surface_.height), surface->w, surface->h);
    if (box.width <= 0 || box.height <= 0) return false;

    // The frame is drawn at the letterbox's size; the region to redraw is found on it.
    const uint64_t key = frameKey(clear, designSize, box, surface->w, surface->h);
    const Letterbox local{box.scale, 0, 0, box.width, box.height};
    const PixelRect dirty =
        softDiff_.update(list, designToPixels(designSize, local), key, box.width, box.height);
    if (dirty.empty()) return false;

    const bool whole = dirty == PixelRect{0, 0, box.width, box.height};
    if (whole) {
        render::rasterize(list, clear, designSize, box.width, box.height, frame_);
        // The bars around the frame, in the clear colour.
        SDL_FillRect(surface, nullptr,
                     SDL_MapRGB(surface->format, Uint8(std::lround(std::clamp(clear.r, 0.f, 1.f) * 255.f)),
                                Uint8(std::lround(std::clamp(clear.g, 0.f, 1.f) * 255.f)),
                                Uint8(std::lround(std::clamp(clear.b, 0.f, 1.f) * 255.f))));
    }
    // Each changed region apart (a row and a column of a wave are two bands, not the
    // rectangle around both): redrawn, copied into the window and sent to the display.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    shownRects_.clear();
    const auto send = [&](const PixelRect& r) {
        if (!whole) render::rasterizeRegion(list, clear, designSize, frame_, r.x, r.y, r.x + r.w, r.y + r.h);
        auto* target = static_cast<uint8_t*>(surface->pixels) + size_t(box.y + r.y) * size_t(surface->pitch) +
                       size_t(box.x + r.x) * surface->format->BytesPerPixel;
        const uint8_t* source = frame_.rgba.data() + (size_t(r.y) * size_t(frame_.width) + size_t(r.x)) * 4;
        copyToWindow(source, size_t(frame_.width) * 4, target, size_t(surface->pitch), r.w, r.h,
                     surface->format->format);
        shownRects_.push_back({box.x + r.x, box.y + r.y, r.w, r.h});
    };
    if (whole) {
        send(dirty);
    } else {
        for (const PixelRect& r : softDiff_.regions()) send(r);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) return SDL_UpdateWindowSurface(window_) == 0;
    return SDL_UpdateWindowSurfaceRects(window_, shownRects_.data(), int(shownRects_.size())) == 0;
}

bool SdlBackend::renderOffscreen(const DrawList& list, const Color4F& clear, const Size& designSize,
                                 int width, int height, Image& out) {
    if (width <= 0 || height <= 0) return false;
    render::rasterize(list, clear, designSize, width, height, out);
    return true;
}

bool SdlBackend::renderOnGpu(const DrawList& list, const Color4F& clear, const Size& designSize, int width,
                             int height, Image& out) {
    if (!gpu_ || !renderer_ || !drawer_ || width <= 0 || height <= 0 || !SDL_RenderTargetSupported(renderer_))
        return false;
    SDL_Texture* target =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!target) return false;
    bool ok = SDL_SetRenderTarget(renderer_, target) == 0;
    if (ok) {
        drawer_->drawWhole(list, clear, designSize, fitLetterbox(width, height, width, height), width,
                           height);
        out.width = width;
        out.height = height;
        out.rgba.assign(size_t(width) * size_t(height) * 4, 0);
        ok =
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), width * 4) == 0;
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    SDL_DestroyTexture(target);
    drawer_->invalidate();
    return ok;
}

void SdlBackend::openURL(const std::string& url) {
    // Only web links are handed to the desktop's opener; anything else could name a
    // local file or program.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        std::fprintf(stderr, "openURL: not a web link, not opened: %s\n", url.c_str());
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0) std::fprintf(stderr, "openURL: %s\n", SDL_GetError());
}

int runWindowLoop(SdlBackend& backend, Director& director, const std::function<bool()>& beforeFrame,
                  const std::function<bool()>& awaiting) {
    if (!backend.isOpen()) return 1;
    constexpr double kLongestStep = 0.1;  // A longer stall advances the game by this much only

    // A closure posted from another thread wakes a resting loop with an event of its own,
    // which the event pump passes over.
    const Uint32 wake = SDL_RegisterEvents(1);
    const bool canRest = wake != Uint32(-1);
    if (canRest) {
        MainThread::setWaker([wake] {
            SDL_Event event{};
            event.type = wake;
            SDL_PushEvent(&event);
        });
    }

    const double tick = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (!director.quitRequested()) {
        const Uint64 start = SDL_GetPerformanceCounter();
        const double dt = std::min(double(start - last) / tick, kLongestStep);
        last = start;
        // Awaited at the start of the frame: its answer may have come just before the end,
        // for the next frame's beforeFrame. Asked only when this frame may end at rest
        // (one quiet frame short of it): an animation's frames ask nothing.
        const bool mayRest = canRest && director.quietFrames() + 1 >= Director::kSettledFrames;
        const bool awaitedBefore = mayRest && awaiting && awaiting();
        if (beforeFrame && !beforeFrame()) break;
        // The director pumps the window's events itself, in its fixed frame order.
        director.mainLoop(float(dt));
        const int audioDue = backend.settleAudio();

        const double interval = std::max(double(director.getAnimationInterval()), 0.001);
        if (mayRest && !awaitedBefore && !backend.lastFrameShown() && !director.quitRequested() &&
            director.quietFrames() >= Director::kSettledFrames && !(awaiting && awaiting())) {
            // Nothing runs, nothing is held, nothing is awaited and nothing new was shown:
            // no frame is built until an event or a post comes (what is awaited starts in
            // a frame, so none can begin meanwhile). An audio device still open wakes it
            // only to be let go, the controllers to be read or looked for; what they report
            // ends the rest. The frame after advances by one interval.
            for (int due = audioDue;; due = backend.settleAudio()) {
                const int controllers = backend.controllersDue();
                if (due < 0 || (controllers >= 0 && controllers < due)) due = controllers;
                if (due < 0) {
                    SDL_WaitEvent(nullptr);
                    break;
                }
                if (SDL_WaitEventTimeout(nullptr, due) || backend.lookAtControllers()) break;
            }
            last = SDL_GetPerformanceCounter() - Uint64(interval * tick);
            continue;
        }
        const double spent = double(SDL_GetPerformanceCounter() - start) / tick;
        if (spent >= interval) continue;
        const auto rest = int((interval - spent) * 1000.0);
        if (!backend.lastFrameShown()) {
            // Nothing new was shown: sleep until an event comes or the next tick is due.
            SDL_WaitEventTimeout(nullptr, rest);
        } else {
            // Presenting may not have waited for the display (no vsync, or a virtual
            // display): wait out the interval.
            SDL_Delay(Uint32(rest));
        }
    }
    if (canRest) MainThread::setWaker({});
    return 0;
}

}  // namespace ox
