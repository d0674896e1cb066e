// TitleMain: what the items do - turning the offered pieces, single cells, the bomb cross.
#include "game/TitleMain.h"

namespace {

// A cell that holds nothing: an empty matrix place of a piece, never added to the layer.
C_Block* bareCell() {
    auto* cell = new C_Block();
    cell->init();
    cell->autorelease();
    return cell;
}

}  // namespace

// ============================================================================
// TitleMain::runDelayedPieceEffect
// ============================================================================
// The pieces shrink away while the layer waits 0.5 s, then the effect rebuilds them.
void TitleMain::runDelayedPieceEffect(void (TitleMain::*effect)()) {
    runAction(ox::Sequence::create({
        ox::Spawn::create({ox::CallFunc::create([this] { scaleDown(); }), ox::DelayTime::create(0.5f)}),
        ox::CallFunc::create([this, effect] { (this->*effect)(); }),
    }));
}

// ============================================================================
// TitleMain::quarterTurn
// ============================================================================
// Matrices are [column][row], row 0 at the bottom.
void TitleMain::quarterTurn(const int (&from)[5][5], int (&to)[5][5], bool clockwise) {
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            if (clockwise) {
                to[j][4 - i] = from[i][j];
            } else {
                to[4 - j][i] = from[i][j];
            }
        }
    }
}

// ============================================================================
// TitleMain::rebuildPiece
// ============================================================================
// Replaces the 25 cells of slot p by cells of the given shape, all of one kind, and puts
// the piece back in its slot as a freshly dealt one; its cells then grow from nothing.
void TitleMain::rebuildPiece(int p, const int (&shape)[5][5], int kind, float growTime) {
    rules::Shape cells{};
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            if (shape[i][j] == 0) {
                setPieceCell(p, i, j, bareCell());
                continue;
            }
            C_Block* cell = newCell("Block/B1.png");
            setPieceCell(p, i, j, cell);
            cells[i][j] = true;
            cell->f_SetColor(kind);
            cell->setTexture(blockImage(kind));
            cell->vacant = false;
            cell->setPosition(i * 3.f + (i * 62.f + 62.f) * 0.375f, j * 3.f + (j * 62.f + 62.f) * 0.375f);
        }
    }
    // The count of cells the move test needs is kept: a turned piece needs as many as before
    game_.offerCells(p, cells, game_.offer(p).cellCount);
    placePieceInSlot(p, 3);

    // Placing gives the tray scale at once; start from 0 so that the new piece grows into it.
    for (C_Block* cell : shapeCells(p)) {
        cell->setScale(0.f);
        cell->runAction(ox::ScaleTo::create(growTime, 0.375f));
    }
}

// ============================================================================
// TitleMain::rotateArray
// ============================================================================
void TitleMain::rotateArray() {
    for (int p = 0; p < 3; ++p) {
        tray[p]->columns = 0;
        tray[p]->rows = 0;
        if (!game_.offer(p).available) continue;

        // Clockwise on a 0 of three draws; slot 2 always turns clockwise in the tutorial.
        const int d = Rand(0, 2);
        const bool clockwise = d == 0 || (game_.phase() == STATE_TUTORIAL_STEP && p == 2);

        // An occupied place is one whose cell has left the origin.
        int occupied[5][5];
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) occupied[i][j] = pieceCells[p][i][j]->getPositionX() != 0.f ? 1 : 0;
        }
        int turned[5][5];
        quarterTurn(occupied, turned, clockwise);
        game_.turnOffer(p, clockwise);
        rebuildPiece(p, turned, puzzle::Game::kindOfShape(game_.offer(p).shape), 0.2f);
    }
    SetInitMidPos();
}

// ============================================================================
// TitleMain::changeOneBlock
// ============================================================================
void TitleMain::changeOneBlock() {
    static constexpr int kSingle[5][5] = {{1}};
    for (int p = 0; p < 3; ++p) {
        if (!game_.offer(p).available) continue;
        game_.setOfferCellCount(p, 1);
        game_.offerShape(p, 0, 0, 0);
        tray[p]->columns = 0;
        tray[p]->rows = 0;
        rebuildPiece(p, kSingle, 0, 0.5f);
    }
    SetInitMidPos();
}

// ============================================================================
// TitleMain::deleteRandSix
// ============================================================================
void TitleMain::deleteRandSix() {
    // The tutorial always bombs (4, 5); otherwise the centre keeps off the outer two lines.
    int x = 4;
    int y = 5;
    if (game_.phase() != STATE_TUTORIAL) {
        x = Rand(2, 7);
        y = Rand(2, 7);
    }
    bombClear = true;
    applyClearPlan(game_.bombCross(x, y));
}
