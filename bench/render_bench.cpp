// Rasterizing a full play frame (bench/PlayScene.h) at the default window size and at a
// phone's full HD.
#include <benchmark/benchmark.h>

#include "PlayScene.h"

namespace {

using oxbench::kDesignH;
using oxbench::kDesignW;

void BM_RasterizeFrame(benchmark::State& state) {
    oxbench::PlayScene frame;
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const ox::Size visible(kDesignH * float(width) / float(height), kDesignH);
    ox::Image out;
    for (auto _ : state) {
        ox::render::rasterize(frame.list(), {0.f, 0.f, 0.f, 1.f}, visible, width, height, out);
        benchmark::DoNotOptimize(out.rgba.data());
    }
    state.counters["commands"] = double(frame.list().commands().size());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RasterizeFrame)->Args({450, 800})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

}  // namespace
