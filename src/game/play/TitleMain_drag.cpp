// TitleMain: taking a piece from the tray, dragging it with its preview, the fit test and the commit.
#include "game/TitleMain.h"

#include "audio/SoundPlay.h"
#include "ox/Assert.h"
#include "puzzle/BoardGeometry.h"

namespace {

bool inRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

}  // namespace

// ---------------------------------------------------------------------------
// TitleMain::slotAt: the tray slot under a point, or -1
// ---------------------------------------------------------------------------
int TitleMain::slotAt(ox::Vec2 p) const {
    const bool inBand = p.y > layout_.boardOriginY - 3.f * trayBandStep - 116.25f &&
                        p.y < layout_.boardOriginY - trayBandStep;
    if (!inBand) return -1;
    // Slots are cut at columns 0, 3, 6 and 9, each from its left edge inclusive
    for (int slot = 0; slot < 3; ++slot) {
        if (p.x >= X(3 * slot) && p.x < X(3 * slot + 3)) return slot;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// TitleMain::trayPickUp (STATE_PLAY)
// ---------------------------------------------------------------------------
void TitleMain::trayPickUp() {
    // Slots 0 and 2 open only after the first fitting drop
    const int slot = slotAt(touchPoint);
    if (slot < 0 || (slot != 1 && !allSlotsOpen)) return;
    game_.takePiece();
    selectedPiece = slot;
    if (!soundOff) SoundPlay::getInstance()->playInstantEffect("do.mp3", false, 0.5f);
    if (game_.offer(slot).available) BlockMoving();
}

// ---------------------------------------------------------------------------
// TitleMain::titlePickUp (STATE_TITLE: only the middle slot holds a piece)
// ---------------------------------------------------------------------------
void TitleMain::titlePickUp() {
    if (slotAt(touchPoint) != 1) return;
    nodes_.tileGuide->setLocalZOrder(2);
    nodes_.titleGuide->setVisible(false);
    nodes_.titleGuide->stopAllActions();
    nodes_.titleGuide->setOpacity(1);
    nodes_.tileGuide->setVisible(true);
    nodes_.tileGuide->runAction(blinkForever());
    selectedPiece = 1;
    if (!soundOff) SoundPlay::getInstance()->playInstantEffect("do.mp3", false, 0.5f);
    if (game_.offer(1).available) BlockMoving();
}

// ---------------------------------------------------------------------------
// TitleMain::BlockMoving: the held piece under the finger, snapped, with its preview
// ---------------------------------------------------------------------------
void TitleMain::BlockMoving() {
    // No piece is held, or the tutorial is at one of its item steps
    if (selectedPiece > 2 || tutorial_.step() == 3 || tutorial_.step() == 4) return;
    // Last move's preview goes; this move's is drawn anew below
    for (auto& column : shadowCells) {
        for (C_Block* preview : column) preview->setVisible(false);
    }
    // Taller pieces are lifted further above the finger
    const float lift = geometry::liftForRows(tray[selectedPiece]->rows);
    // Only a drag, the title piece and the tutorial's drag steps move a piece
    if (game_.phase() != STATE_DRAG && game_.phase() != STATE_TITLE && game_.phase() != STATE_TUTORIAL)
        return;
    // The cells at board size, the piece's centre lift + 100 above the finger
    const C_BlockManager& piece = *tray[selectedPiece];
    for (C_Block* cell : occupiedCells(selectedPiece)) {
        cell->setScale(geometry::HELD_SCALE);
        cell->setPosition(touchPoint.x - piece.centreX + geometry::HELD_SPREAD * cell->homePosition.x,
                          touchPoint.y + lift + geometry::HELD_RAISE - piece.centreY +
                              geometry::HELD_SPREAD * cell->homePosition.y);
        cell->SetArrayNum();
        if (cell->gridX == -1 || cell->gridY == -1) continue;
        if (!rules::emptyByKind(game_.square(cell->gridX, cell->gridY).kind)) continue;
        C_Block* preview = shadowCells[cell->gridX][cell->gridY];
        preview->setVisible(true);
        preview->setTexture(cell->getTexture());
    }
}

// ---------------------------------------------------------------------------
// TitleMain::dropPiece (touch ended in STATE_DRAG or STATE_TITLE)
// ---------------------------------------------------------------------------
void TitleMain::dropPiece() {
    // NOTE: on the title only a touch that took the title piece drops it; any other touch,
    // or one made before the title deal, holds no piece and must not commit one
    if (game_.phase() == STATE_TITLE && (selectedPiece != 1 || !game_.offer(1).available)) return;
    for (auto& column : shadowCells) {
        for (C_Block* preview : column) preview->setVisible(false);
    }
    if (!soundOff) SoundPlay::getInstance()->playInstantEffect("drop.mp3", false, 0.5f);
    // A fitting piece is committed
    if (CheckBlock()) {
        allSlotsOpen = true;
        FullBlock();
        UpdateScore();
        return;
    }
    // Otherwise it goes back to its slot
    if (game_.phase() == STATE_TITLE) selectedPiece = 1;
    BackBlock();
}

// ---------------------------------------------------------------------------
// TitleMain::CheckBlock: may the held piece be placed where it is?
// ---------------------------------------------------------------------------
bool TitleMain::CheckBlock() {
    const int p = selectedPiece;
    const rules::Taken taken = game_.takenByKind();
    for (const C_Block* cell : occupiedCells(p)) {
        const int x = cell->gridX;
        const int y = cell->gridY;
        const bool onEmpty = rules::isOpen(taken, x, y);
        if (game_.phase() == STATE_TITLE) {
            // The empty centre of the title pattern
            if (!inRange(x, 3, 5) || !inRange(y, 3, 5) || !onEmpty) return false;
            continue;
        }
        if (game_.phase() == STATE_TUTORIAL) {
            // Each drag step has its target
            if (tutorial_.step() == 0 && !(inRange(x, 6, 8) && y == 2)) {
                actionUserBlock(0);
                return false;
            }
            if (tutorial_.step() == 2 && !(inRange(x, 2, 3) && inRange(y, 5, 7))) {
                actionUserBlock(2);
                return false;
            }
            if (tutorial_.step() == 5 && !(x == 4 && y == 3)) return false;
        }
        if (!onEmpty) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// TitleMain::FullBlock: the placement commit. The model places the piece and says what
// followed; the cells become board blocks, then the clearing, the move test, the next set
// and a pickup are shown in the order they happened.
// ---------------------------------------------------------------------------
void TitleMain::FullBlock() {
    const int p = selectedPiece;
    // Only a drop that passed the fit test commits, and the fit test needs a held piece
    if (!OX_VERIFY(p >= 0 && p <= 2)) return;
    SaveInfo();
    const std::vector<C_Block*> cells = occupiedCells(p);
    std::vector<rules::Square> squares;
    squares.reserve(cells.size());
    for (const C_Block* cell : cells) squares.push_back({cell->gridX, cell->gridY});
    const puzzle::PlaceOutcome placed = game_.place(p, squares, pickupDraw(), tutorial_.step() != 5);
    for (size_t i = 0; i < cells.size(); ++i) {
        showPoint(placed.cellPoints[i]);
        C_Block* cell = cells[i];
        C_Block* square = boardCells[cell->gridX][cell->gridY];
        cell->setPosition(square->getPosition());
        cell->vacant = true;
        square->setTexture(cell->getTexture());
        cell->setVisible(false);
    }
    showClearing(placed);
    if (placed.moveTest) showMoveTest(*placed.moveTest);
    selectedPiece = 3;
    if (placed.deal) showDeal(*placed.deal);
    if (placed.pickup) attachItem(placed.pickup->index, placed.pickup->square);
}

// ---------------------------------------------------------------------------
// TitleMain::placePieceAt: the commit of slot p's piece dropped with matrix cell (0, 0) on
// square (column, row)
// ---------------------------------------------------------------------------
void TitleMain::placePieceAt(int p, int column, int row) {
    // The launcher and the tests name a tray slot, 0..2
    if (!OX_VERIFY(p >= 0 && p <= 2)) return;
    for (int mx = 0; mx < 5; ++mx) {
        for (int my = 0; my < 5; ++my) {
            C_Block* cell = pieceCells[p][mx][my];
            cell->gridX = column + mx;
            cell->gridY = row + my;
        }
    }
    selectedPiece = p;
    FullBlock();
}

// ---------------------------------------------------------------------------
// TitleMain::BackBlock: the held piece returns to its slot
// ---------------------------------------------------------------------------
void TitleMain::BackBlock() {
    const bool movesBack = game_.phase() == STATE_DRAG || game_.phase() == STATE_TITLE ||
                           (game_.phase() == STATE_TUTORIAL && inRange(selectedPiece, 0, 2));
    if (movesBack) {
        for (C_Block* cell : occupiedCells(selectedPiece)) {
            cell->runAction(ox::MoveTo::create(0.1f, cell->homePosition));
            cell->setScale(geometry::TRAY_SCALE);
            cell->gridX = -1;
            cell->gridY = -1;
        }
        if (game_.phase() == STATE_TUTORIAL) tutorial_.actionTutorial();
        game_.putPieceBack();
    }
    selectedPiece = 0;
}

// ---------------------------------------------------------------------------
// TitleMain::actionUserBlock: the tutorial's pulse on one tray piece
// ---------------------------------------------------------------------------
void TitleMain::actionUserBlock(int slot) {
    for (C_Block* cell : occupiedCells(slot)) {
        cell->runAction(ox::RepeatForever::create(
            ox::Sequence::create({ox::ScaleTo::create(0.3f, 0.45f), ox::ScaleTo::create(0.2f, 0.375f)})));
    }
}
