#include "GameAccess.h"

#include <vector>

#include "game/KeyPlay.h"
#include "puzzle/Rules.h"

namespace launcher {

namespace {

constexpr int kNormalDealZOrder = 4;

}  // namespace

TitleMain* gameLayer() {
    ox::Scene* scene = ox::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<TitleMain*>(scene->getChildByTag(0)) : nullptr;
}

char kindChar(int kind) {
    if (rules::emptyByKind(kind)) return '.';
    if (rules::isColourKind(kind)) return static_cast<char>('0' + kind);
    if (rules::isPickupKind(kind)) return static_cast<char>('a' + kind - rules::FIRST_PICKUP_KIND);
    return '?';
}

std::optional<int> kindOfChar(char c) {
    if (c == '.') return rules::EMPTY_KIND;
    if (c >= '0' && c <= '8') return c - '0';
    if (c >= 'a' && c <= 'd') return rules::FIRST_PICKUP_KIND + (c - 'a');
    return std::nullopt;
}

C_Block* occupiedPieceCell(const TitleMain& game, int slot, int x, int y) {
    C_Block* cell = game.pieceCells[slot][x][y].get();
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
    for (int p = 0; p < 3; ++p) {
        // As the first step of a deal.
        C_BlockManager& piece = *game.tray[p];
        game.model().setOfferCellCount(p, 0);
        piece.columns = piece.rows = 0;
        piece.left = piece.right = piece.bottom = piece.top = 0.f;
        if (slots[p].shape < 0) {
            for (int x = 0; x < 5; ++x) {
                for (int y = 0; y < 5; ++y)
                    game.setPieceCell(p, x, y, TitleMain::newCell("Block/BasicBlock.png"));
            }
            game.model().setOfferAvailable(p, false);
            continue;
        }
        game.buildNormalPiece(p, slots[p].shape, slots[p].turns % 4, game.model().rand(0, 8));
        game.placePieceInSlot(p, kNormalDealZOrder);
        // No slide in: the cells rest at home at once.
        for (C_Block* cell : game.shapeCells(p)) {
            cell->stopAllActions();
            cell->setPosition(cell->homePosition);
        }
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
