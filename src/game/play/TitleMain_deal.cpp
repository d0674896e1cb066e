// TitleMain: the shape catalogue, the dealing weights and levels, the game's generator and the deals.
#include "game/TitleMain.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "data/Buffer.h"
#include "puzzle/BoardGeometry.h"

namespace {

// Shape index ranges of the size classes 1..5 (class 6 has none).
struct ShapeRange {
    int lo;
    int hi;
};
constexpr ShapeRange kClassShapes[] = {{0, 0}, {1, 3}, {4, 8}, {9, 13}, {14, 18}};

}  // namespace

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
        shapeTable[place / 25][(place / 5) % 5][place % 5] = bytes[i] == '1' ? 1 : 0;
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
    for (int i = 0; i < 6; ++i) blockRates.push_back(sheet.getInt16());
}

// ---------------------------------------------------------------------------
// TitleMain::changeLevel
// ---------------------------------------------------------------------------
void TitleMain::changeLevel() {
    blockRates.clear();
    const int level = std::min(score / 200 + 1, 21);
    blockRates = levelTable[level];
}

// ---------------------------------------------------------------------------
// TitleMain::RandInit
// ---------------------------------------------------------------------------
void TitleMain::RandInit() {
    randSeed = static_cast<int>(static_cast<uint32_t>(ox::Clock::now() + 255));
    randState = randSeed;
}

// ---------------------------------------------------------------------------
// TitleMain::Rand
// ---------------------------------------------------------------------------
int TitleMain::Rand(int a, int b) {
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    const uint32_t n = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
    // The classic linear congruential step, in 32-bit wrap-around arithmetic
    randState = static_cast<int>(static_cast<uint32_t>(randState) * 1103515245u + 12345u);
    const int32_t q = randState / 65536;  // Signed, truncating toward zero
    // Only the full 32-bit range gives n = 0
    if (n == 0) return 0;
    return static_cast<int>(static_cast<uint32_t>(lo) + static_cast<uint32_t>(q) % n);
}

// ---------------------------------------------------------------------------
// TitleMain::kindOfShape
// ---------------------------------------------------------------------------
int TitleMain::kindOfShape(int shape) {
    // First shape index of kinds 1..8; kind 0 is shape 0 alone
    constexpr int kFirstShapeOfKind[] = {1, 2, 4, 7, 12, 17, 22, 29};
    int kind = 0;
    for (int first : kFirstShapeOfKind) {
        if (shape >= first) ++kind;
    }
    return kind;
}

// ---------------------------------------------------------------------------
// TitleMain::sizeClass
// ---------------------------------------------------------------------------
int TitleMain::sizeClass(int u, const std::vector<int>& rates) {
    // Cumulative weights c1..c5; a missing or negative weight counts as 0
    int cumulative = 0;
    for (size_t i = 0; i < 5; ++i) {
        cumulative += i < rates.size() ? std::max(rates[i], 0) : 0;
        if (u <= cumulative) return int(i) + 1;
    }
    return 6;
}

// ---------------------------------------------------------------------------
// TitleMain::turnWorkShape
// ---------------------------------------------------------------------------
void TitleMain::turnWorkShape() {
    int turned[5][5] = {};
    // Clockwise on screen: column x, row y moves to column y, row 4 - x
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) turned[y][4 - x] = workShape[x][y];
    }
    std::copy(&turned[0][0], &turned[0][0] + 25, &workShape[0][0]);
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
// TitleMain::buildPieceCells
// ---------------------------------------------------------------------------
void TitleMain::buildPieceCells(int p, const char* emptyImage, int kind, int colour, float pitchX) {
    const std::string picture = blockImage(colour);
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) {
            C_Block* cell = newCell(emptyImage);
            setPieceCell(p, x, y, cell);
            if (workShape[x][y] != 1) continue;
            tray[p]->cellCount += 1;
            cell->f_SetColor(kind);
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
    for (const auto& column : pieceCells[p]) {
        for (const auto& cell : column) {
            if (cell && !rules::emptyByKind(cell->kind)) cells.push_back(cell.get());
        }
    }
    return cells;
}

std::vector<C_Block*> TitleMain::occupiedCells(int p) const {
    if (p < 0 || p > 2 || !tray[p]->available) return {};
    return shapeCells(p);
}

// ---------------------------------------------------------------------------
// TitleMain::buildNormalPiece: slot p's cells from the shape turned `turns` quarter turns
// ---------------------------------------------------------------------------
void TitleMain::buildNormalPiece(int p, int shape, int turns) {
    tray[p]->shapeIndex = shape;
    tray[p]->cellCount = 0;
    std::copy(&shapeTable[shape][0][0], &shapeTable[shape][0][0] + 25, &workShape[0][0]);
    for (int t = 0; t < turns; ++t) turnWorkShape();
    const int colour = Rand(0, 8);
    // The kind follows the shape, the picture the drawn colour
    buildPieceCells(p, "Block/B1.png", kindOfShape(shape), colour, 26.25f);
}

