// TitleMain: the shape catalogue, the dealing weights and levels, the game's generator and the deals.
#include "game/TitleMain.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "data/Buffer.h"
#include "ox/Assert.h"
#include "puzzle/BoardGeometry.h"

// ---------------------------------------------------------------------------
// TitleMain::GetBlockData
// ---------------------------------------------------------------------------
void TitleMain::GetBlockData() {
    ssize_t length = 0;
    unsigned char* bytes = ox::FileUtils::getInstance()->getFileData("BlockTable.txt", "rb", &length);
    // Every '0' or '1' fills the next place: row y first, then column x, then the shape
    int place = 0;
    for (ssize_t i = 0; i < length && place < 32 * 25; ++i) {
        if (bytes[i] != '0' && bytes[i] != '1') continue;
        game_.setShapeCell(place / 25, (place / 5) % 5, place % 5, bytes[i] == '1' ? 1 : 0);
        ++place;
    }
    std::free(bytes);
}

// ---------------------------------------------------------------------------
// TitleMain::initRate
// ---------------------------------------------------------------------------
void TitleMain::initRate() {
    Buffer sheet;
    sheet.readExcel("DataSheet/blockRate.dat");
    sheet.goOffset(1);
    std::vector<int> rates = game_.rates();
    for (int i = 0; i < 6; ++i) rates.push_back(sheet.getInt16());
    game_.setRates(std::move(rates));
}

// ---------------------------------------------------------------------------
// TitleMain::changeLevel
// ---------------------------------------------------------------------------
void TitleMain::changeLevel() {
    game_.changeLevel();
}

// ---------------------------------------------------------------------------
// TitleMain::RandInit
// ---------------------------------------------------------------------------
void TitleMain::RandInit() {
    game_.seed(static_cast<int>(static_cast<uint32_t>(ox::Clock::now() + 255)));
}

// ---------------------------------------------------------------------------
// TitleMain::Rand
// ---------------------------------------------------------------------------
int TitleMain::Rand(int a, int b) {
    return game_.rand(a, b);
}

// ---------------------------------------------------------------------------
// TitleMain::setPieceCell
// ---------------------------------------------------------------------------
void TitleMain::setPieceCell(int p, int x, int y, C_Block* cell) {
    // The replaced cell is placed (hidden) or already off the layer; it leaves the layer
    // so that dealing does not pile up dead children
    if (pieceCells[p][x][y]) pieceCells[p][x][y]->removeFromParent();
    pieceCells[p][x][y] = cell;
}

// ---------------------------------------------------------------------------
// TitleMain::replaceAllPieceCells
// ---------------------------------------------------------------------------
void TitleMain::replaceAllPieceCells() {
    for (int p = 0; p < 3; ++p) {
        for (int x = 0; x < 5; ++x) {
            for (int y = 0; y < 5; ++y) setPieceCell(p, x, y, newCell("Block/B1.png"));
        }
    }
}

// ---------------------------------------------------------------------------
// TitleMain::buildPieceCells: slot p's 25 cells from the model's offer
// ---------------------------------------------------------------------------
void TitleMain::buildPieceCells(int p, const char* emptyImage, float pitchX) {
    const puzzle::Offer& offer = game_.offer(p);
    const std::string picture = blockImage(offer.colour);
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) {
            C_Block* cell = newCell(emptyImage);
            setPieceCell(p, x, y, cell);
            if (!offer.cells[x][y]) continue;
            cell->f_SetColor(offer.kind);
            cell->setTexture(picture);
            cell->vacant = false;
            // Local position inside the piece, in tray units
            cell->setPosition(pitchX * float(x) + 23.25f, 26.25f * float(y) + 23.25f);
        }
    }
}

// ---------------------------------------------------------------------------
// TitleMain::shapeCells, TitleMain::occupiedCells
// ---------------------------------------------------------------------------
std::vector<C_Block*> TitleMain::shapeCells(int p) const {
    std::vector<C_Block*> cells;
    if (p < 0 || p > 2) return cells;
    cells.reserve(25);  // Room for the whole matrix at once: asked for several times a frame
    for (const auto& column : pieceCells[p]) {
        for (const auto& cell : column) {
            if (cell && !rules::emptyByKind(cell->kind)) cells.push_back(cell.get());
        }
    }
    return cells;
}

std::vector<C_Block*> TitleMain::occupiedCells(int p) const {
    if (p < 0 || p > 2 || !game_.offer(p).available) return {};
    return shapeCells(p);
}

// ---------------------------------------------------------------------------
// TitleMain::placePieceInSlot: the piece's extents and centre, then its cells into slot p
// ---------------------------------------------------------------------------
void TitleMain::placePieceInSlot(int p, int zOrder) {
    C_BlockManager& piece = *tray[p];
    piece.left = piece.bottom = 10000.f;
    piece.right = piece.top = -10000.f;
    piece.columns = piece.rows = 0;
    // Extents over the local positions, columns walked column by column and rows row by
    // row; columns and rows count how often the far extent grows
    const auto extent = [this, p](bool alongX, float& low, float& high, int& grown) {
        for (int a = 0; a < 5; ++a) {
            for (int b = 0; b < 5; ++b) {
                const C_Block* cell = alongX ? pieceCells[p][a][b].get() : pieceCells[p][b][a].get();
                if (rules::emptyByKind(cell->kind)) continue;
                const float v = alongX ? cell->getPositionX() : cell->getPositionY();
                low = std::min(low, v);
                if (v > high) {
                    high = v;
                    grown += 1;
                }
            }
        }
    };
    extent(true, piece.left, piece.right, piece.columns);
    extent(false, piece.bottom, piece.top, piece.rows);
    piece.centreX = (piece.left + piece.right) / 2.f;
    piece.centreY = (piece.bottom + piece.top) / 2.f;

    // Into the slot: an even width or height sits half a cell over
    const float slotX = layout_.visibleSize.width / 2.f + float(p - 1) * layout_.slotSpacing;
    const bool evenColumns = piece.columns % 2 == 0;
    const bool evenRows = piece.rows % 2 == 0;
    const float offX = evenColumns ? 12.625f : 0.f;
    float offY = evenRows ? 12.625f : 0.f;
    if (p == 0 && !evenColumns && evenRows) offY = 15.625f;
    for (auto& column : pieceCells[p]) {
        for (auto& cell : column) {
            if (!rules::emptyByKind(cell->kind)) {
                cell->setScale(geometry::TRAY_SCALE);
                cell->setPosition(slotX - offX - piece.centreX + cell->getPositionX(),
                                  layout_.trayY - offY - piece.centreY + cell->getPositionY());
                addChild(cell, zOrder);
            }
            cell->homePosition = cell->getPosition();
        }
    }
}

