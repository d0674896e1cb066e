// Drawing the play screen mid-wave (bench/PlayScene.h) in a 1080 x 1920 window on the GPU
// path, against the anchor: a plain SDL loop that draws the same textures with
// SDL_RenderCopyEx (and the solid layers with SDL_RenderFillRectF), each frame presented.
// Needs a display (bench/gpu_draw.sh runs it under Xvfb); skipped without one.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <memory>
#include <vector>

#include "PlayScene.h"
#include "backend/sdl/SdlBackend.h"

namespace {

// Two benchmarks draw one fixed draw list, which is never rebuilt during the timing, and each
// reports its frames per second. The first hands the whole list to the window on every iteration.
// The second turns the list into textures, rectangles and angles before timing starts, so that its
// loop holds only SDL calls. Both open their window through the same helper and must return at
// once when it gives them none.
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

std::unique_ptr<ox::SdlBackend> openWindow(benchmark::State& state) {
    auto window =
        std::make_unique<ox::SdlBackend>("gpu draw bench", kWidth, kHeight, ox::WindowRenderer::Gpu);
    // SkipWithError only marks the run as failed; it does not leave the function, so the null
    // return is what tells the caller to stop before its loop.
    if (!window->isOpen()) {
        state.SkipWithError(("no window: " + window->error()).c_str());
        return nullptr;
    }
    state.SetLabel(window->rendererName());
    return window;
}

void BM_WindowDrawsThePlayScreen(benchmark::State& state) {
    oxbench::PlayScene scene;
    auto window = openWindow(state);
    if (!window) return;
    // The design width follows from the window's shape, 1439 * 1080 / 1920 = 809.44, so that both
    // axes scale alike.
    const ox::Size design(oxbench::kDesignH * float(kWidth) / float(kHeight), oxbench::kDesignH);
    for (auto _ : state) window->presentWhole(scene.list(), {0.f, 0.f, 0.f, 1.f}, design);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time, because a frame's cost may lie in the GPU or in waiting, which this thread's CPU time
// would miss; the fps rate is taken over the same time.
BENCHMARK(BM_WindowDrawsThePlayScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// One picture or layer as a plain SDL program would draw it.
struct Plain {
    SDL_Texture* texture = nullptr;  // Null: a solid rectangle
    SDL_FRect rect{};                // Unturned, around its centre
    double angle = 0.0;              // Degrees, clockwise on the screen
    SDL_Color colour{};
};

void BM_PlainSdlLoopDrawsTheSameTextures(benchmark::State& state) {
    oxbench::PlayScene scene;
    auto window = openWindow(state);
    if (!window) return;
    SDL_Renderer* renderer = window->renderer();
    // Window pixels per design unit: sx and sy both come to 1920 / 1439, about 1.334.
    const float sx = float(kWidth) / (oxbench::kDesignH * float(kWidth) / float(kHeight));
    const float sy = float(kHeight) / oxbench::kDesignH;

    // The same pictures, uploaded once, and each command's rectangle and angle.
    std::vector<Plain> items;
    std::vector<SDL_Texture*> owned;
    for (const ox::DrawCommand& cmd : scene.list().commands()) {
        Plain item;
        if (cmd.kind == ox::DrawCommand::Kind::Picture && cmd.texture) {
            const auto& pixels = cmd.texture->pixels();
            item.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             cmd.texture->getPixelsWide(), cmd.texture->getPixelsHigh());
            SDL_UpdateTexture(item.texture, nullptr, pixels.data(), cmd.texture->getPixelsWide() * 4);
            SDL_SetTextureBlendMode(item.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(item.texture, SDL_ScaleModeLinear);  // Filtered as the window filters
            owned.push_back(item.texture);
        } else if (cmd.kind == ox::DrawCommand::Kind::Text) {
            const auto picture = ox::render::textPicture(cmd.fontFile, cmd.fontSize, sy, cmd.text);
            // Without this skip the texture would stay null and the text would be drawn as a solid
            // rectangle.
            if (!picture) continue;
            item.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             picture->width, picture->height);
            SDL_UpdateTexture(item.texture, nullptr, picture->rgba.data(), picture->width * 4);
            SDL_SetTextureBlendMode(item.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(item.texture, SDL_ScaleModeLinear);  // Filtered as the window filters
            owned.push_back(item.texture);
        }
        const ox::Affine& m = cmd.toWorld;
        // The lengths of the matrix's two axes give the scale without the turn: a command 62 wide
        // at scale 0.6 becomes about 49.6 pixels.
        const float w = std::hypot(m.a, m.b) * cmd.size.width * sx;
        const float h = std::hypot(m.c, m.d) * cmd.size.height * sy;
        const ox::Vec2 centre = m.apply({cmd.size.width / 2.f, cmd.size.height / 2.f});
        // Design y runs up and SDL's runs down, hence the flip: a centre at y 1250 lands 189 *
        // 1.334, about 252 pixels, from the top.
        item.rect = {centre.x * sx - w / 2.f, (oxbench::kDesignH - centre.y) * sy - h / 2.f, w, h};
        // Negated for the same flip: a = 0, b = 1 gives -90, a quarter turn anticlockwise on the
        // screen.
        item.angle = -std::atan2(m.b, m.a) * 180.0 / M_PI;
        item.colour = {cmd.color.r, cmd.color.g, cmd.color.b, cmd.color.a};
        items.push_back(item);
    }
    // Applies to the filled rectangles only, as textures carry their own blend mode; without it a
    // translucent layer would overwrite what lies beneath.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        // Set again each frame, since the clear uses the draw colour and the last filled rectangle
        // has changed it.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const Plain& item : items) {
            if (item.texture) {
                SDL_SetTextureColorMod(item.texture, item.colour.r, item.colour.g, item.colour.b);
                SDL_SetTextureAlphaMod(item.texture, item.colour.a);
                SDL_RenderCopyExF(renderer, item.texture, nullptr, &item.rect, item.angle, nullptr,
                                  SDL_FLIP_NONE);
            } else {
                SDL_SetRenderDrawColor(renderer, item.colour.r, item.colour.g, item.colour.b, item.colour.a);
                SDL_RenderFillRectF(renderer, &item.rect);
            }
        }
        SDL_RenderPresent(renderer);
    }
    // Must come before the function returns, while the window and its renderer still exist.
    for (SDL_Texture* texture : owned) SDL_DestroyTexture(texture);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainSdlLoopDrawsTheSameTextures)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
