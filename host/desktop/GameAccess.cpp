/*
 * Finds the running game's layer and translates between cell kinds and the characters of board
 * texts. The setters change the model first and then have the layer show it, because the layer
 * draws from what the model holds by then. They expect a valid game layer, so a caller tests
 * gameLayer's result for null first.
 */
#include "GameAccess.h"

#include <vector>

#include "game/KeyPlay.h"
#include "puzzle/Rules.h"

namespace launcher {

TitleMain* gameLayer() {
    ox::Scene* scene = ox::Director::getInstance()->getRunningScene();
    // The cast also gives null when no child has the tag or the child is of another class.
    return scene ? dynamic_cast<TitleMain*>(scene->getChildByTag(0)) : nullptr;
}

char kindChar(int kind) {
    if (rules::emptyByKind(kind)) return '.';
    if (rules::isColourKind(kind)) return static_cast<char>('0' + kind);
    // With the first pickup kind at 10, kind 12 gives 'a' + 12 - 10, which is 'c'; kindOfChar
    // turns it back into 12.
    if (rules::isPickupKind(kind)) return static_cast<char>('a' + kind - rules::FIRST_PICKUP_KIND);
    return '?';
}

std::optional<int> kindOfChar(char c) {
    if (c == '.') return rules::EMPTY_KIND;
    if (c >= '0' && c <= '8') return c - '0';
    if (c >= 'a' && c <= 'd') return rules::FIRST_PICKUP_KIND + (c - 'a');
    return std::nullopt;
}

// Null stands both for a position without a cell and for a cell whose kind is empty, so callers
// need one test.
const C_Block* occupiedPieceCell(const TitleMain& game, int slot, int x, int y) {
    const C_Block* cell = game.pieceCell(slot, x, y);
    return cell && !rules::emptyByKind(cell->kind) ? cell : nullptr;
}

std::optional<PieceDrag> pieceDragTo(const TitleMain& game, int slot, int column, int row) {
    const std::optional<KeyPlay::Aim> aim = KeyPlay::aim(game, slot, column, row);
    if (!aim) return std::nullopt;
    // Touches arrive in screen points; the aim is in the game layer's.
    return PieceDrag{game.convertToWorldSpace(aim->slotCentre), game.convertToWorldSpace(aim->finger)};
}

void setBoard(TitleMain& game, const std::array<std::string, 10>& rows) {
    puzzle::Game& model = game.model();
    for (int line = 0; line < 10; ++line) {
        for (int x = 0; x < 10; ++x)
            model.putBlock(x, 9 - line, kindOfChar(rows[line][x]).value_or(rules::EMPTY_KIND));
    }
    game.showBoard();
}

void setTray(TitleMain& game, const std::array<TraySlotShape, 3>& slots) {
    puzzle::Game& model = game.model();
    for (int p = 0; p < 3; ++p) {
        // Dealt through the normal deal's own building and placing, with a colour drawn as it draws one.
        if (slots[p].shape < 0) {
            model.setOfferAvailable(p, false);
            model.setOfferCellCount(p, 0);
        } else {
            // Drawn only for a slot that gets a piece, so an empty slot uses up no random number
            // here.
            const int colour = model.rand(0, 8);
            // Four quarter turns are a full turn, so 5 turns deal the piece as 1 does.
            model.dealPiece(p, slots[p].shape, slots[p].turns % 4, colour);
        }
        game.showOffer(p);
    }
    game.SetInitMidPos();
}

void setStock(TitleMain& game, int item, int count) {
    game.model().setStock(item, count);
    game.showStock(item);
}

void setJewels(TitleMain& game, int jewels) {
    game.model().setJewels(jewels);
    game.UpdateUiCnt();
}

void setScore(TitleMain& game, int score) {
    game.model().setScore(score);
    game.UpdateScore();
}

}  // namespace launcher
