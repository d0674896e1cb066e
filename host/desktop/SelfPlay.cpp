#include "SelfPlay.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "GameAccess.h"
#include "ox/Director.h"

namespace launcher {

namespace {

struct Fit {
    int slot = 0;
    int column = 0;
    int row = 0;
    int lines = 0;
};

// The rows and columns that are full once `cells` (board squares) are filled too.
int linesFilled(const TitleMain& game, const std::vector<std::pair<int, int>>& cells) {
    bool filled[10][10];
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) filled[x][y] = !game.boardCells[x][y]->vacant;
    }
    for (const auto& [x, y] : cells) filled[x][y] = true;
    int lines = 0;
    for (int i = 0; i < 10; ++i) {
        bool row = true;
        bool column = true;
        for (int k = 0; k < 10; ++k) {
            row = row && filled[k][i];
            column = column && filled[i][k];
        }
        lines += int(row) + int(column);
    }
    return lines;
}

// The first offered piece that fits, at the first square (bottom-left corner of its
// cells' bounding box) where it fits, squares taken row by row from the bottom-left.
std::optional<Fit> firstFit(const TitleMain& game) {
    for (int slot = 0; slot < 3; ++slot) {
        if (!game.tray[slot]->available || (slot != 1 && !game.allSlotsOpen)) continue;
        std::vector<std::pair<int, int>> shape;
        int minX = 5;
        int minY = 5;
        for (int x = 0; x < 5; ++x) {
            for (int y = 0; y < 5; ++y) {
                if (!occupiedPieceCell(game, slot, x, y)) continue;
                shape.emplace_back(x, y);
                minX = std::min(minX, x);
                minY = std::min(minY, y);
            }
        }
        if (shape.empty()) continue;
        for (int row = 0; row < 10; ++row) {
            for (int column = 0; column < 10; ++column) {
                std::vector<std::pair<int, int>> squares;
                for (const auto& [x, y] : shape) {
                    const int bx = column + x - minX;
                    const int by = row + y - minY;
                    if (bx > 9 || by > 9 || !game.boardCells[bx][by]->vacant) break;
                    squares.emplace_back(bx, by);
                }
                if (squares.size() == shape.size()) return Fit{slot, column, row, linesFilled(game, squares)};
            }
        }
    }
    return std::nullopt;
}

ox::Vec2 worldPosition(const ox::Node& node) {
    return node.getParent() ? node.getParent()->convertToWorldSpace(node.getPosition()) : node.getPosition();
}

}  // namespace

int SelfPlayer::play(unsigned long frames) {
    auto* director = ox::Director::getInstance();
    // Bounded in real time too: a host that stops answering slows every frame down.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (director->getTotalFrames() < frames && std::chrono::steady_clock::now() < deadline) {
        TitleMain* game = gameLayer();
        const int state = game ? game->gameState : STATE_TITLE;
        if (game && ended_ && state != STATE_GAME_OVER && state != STATE_REVIEW) {
            // The retry has started the next game.
            ended_ = false;
            moves_ = lines_ = 0;
        }
        if (game) {
            switch (state) {
                case STATE_TITLE:
                    // The title piece fills the empty centre of the title board.
                    if (auto drag = pieceDragTo(*game, 1, 3, 3); drag && game->tray[1]->available)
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
    if (TitleMain* game = gameLayer(); game && !ended_ && moves_ > 0)
        printGame(std::to_string(game->score), false);
    return games_;
}

bool SelfPlayer::playMove(TitleMain& game) {
    const auto fit = firstFit(game);
    if (!fit) return false;
    const auto drag = pieceDragTo(game, fit->slot, fit->column, fit->row);
    if (!drag) return false;
    driver_.drag(drag->start, drag->finger, 3);
    ++moves_;
    lines_ += fit->lines;
    return true;
}

void SelfPlayer::useItem(TitleMain& game) {
    for (C_Item* item : game.items) {
        if (item && item->enabled && item->stock > 0) {
            driver_.tap(worldPosition(*item));
            return;
        }
    }
}

void SelfPlayer::endGame(TitleMain& game) {
    if (!ended_) {
        ++games_;
        // The game-over labels hold the final score (the play score is already reset).
        printGame(game.gameOverScoreLabel ? game.gameOverScoreLabel->getString() : std::string("?"), true);
        ended_ = true;
    }
    if (game.gameState == STATE_REVIEW) {
        driver_.keyReleased(static_cast<int>(ox::KeyCode::BACK));
    } else if (game.gameOverWindow) {
        // The retry button of the game-over window.
        driver_.tap(game.gameOverWindow->convertToWorldSpace({game.X(6), game.Y(2)}));
    }
}

void SelfPlayer::printGame(const std::string& score, bool finished) {
    out_ << "game " << (finished ? games_ : games_ + 1) << (finished ? "" : " (unfinished)") << ": score "
         << score << ", moves " << moves_ << ", lines " << lines_ << std::endl;
}

}  // namespace launcher
