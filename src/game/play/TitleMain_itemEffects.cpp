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
// TitleMain::rebuildPiece
// ============================================================================
// Replaces the 25 cells of slot p by cells of the model's offer, and puts the piece back
// in its slot as a freshly dealt one; its cells then grow from nothing.
void TitleMain::rebuildPiece(int p, float growTime) {
    const puzzle::Offer& offer = game_.offer(p);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            if (!offer.cells[i][j]) {
                setPieceCell(p, i, j, bareCell());
                continue;
            }
            C_Block* cell = newCell("Block/B1.png");
            setPieceCell(p, i, j, cell);
            cell->f_SetColor(offer.kind);
            cell->setTexture(blockImage(offer.kind));
            cell->vacant = false;
            cell->setPosition(i * 3.f + (i * 62.f + 62.f) * 0.375f, j * 3.f + (j * 62.f + 62.f) * 0.375f);
        }
    }
    placePieceInSlot(p, 3);

    // Placing gives the tray scale at once; start from 0 so that the new piece grows into it.
    for (C_Block* cell : shapeCells(p)) {
        cell->setScale(0.f);
        cell->runAction(ox::ScaleTo::create(growTime, 0.375f));
    }
}

// ============================================================================
// TitleMain::rotateArray: the model turns the offers, the tray shows them turned
// ============================================================================
void TitleMain::rotateArray() {
    game_.turnOffers();
    for (int p = 0; p < 3; ++p) {
        tray[p]->columns = 0;
        tray[p]->rows = 0;
        if (game_.offer(p).available) rebuildPiece(p, 0.2f);
    }
    SetInitMidPos();
}

// ============================================================================
// TitleMain::changeOneBlock
// ============================================================================
void TitleMain::changeOneBlock() {
    game_.singleCells();
    for (int p = 0; p < 3; ++p) {
        if (!game_.offer(p).available) continue;
        tray[p]->columns = 0;
        tray[p]->rows = 0;
        rebuildPiece(p, 0.5f);
    }
    SetInitMidPos();
}

// ============================================================================
// TitleMain::deleteRandSix, TitleMain::showBomb: the bomb's cross, drawn by the model
// ============================================================================
void TitleMain::deleteRandSix() {
    showBomb(game_.bomb());
}

void TitleMain::showBomb(const puzzle::ItemOutcome& bombed) {
    bombClear = true;
    showClearPlan(bombed.clear, bombed.points);
}
