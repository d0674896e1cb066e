// Self-play: a player that plays the real game headless through real touches. It drops the
// title piece to start, plays each turn, uses an item when nothing fits, and retries after
// a game over. Two players:
//  - first-fit drags the first offered piece that fits onto the first square where it fits
//    (squares from the bottom-left, row by row) and uses the first item it holds;
//  - strong tries every order of the offered pieces and every square, and keeps the
//    placement that leaves the board with the most room (StrongPlayer.h).
#pragma once

#include <ostream>
#include <string>

#include "HeadlessDriver.h"
#include "LauncherOptions.h"

class TitleMain;

namespace launcher {

struct SelfPlayLimits {
    unsigned long frames = 0;   // Stop once the director has run this many frames (0: no bound)
    int games = 0;              // Stop once this many games are finished (0: no bound)
    bool realTimeBound = true;  // Stop after two minutes of real time too
};

struct SelfPlaySummary {
    int games = 0;   // Finished games
    long moves = 0;  // Pieces placed over every game, the unfinished one too
    int bestScore = 0;
    bool stalled = false;  // A game stopped making progress
};

class SelfPlayer {
  public:
    SelfPlayer(HeadlessDriver& driver, std::ostream& out, SelfPlayerKind kind = SelfPlayerKind::FirstFit)
        : driver_(driver), out_(out), kind_(kind) {}

    // Plays until a limit is reached, printing one line per game (score, moves, lines
    // cleared). A game in which nothing happens for a minute of simulated play (no piece
    // placed, no item used, no change of state) counts as stalled and ends the play.
    SelfPlaySummary play(const SelfPlayLimits& limits);

  private:
    bool playMove(TitleMain& game);  // False when no offered piece fits anywhere
    void useItem(TitleMain& game);
    void endGame(TitleMain& game);  // The game-over or review window is up
    void printGame(const std::string& score, bool finished);

    HeadlessDriver& driver_;
    std::ostream& out_;
    SelfPlayerKind kind_;
    SelfPlaySummary summary_;
    int moves_ = 0;  // In the current game
    int lines_ = 0;
    bool ended_ = false;  // The current game's summary is printed
};

}  // namespace launcher
