// TitleMain: the board squares, their title pattern and emptying the board.
#include "game/TitleMain.h"

#include <cstdio>

#include "ox/Assert.h"
#include "puzzle/BoardGeometry.h"

namespace {

constexpr int kBoardTag = 222;
constexpr int kPreviewTag = 535;

// The plus-shaped title band three squares wide, with its centre empty but for (5, 5).
bool inTitlePattern(int x, int y) {
    const bool midX = x >= 3 && x <= 5;
    const bool midY = y >= 3 && y <= 5;
    return (midX && !midY) || (midY && !midX) || (x == 5 && y == 5);
}

}  // namespace

// ---------------------------------------------------------------------------
// TitleMain::squareCentre
// ---------------------------------------------------------------------------
ox::Vec2 TitleMain::squareCentre(int x, int y) const {
    const geometry::Point centre = geometry::squareCentre(layout_.boardOriginX, layout_.boardOriginY, x, y);
    return {centre.x, centre.y};
}

// ---------------------------------------------------------------------------
// TitleMain::newCell
// ---------------------------------------------------------------------------
C_Block* TitleMain::newCell(const char* path) {
    if (C_Block* cell = C_Block::spriteURL(path)) return cell;
    // A missing picture gives an empty cell rather than no cell
    auto* bare = new C_Block();
    bare->init();
    bare->autorelease();
    return bare;
}

// ---------------------------------------------------------------------------
// TitleMain::blockImage
// ---------------------------------------------------------------------------
std::string TitleMain::blockImage(int colour) {
    char name[32];
    std::snprintf(name, sizeof name, "Block/B%d.png", colour + 1);
    return name;
}

// ---------------------------------------------------------------------------
// TitleMain::InitBlock
// ---------------------------------------------------------------------------
void TitleMain::InitBlock(int x, int y) {
    C_Block* cell = newCell("Block/BasicBlock.png");
    C_Block* preview = newCell("Block/BasicBlock.png");
    ox::Sprite* backdrop = ox::Sprite::create("Block/BasicBlock.png");
    boardCells[x][y] = cell;
    shadowCells[x][y] = preview;

    cell->setVisible(true);
    preview->setVisible(false);
    cell->f_SetColor(rules::EMPTY_KIND);
    preview->f_SetColor(rules::EMPTY_KIND);
    // A board cell knows its square; what the square holds is the model's
    cell->gridX = x;
    cell->gridY = y;
    game_.clearSquare(x, y);

    const ox::Vec2 centre = squareCentre(x, y);
    cell->setPosition(centre);
    backdrop->setPosition(centre);
    preview->setPosition(centre);
    preview->setOpacity(100);

    if (inTitlePattern(x, y)) {
        const int colour = Rand(0, 8);
        game_.putBlock(x, y, colour);
        cell->setTexture(blockImage(colour));
    }

    preview->setTag(kPreviewTag);
    cell->setTag(kBoardTag);
    backdrop->setTag(kBoardTag);
    addChild(backdrop, 1);
    addChild(preview, 3);
    addChild(cell, 2);
}

// ---------------------------------------------------------------------------
// TitleMain::removeAllBlock
// ---------------------------------------------------------------------------
void TitleMain::removeAllBlock() {
    showEmptying(game_.emptyBoard());
}

// ---------------------------------------------------------------------------
// TitleMain::showEmptying: the emptied board's cells spin away, the withdrawn pieces go
// ---------------------------------------------------------------------------
void TitleMain::showEmptying(const puzzle::EmptyOutcome& emptied) {
    for (const rules::Square& square : emptied.emptied) clearList->addObject(boardCells[square.x][square.y]);
    for (int p = 0; p < 3; ++p) {
        if (!emptied.withdrawn[size_t(p)]) continue;
        for (auto& column : pieceCells[p]) {
            for (auto& cell : column) {
                if (cell) cell->removeFromParent();
            }
        }
    }
    tutorial_.setStep(-1);
    animateClearing(emptied.kindsBefore);
    showClearingStart(emptied.clearing, emptied.score, emptied.record);
}

// ---------------------------------------------------------------------------
// TitleMain::isEmptyBlock
// ---------------------------------------------------------------------------
bool TitleMain::isEmptyBlock() {
    return game_.emptyByKind();
}

// ---------------------------------------------------------------------------
// TitleMain::showBoard: every board square's cell from the model, at rest
// ---------------------------------------------------------------------------
void TitleMain::showBoard() {
    for (int x = 0; x < rules::BOARD_SIZE; ++x) {
        for (int y = 0; y < rules::BOARD_SIZE; ++y) {
            C_Block* cell = boardCells[x][y];
            // Every square has its cell from the layer's creation on
            if (!OX_VERIFY(cell != nullptr)) continue;
            const int kind = game_.square(x, y).kind;
            // At rest, as a recycled cell would be, then given its content.
            cell->stopAllActions();
            cell->removeAllChildren();
            cell->setScale(1.f);
            cell->setOpacity(255);
            cell->setVisible(true);
            if (rules::emptyByKind(kind)) {
                cell->setTexture("Block/BasicBlock.png");
            } else if (rules::isColourKind(kind)) {
                cell->setTexture(blockImage(kind));
            } else {
                // A pickup lies on a plain block, its icon grown.
                cell->setTexture(blockImage(0));
                addPickupIcon(cell, kind - rules::FIRST_PICKUP_KIND);
            }
        }
    }
}
