// A screenshot of the real game at a phone's full HD (1080 x 1920), as the scripted mode
// makes it: the title frame rasterized, then written as a PNG file with the screenshot
// writer's fast settings, against libpng's default settings (the anchor) in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "HeadlessTitle.h"
#include "backend/headless/HeadlessBackend.h"
#include "game/TitleMain.h"
#include "ox/ox.h"
#include "render/Rasterizer.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

class TitleFrame {
  public:
    TitleFrame() {
        ox::Director* director = ox::Director::getInstance();
        for (int i = 0; i < 30; ++i) director->mainLoop(1.f / 60.f);
        director->buildDrawList(list_);
        clear_ = director->getClearColor();
        visible_ = director->getVisibleSize();
        ox::render::rasterize(list_, clear_, visible_, kWidth, kHeight, image_);
    }
    void rasterize() { ox::render::rasterize(list_, clear_, visible_, kWidth, kHeight, image_); }
    [[nodiscard]] const ox::Image& image() const { return image_; }
    [[nodiscard]] std::string file() const { return title_.file("shot.png"); }

  private:
    oxbench::HeadlessTitle title_{ox::Size(float(kWidth), float(kHeight))};
    ox::DrawList list_;
    ox::Color4F clear_;
    ox::Size visible_;
    ox::Image image_;
};

void encode(benchmark::State& state, ox::render::PngEffort effort) {
    TitleFrame frame;
    for (auto _ : state) {
        if (!ox::render::encodePng(frame.file(), frame.image(), false, effort))
            state.SkipWithError("not written");
    }
    state.counters["bytes"] = double(std::filesystem::file_size(frame.file()));
}

// The whole screenshot: rasterizing and writing.
void BM_Screenshot(benchmark::State& state) {
    TitleFrame frame;
    for (auto _ : state) {
        frame.rasterize();
        if (!ox::render::encodePng(frame.file(), frame.image(), false)) state.SkipWithError("not written");
    }
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The title frame rasterized alone.
void BM_RasterizeTitle(benchmark::State& state) {
    TitleFrame frame;
    for (auto _ : state) frame.rasterize();
}
BENCHMARK(BM_RasterizeTitle)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_WritePngFast(benchmark::State& state) {
    encode(state, ox::render::PngEffort::Fast);
}
BENCHMARK(BM_WritePngFast)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The anchor: the writer as it was, libpng's default filters and zlib level.
void BM_WritePngSmall(benchmark::State& state) {
    encode(state, ox::render::PngEffort::Small);
}
BENCHMARK(BM_WritePngSmall)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