// ---------------------------------------------------------------------------
// TitleMain::placePieceInSlot: the piece's extents and centre, then its cells into slot p
// ---------------------------------------------------------------------------
void TitleMain::placePieceInSlot(int p, int zOrder) {
    C_BlockManager& piece = *tray[p];
    piece.available = true;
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
    const float slotX = visibleSize.width / 2.f + float(p - 1) * slotSpacing;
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
                                  trayY - offY - piece.centreY + cell->getPositionY());
                addChild(cell, zOrder);
            }
            cell->homePosition = cell->getPosition();
        }
    }
}

// ---------------------------------------------------------------------------
// TitleMain::placeDealtPieces
// ---------------------------------------------------------------------------
void TitleMain::placeDealtPieces(int zOrder) {
    for (int p = 0; p < 3; ++p) placePieceInSlot(p, zOrder);
}

// ---------------------------------------------------------------------------
// TitleMain::titleDeal: the title piece alone in the middle slot
// ---------------------------------------------------------------------------
void TitleMain::titleDeal() {
    C_BlockManager& piece = *tray[1];
    piece.shapeIndex = 20;
    replaceAllPieceCells();
    std::copy(&shapeTable[20][0][0], &shapeTable[20][0][0] + 25, &workShape[0][0]);
    turnWorkShape();
    buildPieceCells(1, "Block/BasicBlock.png", 7, 7, 23.25f + 0.002084f * visibleSize.width);
    piece.available = true;
    tray[0]->available = false;
    tray[2]->available = false;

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
        cell->setPosition(visibleSize.width / 2.f - piece.centreX + cell->getPositionX(),
                          trayY - piece.centreY + cell->getPositionY());
        addChild(cell, 5);
        cell->homePosition = cell->getPosition();
    }
}

// ---------------------------------------------------------------------------
// TitleMain::tutorialDeal: three fixed pieces
// ---------------------------------------------------------------------------
void TitleMain::tutorialDeal() {
    constexpr int kTutorialShapes[3] = {2, 13, 6};
    replaceAllPieceCells();
    for (int p = 0; p < 3; ++p) {
        tray[p]->shapeIndex = kTutorialShapes[p];
        std::copy(&shapeTable[kTutorialShapes[p]][0][0], &shapeTable[kTutorialShapes[p]][0][0] + 25,
                  &workShape[0][0]);
        if (p == 1) turnWorkShape();
        const int colour = Rand(0, 7);
        buildPieceCells(p, "Block/BasicBlock.png", colour, colour, 23.25f + 0.002084f * visibleSize.width);
    }
    placeDealtPieces(5);
}

// ---------------------------------------------------------------------------
// TitleMain::normalDeal: a random piece per slot, by size class
// ---------------------------------------------------------------------------
void TitleMain::normalDeal() {
    for (int p = 0; p < 3; ++p) {
        // Draw a class; class 5 needs five deals since the last one, class 6 has no shapes
        int u = 0;
        int drawn = 6;
        do {
            u = Rand(0, 100);
            drawn = sizeClass(u, blockRates);
        } while ((drawn == 5 && dealCount <= 4) || drawn == 6);
        // Turns, then the shape within the class
        const int turns = Rand(0, 3);
        const int shape = Rand(kClassShapes[drawn - 1].lo, kClassShapes[drawn - 1].hi);
        // A large piece restarts the count
        if (drawn == 5) dealCount = 0;
        // The cells
        buildNormalPiece(p, shape, turns);
    }
    // Extents and placement in the slots
    placeDealtPieces(4);
}

// ---------------------------------------------------------------------------
// TitleMain::CreateNewBlock
// ---------------------------------------------------------------------------
void TitleMain::CreateNewBlock() {
    // Count the deal and clear the pieces' sizes
    dealCount += 1;
    for (C_BlockManager* piece : tray) {
        piece->cellCount = piece->columns = piece->rows = 0;
        piece->left = piece->right = piece->bottom = piece->top = 0.f;
    }

    // Which deal
    if (!titleDealDone) {
        titleDeal();
        // The title piece waits in place
        SetInitMidPos();
        titleDealDone = true;
        return;
    }
    if (!tutorialDone && tutorialStep != 5) {
        tutorialDeal();
    } else {
        normalDeal();
    }

    // The pieces slide in from the right
    for (int p = 0; p < 3; ++p) {
        for (C_Block* cell : occupiedCells(p)) {
            cell->setPosition(cell->homePosition + ox::Vec2(720.f, 0.f));
            cell->runAction(ox::Sequence::create({ox::MoveTo::create(0.1f, cell->homePosition),
                                                  ox::CallFunc::create([this] { SetInitMidPos(); })}));
        }
    }
    if (tutorialDone) gameState = STATE_DEAL;
}
