/*
 * Plays the running game through HeadlessDriver input: on each pass play() reads the model's
 * phase, sends at most one drag, tap or key release that suits it, then runs a frame so the game
 * can react. playMove() and useItem() hand the board and the offers to the choosers of
 * StrongPlayer.h, and endGame() books a finished game and asks for the next. moves_, lines_ and
 * ended_ belong to the current game, while summary_ keeps adding up over games and over further
 * calls of play().
 */
#include "SelfPlay.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "GameAccess.h"
#include "StrongPlayer.h"
#include "ox/Director.h"
#include "puzzle/Rules.h"

namespace launcher {

namespace {

constexpr unsigned long kStallFrames = 60 * 60;  // A minute of simulated play without progress

// The pieces the player may take now: every available one once all slots are open, else
// only the middle one (the title and the tutorial).
std::array<rules::Offer, 3> offers(const TitleMain& game) {
    std::array<rules::Offer, 3> out{};
    for (int slot = 0; slot < 3; ++slot) {
        const puzzle::Offer& offered = game.model().offer(slot);
        if (!offered.available || (slot != 1 && !game.flags().allSlotsOpen)) continue;
        rules::Offer& offer = out[slot];
        offer.shape = offered.cells;
        // An offer without cells counts as unavailable even when the model offers it. Skipped
        // slots keep their default entry, so the index stays the slot number.
        offer.cellsNeeded = int(rules::cellsOf(offered.cells).size());
        offer.available = offer.cellsNeeded > 0;
    }
    return out;
}

// A node's position is relative to its parent, so it is converted before a tap can use it; without
// a parent it is used as it stands.
ox::Vec2 worldPosition(const ox::Node& node) {
    return node.getParent() ? node.getParent()->convertToWorldSpace(node.getPosition()) : node.getPosition();
}

}  // namespace

SelfPlaySummary SelfPlayer::play(const SelfPlayLimits& limits) {
    auto* director = ox::Director::getInstance();
    // Bounded in real time too: a host that stops answering slows every frame down.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    unsigned long lastProgress = director->getTotalFrames();
    std::optional<puzzle::Phase> lastState;
    int lastScore = -1;
    long lastMoves = 0;
    // limits.frames is held against the director's running total: entered at frame 500 with a
    // limit of 600, the loop ends once the total reaches 600, not after 600 frames of its own.
    while ((limits.frames == 0 || director->getTotalFrames() < limits.frames) &&
           (limits.games == 0 || summary_.games < limits.games) &&
           (!limits.realTimeBound || std::chrono::steady_clock::now() < deadline)) {
        TitleMain* game = gameLayer();
        // Without a game layer the title phase is only a filler: nothing below acts on it, and
        // frames simply run on.
        const puzzle::Phase state = game ? game->model().phase() : STATE_TITLE;
        if (game && ended_ && state != STATE_GAME_OVER && state != STATE_REVIEW) {
            // The retry has started the next game.
            ended_ = false;
            moves_ = lines_ = 0;
        }
        if (game) {
            // lastState starts empty, so the first pass with a game layer counts as progress.
            // After that a gap of 3600 frames is still allowed; 3601 ends the play.
            if (state != lastState || game->model().score() != lastScore || summary_.moves != lastMoves) {
                lastState = state;
                lastScore = game->model().score();
                lastMoves = summary_.moves;
                lastProgress = director->getTotalFrames();
            } else if (director->getTotalFrames() - lastProgress > kStallFrames) {
                summary_.stalled = true;
                break;
            }
            switch (state) {
                // This drop bypasses playMove(), so it adds nothing to the move counts.
                case STATE_TITLE:
                    // The title piece fills the empty centre of the title board.
                    if (auto drag = pieceDragTo(*game, 1, 3, 3); drag && game->model().offer(1).available)
                        driver_.drag(drag->start, drag->finger, 3);
                    break;
                case STATE_PLAY:
                    playMove(*game);
                    break;
                case STATE_NO_MOVE:
                    useItem(*game);
                    break;
                case STATE_GAME_OVER:
                case STATE_REVIEW:
                    endGame(*game);
                    break;
                case STATE_PAUSE:
                case STATE_OPTION:
                case STATE_STORE:
                    driver_.keyReleased(static_cast<int>(ox::KeyCode::BACK));
                    break;
                default:
                    break;
            }
        }
        driver_.frame();
    }
    // An unfinished game is reported only if a piece was placed in it; it can raise bestScore but
    // is not added to summary_.games.
    if (TitleMain* game = gameLayer(); game && !ended_ && moves_ > 0) {
        summary_.bestScore = std::max(summary_.bestScore, game->model().score());
        printGame(std::to_string(game->model().score()), false);
    }
    return summary_;
}

bool SelfPlayer::playMove(TitleMain& game) {
    const rules::Taken taken = game.model().takenByVacancy();
    const auto offered = offers(game);
    const auto placement = kind_ == SelfPlayerKind::Strong ? strong::choosePlacement(taken, offered)
                                                           : strong::firstPlacement(taken, offered);
    if (!placement) return false;
    const auto drag = pieceDragTo(game, placement->slot, placement->column, placement->row);
    if (!drag) return false;
    driver_.drag(drag->start, drag->finger, 3);
    // Counted when the drag is sent, without asking the game whether the piece landed.
    ++moves_;
    ++summary_.moves;
    // The chooser's own count of full rows plus full columns: completing one of each adds 2.
    lines_ += placement->lines;
    return true;
}

void SelfPlayer::useItem(TitleMain& game) {
    // The index is the button, the stock entry and the strong player's Item value at once, so the
    // three orders must agree. A held item has a button, which makes the dereference below valid.
    std::array<bool, 3> held{};
    for (int i = 0; i < 3; ++i)
        held[i] = game.itemButton(i) && game.itemButton(i)->enabled && game.model().stock(i) > 0;
    std::optional<int> chosen;
    if (kind_ == SelfPlayerKind::Strong) {
        if (const auto item = strong::chooseItem(game.model().takenByVacancy(), offers(game), held))
            chosen = static_cast<int>(*item);
    } else {
        for (int i = 0; i < 3 && !chosen; ++i)
            if (held[i]) chosen = i;
    }
    if (chosen) driver_.tap(worldPosition(*game.itemButton(*chosen)));
}

void SelfPlayer::endGame(TitleMain& game) {
    // Runs on every pass while the window is up, so ended_ keeps the game from being counted and
    // printed twice.
    if (!ended_) {
        ++summary_.games;
        // The game-over labels hold the final score (the play score is already reset).
        const std::string score =
            game.gameOver().nodes().scoreLabel ? game.gameOver().nodes().scoreLabel->getString() : "?";
        // The "?" of a missing label converts to 0 and leaves the best score as it was.
        summary_.bestScore = std::max(summary_.bestScore, std::atoi(score.c_str()));
        printGame(score, true);
        ended_ = true;
    }
    if (game.model().phase() == STATE_REVIEW) {
        driver_.keyReleased(static_cast<int>(ox::KeyCode::BACK));
    } else if (game.gameOver().nodes().window) {
        // The retry button of the game-over window.
        driver_.tap(game.gameOver().nodes().window->convertToWorldSpace({game.X(6), game.Y(2)}));
    }
}

void SelfPlayer::printGame(const std::string& score, bool finished) {
    // endGame() has already counted a finished game, an unfinished one is not counted: after two
    // finished games the next prints as game 3 (unfinished).
    out_ << "game " << (finished ? summary_.games : summary_.games + 1) << (finished ? "" : " (unfinished)")
         << ": score " << score << ", moves " << moves_ << ", lines " << lines_ << std::endl;
}

}  // namespace launcher
