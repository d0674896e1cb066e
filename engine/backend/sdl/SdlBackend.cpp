// The SDL2 window, its event pump and presenting frames drawn by the shared rasterizer.
#include "backend/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "ox/Director.h"
#include "ox/Node.h"
#include "render/Rasterizer.h"

namespace ox {

SdlBackend::SdlBackend(const std::string& title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    videoReady_ = true;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE);
    if (!window_) {
        error_ = SDL_GetError();
        return;
    }
    SDL_SetWindowMinimumSize(window_, 90, 160);
    // Prefer a display-synchronised renderer, fall back to the software one.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error_ = SDL_GetError();
        return;
    }
    SDL_RendererInfo info;
    vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

SdlBackend::~SdlBackend() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlBackend::setTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

Size SdlBackend::frameSize() const {
    int w = 0;
    int h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {float(w), float(h)};
}

Vec2 SdlBackend::toDesign(int windowX, int windowY) const {
    // Mouse positions are in window units; the drawable may have more pixels than that.
    int ww = 0;
    int wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Size pixels = frameSize();
    const float px = ww > 0 ? float(windowX) * pixels.width / float(ww) : float(windowX);
    const float py = wh > 0 ? float(windowY) * pixels.height / float(wh) : float(windowY);
    if (GLView* view = Director::getInstance()->getOpenGLView()) return view->convertToDesign(px, py);
    return {px, pixels.height - py};
}

void SdlBackend::pumpEvents(InputSink& sink) {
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
            case SDL_KEYUP:
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE) {
                    sink.keyReleased(int(KeyCode::BACK));
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !background_) {
                    // A touch held while the window goes away never ends on its own.
                    if (touching_) {
                        touching_ = false;
                        sink.touchCancelled(0);
                    }
                    background_ = true;
                    sink.enterBackground();
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && background_) {
                    background_ = false;
                    sink.enterForeground();
                }
                break;
            default:
                break;
        }
    }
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
    if (!renderer_) return;
    const Size pixels = frameSize();
    const int w = int(pixels.width);
    const int h = int(pixels.height);
    if (w <= 0 || h <= 0) return;
    render::rasterize(list, clear, designSize, w, h, frame_);

    if (!texture_ || textureWidth_ != w || textureHeight_ != h) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture_) return;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        textureWidth_ = w;
        textureHeight_ = h;
    }
    SDL_UpdateTexture(texture_, nullptr, frame_.rgba.data(), w * 4);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

bool SdlBackend::renderOffscreen(const DrawList& list, const Color4F& clear, const Size& designSize,
                                 int width, int height, Image& out) {
    if (width <= 0 || height <= 0) return false;
    render::rasterize(list, clear, designSize, width, height, out);
    return true;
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

int runWindowLoop(SdlBackend& backend, Director& director, const std::function<bool()>& beforeFrame) {
    if (!backend.isOpen()) return 1;
    constexpr double kLongestStep = 0.1;  // A longer stall advances the game by this much only
    if (GLView* view = director.getOpenGLView()) backend.setTitle(view->getViewName());

    const double tick = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (!director.quitRequested()) {
        const Uint64 start = SDL_GetPerformanceCounter();
        const double dt = std::min(double(start - last) / tick, kLongestStep);
        last = start;
        if (beforeFrame && !beforeFrame()) break;
        // The director pumps the window's events itself, in its fixed frame order.
        director.mainLoop(float(dt));

        // Without vsync (or when it does not hold presenting back) wait out the interval.
        const double interval = std::max(double(director.getAnimationInterval()), 0.001);
        const double spent = double(SDL_GetPerformanceCounter() - start) / tick;
        if (spent < interval) SDL_Delay(Uint32((interval - spent) * 1000.0));
    }
    return 0;
}

}  // namespace ox
