// The heaviest frames of the real game on the headless runtime, each frame timed alone:
// a drop that clears three rows and three columns full of pickups, and a bomb over a
// board of pickups, from the frame of the drop (which sets the settings store) until the
// wave has settled; against the anchor of an empty frame of the same runtime (the board
// at rest). Reported as the 99th percentile and the worst frame, in microseconds: over
// every frame of the move (p99_us, max_us) and over the move's own frame alone
// (move_p99_us, move_max_us), the one frame that builds the whole wave.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "CountedAllocations.h"
#include "HeadlessTitle.h"
#include "backend/headless/HeadlessBackend.h"
#include "game/TitleMain.h"
#include "ox/ox.h"

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr int kFramesAfter = 90;  // The wave, the flying pickups and the new deal are over by then

class Game {
  public:
    Game() : title_(ox::Size(1080.f, 1920.f)), game_(title_.layer()) {
        for (int i = 0; i < 30; ++i) frame();  // Past the first frames of the title
    }

    static void frame() { ox::Director::getInstance()->mainLoop(kDt); }

    // Every square empty, then the given ones occupied, those on a pickup line carrying
    // the four pickup kinds in turn.
    void setBoard(bool (*occupied)(int, int), bool (*pickup)(int, int)) {
        int next = 0;
        for (int x = 0; x < 10; ++x) {
            for (int y = 0; y < 10; ++y) {
                const bool filled = occupied(x, y);
                game_->model().putBlock(x, y, !filled ? 9 : pickup(x, y) ? 10 + (next++ % 4) : 0);
            }
        }
    }

    // A three by three square dealt into slot 0, committed with its corner on (0, 0).
    void dropSquare() {
        for (int x = 0; x < 5; ++x) {
            for (int y = 0; y < 5; ++y) game_->model().setShapeCell(31, x, y, x < 3 && y < 3 ? 1 : 0);
        }
        game_->model().dealPiece(0, 31, 0, game_->Rand(0, 8));
        game_->showOffer(0);
        game_->SetInitMidPos();
        game_->placePieceAt(0, 0, 0);
    }

    TitleMain* game() { return game_; }

  private:
    oxbench::HeadlessTitle title_;
    TitleMain* game_;
};

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double percentile99(std::vector<double>& sorted) {
    return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
}

void report(benchmark::State& state, std::vector<double>& times) {
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    state.counters["p99_us"] = percentile99(times);
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["max_us"] = times.back();
    state.counters["frames"] = double(times.size());
}

// The move's own frames, one per iteration: the heaviest frame of all, told apart from
// the lighter frames that follow it.
void reportMoves(benchmark::State& state, std::vector<double>& moves) {
    if (moves.empty()) return;
    std::sort(moves.begin(), moves.end());
    state.counters["move_p99_us"] = percentile99(moves);
    state.counters["move_max_us"] = moves.back();
}

// Times the frame that does the move (the move itself included) and every frame after it.
template <class Move>
void timeMove(Game& game, std::vector<double>& times, std::vector<double>& moves, Move&& move) {
    auto start = Clock::now();
    move();
    Game::frame();
    times.push_back(microseconds(Clock::now() - start));
    moves.push_back(times.back());
    if (std::getenv("HEAVY_FRAME_TRACE")) {
        std::fprintf(stderr, "0 %.1f\n", times.back());
        for (int i = 0; i < kFramesAfter; ++i) {
            start = Clock::now();
            Game::frame();
            std::fprintf(stderr, "%d %.1f\n", i + 1, microseconds(Clock::now() - start));
        }
        return;
    }
    for (int i = 0; i < kFramesAfter; ++i) {
        start = Clock::now();
        Game::frame();
        times.push_back(microseconds(Clock::now() - start));
    }
}

void BM_EmptyFrame(benchmark::State& state) {
    Game game;
    game.game()->model().setPhase(STATE_PLAY);
    game.setBoard([](int, int) { return false; }, [](int, int) { return false; });
    for (int i = 0; i < 60; ++i) Game::frame();
    std::vector<double> times;
    times.reserve(size_t(1) << 26);
    unsigned long allocations = 0;
    for (auto _ : state) {
        const unsigned long before = oxbench::allocationsSoFar();
        const auto start = Clock::now();
        Game::frame();
        const auto spent = Clock::now() - start;
        allocations += oxbench::allocationsSoFar() - before;
        times.push_back(microseconds(spent));
    }
    report(state, times);
    // Allocations by any thread during the frames (none expected: an idle frame allocates nothing).
    state.counters["allocations_per_frame"] = double(allocations) / double(std::max<size_t>(times.size(), 1));
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// Sets the board, then times one move and the frames after it, once per iteration.
template <class Move>
void benchMove(benchmark::State& state, bool (*occupied)(int, int), bool (*pickup)(int, int), Move&& move) {
    Game game;
    std::vector<double> times;
    std::vector<double> moves;
    for (auto _ : state) {
        state.PauseTiming();
        game.game()->model().setPhase(STATE_PLAY);
        game.setBoard(occupied, pickup);
        state.ResumeTiming();
        timeMove(game, times, moves, [&game, &move] { move(game); });
    }
    report(state, times);
    reportMoves(state, moves);
}

void BM_DropClearingThreeRowsAndThreeColumnsOfPickups(benchmark::State& state) {
    // Rows 0-2 and columns 0-2 full but for the square the piece fills; every other
    // cell of those lines carries a pickup.
    benchMove(
        state, [](int x, int y) { return (x < 3 || y < 3) && !(x < 3 && y < 3); },
        [](int, int) { return true; }, [](Game& game) { game.dropSquare(); });
}
BENCHMARK(BM_DropClearingThreeRowsAndThreeColumnsOfPickups)->Unit(benchmark::kMillisecond);

void BM_BombOverPickups(benchmark::State& state) {
    // A full board of pickups but a chequer of plain blocks; the bomb as its button's
    // release sets it off: the cross, then the item settles.
    benchMove(
        state, [](int, int) { return true; }, [](int x, int y) { return (x + y) % 2 == 0; },
        [](Game& game) {
            game.game()->deleteRandSix();
            game.game()->model().setPhase(STATE_ITEM_SETTLE);
        });
}
BENCHMARK(BM_BombOverPickups)->Unit(benchmark::kMillisecond);

}  // namespace
