// Rasterizing a full play frame (bench/PlayScene.h) at the default window size and at a
// phone's full HD, against the anchor of one memcpy of 8 MB (a 1080 x 1920 frame's bytes)
// timed in the same iterations: `ratio` is the frame's CPU time over the copy's. The third
// argument is 1 for the widest vector instructions the processor has, 0 for the baseline.
// BM_RasterizeFrame draws the same frame again and again (what stays still is drawn from
// what the rasterizer keeps); BM_RasterizeWaveFrame draws the wave's next frame each time,
// its turned squares in new places, as during a clearing wave.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstring>
#include <vector>

#include "PlayScene.h"

namespace {

using oxbench::kDesignH;
using oxbench::kDesignW;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void rasterizeFrames(benchmark::State& state, bool waveMoves) {
    oxbench::PlayScene frame;
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    ox::render::useVectors(state.range(2) != 0 ? ox::render::VectorWidth::Widest
                                               : ox::render::VectorWidth::Baseline);
    const ox::Size visible(kDesignH * float(width) / float(height), kDesignH);
    ox::Image out;
    constexpr size_t kCopied = size_t(8) << 20;
    std::vector<uint8_t> from(kCopied, 1);
    std::vector<uint8_t> to(kCopied, 2);
    double drawing = 0;
    double copying = 0;
    for (auto _ : state) {
        if (waveMoves) frame.advanceWave();
        const double start = threadSeconds();
        ox::render::rasterize(frame.list(), {0.f, 0.f, 0.f, 1.f}, visible, width, height, out);
        benchmark::DoNotOptimize(out.rgba.data());
        const double drawn = threadSeconds();
        std::memcpy(to.data(), from.data(), kCopied);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        copying += threadSeconds() - drawn;
        drawing += drawn - start;
        from[size_t(state.iterations()) % kCopied] ^= 1;  // A fresh source each time
    }
    const double n = double(state.iterations());
    state.counters["commands"] = double(frame.list().commands().size());
    state.counters["frame_ms"] = 1e3 * drawing / n;
    state.counters["memcpy_8MB_ms"] = 1e3 * copying / n;
    state.counters["ratio"] = copying > 0 ? drawing / copying : 0;
    state.counters["avx2"] = ox::render::drawsWithAvx2() ? 1 : 0;
    ox::render::useVectors(ox::render::VectorWidth::Widest);
}

void BM_RasterizeFrame(benchmark::State& state) {
    rasterizeFrames(state, false);
}
void BM_RasterizeWaveFrame(benchmark::State& state) {
    rasterizeFrames(state, true);
}
BENCHMARK(BM_RasterizeFrame)
    ->ArgsProduct({{450}, {800}, {1, 0}})
    ->ArgsProduct({{1080}, {1920}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterizeWaveFrame)
    ->ArgsProduct({{450}, {800}, {1, 0}})
    ->ArgsProduct({{1080}, {1920}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
