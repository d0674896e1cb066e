// A frame of the title screen as the software window makes it, at 450 x 800 and at a
// phone's full HD (1080 x 1920), without the display: the guide under the title piece fades forever, so
// every frame advances the game, refreshes the kept draw list, finds the changed region
// (FrameDiff) and draws it. The anchor fills a square of the guide's region's size with
// the next shade of a fade, as bench/window_anchor does before it sends the square. Each counts
// the region's pixels a frame (region_px). With a third argument of 1 each frame starts
// from cold caches, as a window's frame does after sleeping while other processes ran:
// between frames (not timed) a walk over twice the last level's size evicts them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "HeadlessTitle.h"
#include "backend/headless/HeadlessBackend.h"
#include "backend/sdl/FrameDiff.h"
#include "game/TitleMain.h"
#include "ox/ox.h"
#include "render/Rasterizer.h"

namespace {

constexpr float kDt = 1.f / 60.f;

constexpr int kColdFrames = 300;  // Each evicts 64 MB first, untimed

void evictCaches() {
    static std::vector<uint8_t> junk(size_t(64) << 20);
    for (size_t i = 0; i < junk.size(); i += 64) ++junk[i];
    benchmark::DoNotOptimize(junk.data());
}

// Between two timed frames: the caches evicted when state's third argument asks for it.
void between(benchmark::State& state) {
    if (state.range(2) == 0) return;
    state.PauseTiming();
    evictCaches();
    state.ResumeTiming();
}

class TitleWindow {
  public:
    TitleWindow(int width, int height)
        : width_(width), height_(height), title_(ox::Size(float(width), float(height))) {
        frame_.width = width;
        frame_.height = height;
        frame_.rgba.resize(size_t(width) * size_t(height) * 4);
        for (int i = 0; i < 60; ++i) step();  // Past the first frames, the kept background drawn
    }
    TitleWindow(const TitleWindow&) = delete;
    TitleWindow& operator=(const TitleWindow&) = delete;

    // One frame: the game's step, then the window's drawing of what changed. Returns the
    // pixels drawn.
    int64_t step() {
        ox::Director* director = ox::Director::getInstance();
        director->mainLoop(kDt);
        const ox::DrawList& list = director->refreshDrawList();
        const ox::Size visible = director->getVisibleSize();
        const ox::Color4F clear = director->getClearColor();
        const ox::Letterbox box{1.f, 0, 0, width_, height_};
        const ox::PixelRect dirty =
            diff_.update(list, ox::designToPixels(visible, box),
                         ox::frameKey(clear, visible, box, width_, height_), width_, height_);
        if (dirty.empty()) return 0;
        int64_t pixels = 0;
        for (const ox::PixelRect& r : diff_.regions()) {
            ox::render::rasterizeRegion(list, clear, visible, frame_, r.x, r.y, r.x + r.w, r.y + r.h);
            pixels += r.area();
        }
        return pixels;
    }

  private:
    int width_;
    int height_;
    oxbench::HeadlessTitle title_;
    ox::FrameDiff diff_;
    ox::Image frame_;
};

void BM_TitleFadeFrame(benchmark::State& state) {
    TitleWindow window(int(state.range(0)), int(state.range(1)));
    int64_t pixels = 0;
    for (auto _ : state) {
        between(state);
        pixels += window.step();
    }
    state.counters["region_px"] = benchmark::Counter(double(pixels), benchmark::Counter::kAvgIterations);
}

// The anchor: the guide's region (64 design points and a pixel on each side, 38 pixels
// square at 450 x 800 and 88 at 1080 x 1920) filled with one shade.
void BM_FadeSquareAnchor(benchmark::State& state) {
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const int side = 64 * height / 1439 + 3;
    ox::Image frame;
    frame.width = width;
    frame.height = height;
    frame.rgba.resize(size_t(width) * size_t(height) * 4);
    const int x0 = (width - side) / 2;
    const int y0 = (height - side) / 2;
    unsigned shade = 0;
    for (auto _ : state) {
        between(state);
        shade = (shade + 8) & 255;
        for (int y = y0; y < y0 + side; ++y) {
            uint8_t* row = &frame.rgba[(size_t(y) * size_t(width) + size_t(x0)) * 4];
            std::fill(row, row + size_t(side) * 4, uint8_t(shade));
        }
        benchmark::DoNotOptimize(frame.rgba.data());
    }
    state.counters["region_px"] = side * side;
}

// Each at both sizes, warm, and cold for kColdFrames frames.
void registerWarmAndCold(const char* name, void (*run)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, run)
        ->Args({450, 800, 0})
        ->Args({1080, 1920, 0})
        ->Unit(benchmark::kMicrosecond)
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark(name, run)
        ->Args({450, 800, 1})
        ->Args({1080, 1920, 1})
        ->Iterations(kColdFrames)
        ->Unit(benchmark::kMicrosecond)
        ->MeasureProcessCPUTime();
}

const bool kRegistered = [] {
    registerWarmAndCold("BM_TitleFadeFrame", BM_TitleFadeFrame);
    registerWarmAndCold("BM_FadeSquareAnchor", BM_FadeSquareAnchor);
    return true;
}();

}  // namespace
