// Self-play: a simple player that plays the real game headless through real touches.
// Each turn it drags the first offered piece that fits onto the first square where it
// fits (squares from the bottom-left, row by row); it drops the title piece to start,
// uses the first item it holds when nothing fits, and retries after a game over.
#pragma once

#include <ostream>
#include <string>

#include "HeadlessDriver.h"

class TitleMain;

namespace launcher {

class SelfPlayer {
  public:
    SelfPlayer(HeadlessDriver& driver, std::ostream& out) : driver_(driver), out_(out) {}

    // Plays until the director has run `frames` frames (or two minutes of real time have
    // passed), printing one line per game (score, moves, lines cleared). Returns the
    // number of games finished.
    int play(unsigned long frames);

  private:
    bool playMove(TitleMain& game);  // False when no offered piece fits anywhere
    void useItem(TitleMain& game);
    void endGame(TitleMain& game);  // The game-over or review window is up
    void printGame(const std::string& score, bool finished);

    HeadlessDriver& driver_;
    std::ostream& out_;
    int games_ = 0;
    int moves_ = 0;
    int lines_ = 0;
    bool ended_ = false;  // The current game's summary is printed
};

}  // namespace launcher