// ---------------------------------------------------------------------------
// TitleMain::showOffer: slot p's cells from the model's offer, at rest in the slot
// ---------------------------------------------------------------------------
void TitleMain::showOffer(int p) {
    // The launcher and the tests name a tray slot, 0..2
    if (!OX_VERIFY(p >= 0 && p <= 2)) return;
    C_BlockManager& piece = *tray[p];
    piece.columns = piece.rows = 0;
    piece.left = piece.right = piece.bottom = piece.top = 0.f;
    const puzzle::Offer& offer = game_.offer(p);
    if (!offer.available) {
        for (int x = 0; x < 5; ++x) {
            for (int y = 0; y < 5; ++y) setPieceCell(p, x, y, newCell("Block/BasicBlock.png"));
        }
        return;
    }
    buildPieceCells(p, "Block/B1.png", 26.25f);
    placePieceInSlot(p, 4);
    // No slide in: the cells rest at home at once.
    for (C_Block* cell : shapeCells(p)) {
        cell->stopAllActions();
        cell->setPosition(cell->homePosition);
    }
}

// ---------------------------------------------------------------------------
// TitleMain::placeDealtPieces
// ---------------------------------------------------------------------------
void TitleMain::placeDealtPieces(int zOrder) {
    for (int p = 0; p < 3; ++p) placePieceInSlot(p, zOrder);
}

// ---------------------------------------------------------------------------
// TitleMain::showTitleDeal: the title piece alone in the middle slot
// ---------------------------------------------------------------------------
void TitleMain::showTitleDeal() {
    C_BlockManager& piece = *tray[1];
    replaceAllPieceCells();
    buildPieceCells(1, "Block/BasicBlock.png", 23.25f + 0.002084f * layout_.visibleSize.width);

    piece.left = piece.bottom = 10000.f;
    piece.right = piece.top = -10000.f;
    const std::vector<C_Block*> cells = shapeCells(1);
    for (const C_Block* cell : cells) {
        piece.left = std::min(piece.left, cell->getPositionX());
        piece.right = std::max(piece.right, cell->getPositionX());
        piece.bottom = std::min(piece.bottom, cell->getPositionY());
        piece.top = std::max(piece.top, cell->getPositionY());
    }
    piece.centreX = (piece.left + piece.right) / 2.f;
    piece.centreY = (piece.bottom + piece.top) / 2.f;

    for (C_Block* cell : cells) {
        cell->setScale(geometry::TRAY_SCALE);
        cell->setPosition(layout_.visibleSize.width / 2.f - piece.centreX + cell->getPositionX(),
                          layout_.trayY - piece.centreY + cell->getPositionY());
        addChild(cell, 5);
        cell->homePosition = cell->getPosition();
    }
}

// ---------------------------------------------------------------------------
// TitleMain::CreateNewBlock: the model deals a set, the tray shows it
// ---------------------------------------------------------------------------
void TitleMain::CreateNewBlock() {
    // The tutorial's own set, but for its last step
    showDeal(game_.deal(tutorial_.step() != 5));
}

// ---------------------------------------------------------------------------
// TitleMain::showDeal
// ---------------------------------------------------------------------------
void TitleMain::showDeal(const puzzle::DealOutcome& dealt) {
    for (C_BlockManager* piece : tray) {
        piece->columns = piece->rows = 0;
        piece->left = piece->right = piece->bottom = piece->top = 0.f;
    }
    switch (dealt.kind) {
        case puzzle::DealKind::Title:
            showTitleDeal();
            // The title piece waits in place
            SetInitMidPos();
            return;
        case puzzle::DealKind::Tutorial:
            replaceAllPieceCells();
            for (int p = 0; p < 3; ++p)
                buildPieceCells(p, "Block/BasicBlock.png", 23.25f + 0.002084f * layout_.visibleSize.width);
            placeDealtPieces(5);
            break;
        case puzzle::DealKind::Normal:
            for (int p = 0; p < 3; ++p) buildPieceCells(p, "Block/B1.png", 26.25f);
            placeDealtPieces(4);
            break;
    }

    // The pieces slide in from the right
    for (int p = 0; p < 3; ++p) {
        for (C_Block* cell : occupiedCells(p)) {
            cell->setPosition(cell->homePosition + ox::Vec2(720.f, 0.f));
            cell->runAction(ox::Sequence::create({ox::MoveTo::create(0.1f, cell->homePosition),
                                                  ox::CallFunc::create([this] { SetInitMidPos(); })}));
        }
    }
}
