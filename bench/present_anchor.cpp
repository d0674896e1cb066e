// The anchor of bench/wave_fps.sh: a plain SDL loop presenting a full-window texture. A
// window of WIDTH x HEIGHT with SDL's default renderer; each frame changes a band of a
// streaming texture's pixels, uploads the whole texture, copies it to the window and
// presents, for SECONDS. Paced as the game's window loop is (a frame every 1/60 s, waiting
// out what the frame left of it) unless --unpaced.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: present_anchor WIDTH HEIGHT SECONDS [--unpaced]\n");
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);
    const bool paced = !(argc > 4 && std::strcmp(argv[4], "--unpaced") == 0);
    if (width <= 0 || height <= 0 || SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("anchor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                                        SDL_TEXTUREACCESS_STREAMING, width, height)
                                    : nullptr;
    if (!texture) {
        std::fprintf(stderr, "present_anchor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::printf("renderer: %s\n", info.name ? info.name : "?");
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 40);
    const double tick = double(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    const double interval = 1.0 / 60.0;
    for (int frame = 0;; ++frame) {
        const Uint64 begun = SDL_GetPerformanceCounter();
        if (double(begun - start) / tick >= seconds) break;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        // A band of rows moves down the picture: what changes is not the whole frame.
        const int band = (frame * 16) % height;
        std::memset(&pixels[size_t(band) * size_t(width) * 4], frame & 255,
                    size_t(std::min(16, height - band)) * size_t(width) * 4);
        SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        const double spent = double(SDL_GetPerformanceCounter() - begun) / tick;
        if (paced && spent < interval) SDL_Delay(Uint32((interval - spent) * 1000.0));
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
