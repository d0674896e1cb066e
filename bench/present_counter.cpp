// Preloaded into a window program (LD_PRELOAD) by bench/wave_fps.sh: writes the time of
// every frame the program sends to the display (SDL_UpdateWindowSurface,
// SDL_UpdateWindowSurfaceRects, SDL_RenderPresent), one line of seconds on the monotonic
// clock per present, to the file PRESENT_LOG names (appended, so that the script may empty
// it to start a count). Then calls SDL's own function.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void notePresent() {
    static const int log = [] {
        const char* path = std::getenv("PRESENT_LOG");
        return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }();
    if (log < 0) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[32];
    const int n =
        std::snprintf(line, sizeof line, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    if (n > 0) (void)!write(log, line, size_t(n));
}

// SDL's function of that name, found past this library.
template <class Fn>
Fn next(const char* name) {
    void* fn = dlsym(RTLD_NEXT, name);
    if (!fn) {
        std::fprintf(stderr, "present_counter: no %s\n", name);
        std::abort();
    }
    return reinterpret_cast<Fn>(fn);
}

}  // namespace

extern "C" {

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static const auto real = next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
    notePresent();
    return real(window);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    static const auto real = next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
    notePresent();
    return real(window, rects, count);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto real = next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    notePresent();
    real(renderer);
}
}
