// The anchors of bench/window_cpu.sh: the least a window program can do. With WIDTH and
// HEIGHT alone: a window filled once, then blocked in SDL_WaitEvent until it is closed (the
// floor at rest). With SIDE too: a SIDE x SIDE square of it repainted 60 times a second and
// only that square sent to the display, each frame with the next shade of a fade (the floor
// of an animation that changes that many pixels, such as the title's fading guide).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: window_anchor WIDTH HEIGHT [SIDE]\n");
        return 2;
    }
    // The window's own pixels, sent to the display as they are (as the game's software
    // window does), not through a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("anchor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          std::atoi(argv[1]), std::atoi(argv[2]), 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) return 1;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 254, 253, 252));
    SDL_UpdateWindowSurface(window);
    SDL_Event e;
    if (argc == 3) {
        while (SDL_WaitEvent(&e)) {
            if (e.type == SDL_QUIT) break;
        }
    } else {
        const int side = std::atoi(argv[3]);
        SDL_Rect square{(surface->w - side) / 2, (surface->h - side) / 2, side, side};
        for (Uint32 frame = 0;; ++frame) {
            const Uint32 start = SDL_GetTicks();
            bool quit = false;
            while (SDL_PollEvent(&e)) quit = quit || e.type == SDL_QUIT;
            if (quit) break;
            const auto shade = Uint8(frame % 60 < 30 ? frame % 30 * 8 : 240 - frame % 30 * 8);
            SDL_FillRect(surface, &square, SDL_MapRGB(surface->format, shade, shade, shade));
            SDL_UpdateWindowSurfaceRects(window, &square, 1);
            const Uint32 spent = SDL_GetTicks() - start;
            if (spent < 16) SDL_Delay(16 - spent);
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
