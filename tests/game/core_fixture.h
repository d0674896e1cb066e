// Shared set-up of the puzzle-core tests: the game layer built on the headless backend
// with the repository's assets, and helpers that prepare boards and offered pieces.
#pragma once

#include "HeadlessGame.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "audio/SoundPlay.h"
#include "backend/headless/HeadlessBackend.h"
#include "game/TitleMain.h"
#include "ox/ox.h"

namespace coretest {

using Squares = std::vector<std::pair<int, int>>;  // (x, y) pairs

// All squares of row y except column skip (-1: none).
inline Squares row(int y, int skip = -1) {
    Squares squares;
    for (int x = 0; x < 10; ++x) {
        if (x != skip) squares.emplace_back(x, y);
    }
    return squares;
}

// All squares of column x except row skip (-1: none).
inline Squares column(int x, int skip = -1) {
    Squares squares;
    for (int y = 0; y < 10; ++y) {
        if (y != skip) squares.emplace_back(x, y);
    }
    return squares;
}

using ScratchDir = oxtest::ScratchDir;

// A director on the headless backend at the design resolution, the repository's assets,
// and a fresh settings store.
class EngineSetUp : public ::testing::Test {
  protected:
    explicit EngineSetUp(ox::Size frame = ox::Size(809.f, 1439.f)) : backend_(frame) {}

    void SetUp() override {
        oxtest::setUpHeadlessEngine(backend_, scratch_.path());
        SoundPlay::getInstance()->setEffectSwitch(true);
        SoundPlay::getInstance()->update(0.f);
        backend_.recorder().takeEffects();
    }

    void TearDown() override { ox::Director::reset(); }

    // The effects played by the next sound flush, as asked for ("sound/...").
    std::vector<std::string> flushSounds() {
        SoundPlay::getInstance()->update(0.f);
        std::vector<std::string> paths;
        for (const auto& effect : backend_.recorder().takeEffects()) paths.push_back(effect.path);
        return paths;
    }

    ScratchDir scratch_;
    ox::HeadlessBackend backend_;
};

// The game layer as the splash would create it, on the title screen.
class GameTest : public EngineSetUp {
  protected:
    void SetUp() override {
        EngineSetUp::SetUp();
        game = TitleMain::create();
        ASSERT_NE(game, nullptr);
        game->retain();
        flushSounds();
    }

    void TearDown() override {
        if (game) game->release();
        EngineSetUp::TearDown();
    }

    // Every board square empty except the given ones, which hold colour 0.
    void setBoard(const Squares& occupied) {
        for (int x = 0; x < 10; ++x) {
            for (int y = 0; y < 10; ++y) game->model().clearSquare(x, y);
        }
        for (const auto& [x, y] : occupied) game->model().putBlock(x, y, 0);
    }

    // A shape of the given matrix cells dealt into slot p through the normal deal's code.
    void dealShape(int p, const Squares& cells, int turns = 0, int shape = 31) {
        for (int x = 0; x < 5; ++x) {
            for (int y = 0; y < 5; ++y) game->model().setShapeCell(shape, x, y, 0);
        }
        for (const auto& [x, y] : cells) game->model().setShapeCell(shape, x, y, 1);
        game->model().dealPiece(p, shape, turns, game->Rand(0, 8));
        game->showOffer(p);
        game->SetInitMidPos();
    }

    void emptyTray() {
        for (int p = 0; p < 3; ++p) game->model().setOfferAvailable(p, false);
    }

    // Commits the piece of slot p as if dropped with its matrix cell (0, 0) on square (x, y).
    void commitAt(int p, int x, int y) { game->placePieceAt(p, x, y); }

    TitleMain* game = nullptr;
};

}  // namespace coretest
