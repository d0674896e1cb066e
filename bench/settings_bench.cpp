// The settings store on the main thread: a frame that sets what a save sets (the high
// score, the three stocks, the gift flag and the jewels) against the same frame setting
// nothing, and against writing the file at once as a synchronous store would. The
// counter main_thread_writes is the write system calls the main thread made per frame,
// read from /proc/thread-self/io: 0 means the file work happened on the writer's thread;
// p99_us is the 99th percentile of the frames' own times.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchDirector.h"

namespace {

enum class Frame { Empty, SetsTheStore, SetsAndWritesAtOnce };

// Write system calls this thread has made so far.
long threadWriteCalls() {
    std::ifstream io("/proc/thread-self/io");
    for (std::string key; io >> key;) {
        long value = 0;
        io >> value;
        if (key == "syscw:") return value;
    }
    return 0;
}

void runFrames(benchmark::State& state, Frame kind) {
    std::string pattern = (std::filesystem::temp_directory_path() / "oxbow-bench-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data()) ? pattern : std::string();
    ox::HeadlessBackend backend(ox::Size(1080.f, 1920.f));
    oxbench::setUpDirector(backend);
    ox::Director* director = ox::Director::getInstance();
    director->runWithScene(ox::Scene::create());
    ox::Settings* store = ox::Settings::getInstance();
    store->open(folder);
    director->mainLoop(1.f / 60.f);

    int n = 0;
    std::vector<double> frameSeconds;
    frameSeconds.reserve(1 << 20);
    const long writesBefore = threadWriteCalls();
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        // Every frame's work is posted the same way, so the frames differ only in the sets.
        ox::MainThread::post([store, kind, &n] {
            if (kind == Frame::Empty) return;
            ++n;
            store->setIntegerForKey("HighScore", n);
            for (const char* key : {"Item1Cnt", "Item2Cnt", "Item3Cnt"}) store->setIntegerForKey(key, n % 7);
            store->setBoolForKey("START", true);
            store->setIntegerForKey("Jewel", n);
            if (kind == Frame::SetsAndWritesAtOnce) store->flush();
        });
        director->mainLoop(1.f / 60.f);
        if (frameSeconds.size() < frameSeconds.capacity())
            frameSeconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    std::sort(frameSeconds.begin(), frameSeconds.end());
    state.counters["p99_us"] =
        frameSeconds.empty() ? 0.0 : 1e6 * frameSeconds[frameSeconds.size() * 99 / 100];
    state.counters["main_thread_writes"] =
        benchmark::Counter(double(threadWriteCalls() - writesBefore), benchmark::Counter::kAvgIterations);
    store->flush();
    ox::Director::reset();
    std::filesystem::remove_all(folder);
}

void BM_EmptyFrame(benchmark::State& state) {
    runFrames(state, Frame::Empty);
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameThatSetsTheStore(benchmark::State& state) {
    runFrames(state, Frame::SetsTheStore);
}
BENCHMARK(BM_FrameThatSetsTheStore);

void BM_FrameThatSetsAndWritesTheStoreAtOnce(benchmark::State& state) {
    runFrames(state, Frame::SetsAndWritesAtOnce);
}
BENCHMARK(BM_FrameThatSetsAndWritesTheStoreAtOnce);

}  // namespace
