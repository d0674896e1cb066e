// Item effects and pickups: the quarter turn of a piece, the bomb cross with its points, the
// rebuilt tray pieces, and the pickup kinds by draw.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "game/TitleMain.h"
#include "ox/ox.h"
#include "screens_fixture.h"

namespace {

using Shape = int[5][5];

// A shape as a picture, row 4 on top: readable in failure messages.
std::string picture(const Shape& s) {
    // Row 0 is the bottom line because y grows upwards. The result has 30 characters: five rows of
    // five cells, each ended by a newline.
    std::string out;
    for (int row = 4; row >= 0; --row) {
        for (int column = 0; column < 5; ++column) out += s[column][row] ? '#' : '.';
        out += '\n';
    }
    return out;
}

// The inverse of picture().
void fromPicture(const char* rows, Shape& s) {
    // The text must have exactly the layout picture() writes, five characters and a newline for
    // each row, since the pointer moves on without looking for the end. All 25 cells are assigned,
    // so the caller may pass an uninitialised shape.
    for (int row = 4; row >= 0; --row) {
        for (int column = 0; column < 5; ++column) s[column][row] = *rows++ == '#' ? 1 : 0;
        ++rows;  // '\n'
    }
}

// Parses the picture, turns it through the game's own quarterTurn and draws it again, so tests can
// compare plain strings. The copies in between convert the int matrix to the rules' cell type and
// back.
std::string turned(const char* rows, bool clockwise, int times = 1) {
    Shape s;
    fromPicture(rows, s);
    rules::Shape cells{};
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) cells[x][y] = s[x][y] == 1;
    }
    for (int t = 0; t < times; ++t) cells = puzzle::Game::quarterTurn(cells, clockwise);
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) s[x][y] = cells[x][y] ? 1 : 0;
    }
    return picture(s);
}

constexpr const char* kVerticalBar = "#....\n#....\n#....\n#....\n#....\n";
// Cells (0, 1), (0, 2), (0, 3) and (1, 1). Unlike the bar, the L has no mirror symmetry, so a turn
// that flipped the shape would show.
constexpr const char* kL = ".....\n#....\n#....\n##...\n.....\n";

// The turn is about the middle of the whole 5 x 5 matrix, and the result is not pushed back to a
// corner. Clockwise, the bar in column 0 therefore ends in row 4, and the L's cell (1, 1) goes to
// (1, 3).
TEST(ItemTurn, TurnsAQuarterEachWay) {
    const struct {
        const char* name;
        const char* shape;
        bool clockwise;
        const char* expected;
    } cases[] = {
        {"bar clockwise", kVerticalBar, true, "#####\n.....\n.....\n.....\n.....\n"},
        {"bar counter-clockwise", kVerticalBar, false, ".....\n.....\n.....\n.....\n#####\n"},
        {"L clockwise", kL, true, ".###.\n.#...\n.....\n.....\n.....\n"},
        {"L counter-clockwise", kL, false, ".....\n.....\n.....\n...#.\n.###.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(turned(c.shape, c.clockwise), c.expected);
    }
}

TEST(ItemTurn, FourTurnsAndOppositeTurnsRestoreTheShape) {
    for (const char* shape : {kVerticalBar, kL}) {
        SCOPED_TRACE(shape);
        EXPECT_EQ(turned(shape, true, 4), shape);
        EXPECT_EQ(turned(shape, false, 4), shape);
        // The inner string is a temporary that lives until the end of the full expression, so its
        // c_str() stays valid during the outer call.
        EXPECT_EQ(turned(turned(shape, true).c_str(), false), shape);
    }
}

TEST(BoardPickup, KindsByDrawAre20_15_10_56OutOf101) {
    // Both ends of the draw 0 to 100 count, which makes 101 values: 0-19, 20-34, 35-44 and 45-100.
    std::array<int, 4> counts{};
    for (int r = 0; r <= 100; ++r) counts[puzzle::Game::pickupIndex(r)] += 1;
    EXPECT_EQ(counts, (std::array<int, 4>{20, 15, 10, 56}));
    // The edges between kinds.
    EXPECT_EQ(puzzle::Game::pickupIndex(19), 0);
    EXPECT_EQ(puzzle::Game::pickupIndex(20), 1);
    EXPECT_EQ(puzzle::Game::pickupIndex(34), 1);
    EXPECT_EQ(puzzle::Game::pickupIndex(35), 2);
    EXPECT_EQ(puzzle::Game::pickupIndex(44), 2);
    EXPECT_EQ(puzzle::Game::pickupIndex(45), 3);
}

using ItemEffects = screenstest::GameLayerTest;

TEST_F(ItemEffects, APlacedPickupShowsItsIconOnTheCellTheModelChose) {
    TitleMain& layer = makeLayer();
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) layer.model().clearSquare(x, y);
    }
    // This is the only block on the cleared board, so the pickup has a single candidate and the
    // test does not depend on the random draw.
    layer.model().putBlock(6, 1, 4);
    layer.model().setPickupPending(true);
    layer.createBoardItem();
    EXPECT_FALSE(layer.model().pickupPending());
    const int kind = layer.model().square(6, 1).kind;
    ASSERT_TRUE(rules::isPickupKind(kind));
    // The icon's tag is 50 plus the pickup's offset from the first pickup kind, so the first kind
    // has tag 50 and the next 51.
    EXPECT_NE(layer.boardCell(6, 1)->getChildByTag(50 + kind - rules::FIRST_PICKUP_KIND), nullptr);
}

// Where the bomb put its centre: the first cell it queued.
std::pair<int, int> bombCentre(const TitleMain& layer) {
    // Relies on the bomb queuing its centre before the rest of the cross, so call it after
    // deleteRandSix. The cell is found by pointer, and (-1, -1) means that the first entry is no
    // board cell, which fails the callers' checks.
    const ox::Ref* first = layer.clearing().getObjectAtIndex(0);
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) {
            if (layer.boardCell(x, y) == first) return {x, y};
        }
    }
    return {-1, -1};
}

TEST_F(ItemEffects, BombQueuesTheWholeCrossAndScoresItsOccupiedCells) {
    TitleMain& layer = makeLayer();
    // The title pattern: a plus of blocks with an almost empty centre, empty corners.
    layer.model().setPhase(STATE_PLAY);
    // Taken before the bomb goes off, because the score is checked against what the board held
    // then. Kind 9 marks an empty square.
    bool occupied[10][10];
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) occupied[x][y] = layer.model().square(x, y).kind != 9;
    }
    const int scoreBefore = layer.model().score();

    layer.deleteRandSix();

    const auto [cx, cy] = bombCentre(layer);
    // The centre is drawn at random but stays at least two squares from every edge, so only its
    // range can be checked.
    ASSERT_GE(cx, 2);
    ASSERT_LE(cx, 7);
    ASSERT_GE(cy, 2);
    ASSERT_LE(cy, 7);
    EXPECT_TRUE(layer.flags().bombClear);

    std::set<const ox::Ref*> queued;
    // A set drops repeats. Since both the set and the queue have 19 entries (10 + 10 - 1), the
    // centre is not queued once for each line.
    for (size_t i = 0; i < layer.clearing().count(); ++i) queued.insert(layer.clearing().getObjectAtIndex(i));
    EXPECT_EQ(queued.size(), 19u) << "the row and the column through the centre, the centre once";
    EXPECT_EQ(layer.clearing().count(), 19u);

    int expectedPoints = 0;
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) {
            SCOPED_TRACE("cell " + std::to_string(x) + "," + std::to_string(y));
            const C_Block* cell = layer.boardCell(x, y);
            const bool onCross = x == cx || y == cy;
            EXPECT_EQ(queued.count(cell) == 1, onCross);
            if (!onCross) continue;
            const puzzle::BoardSquare& square = layer.model().square(x, y);
            EXPECT_TRUE(square.scheduled);
            EXPECT_FALSE(square.vacant) << "every cell of the cross is animated, empty or not";
            // The wave runs outward from the centre along each line.
            EXPECT_EQ(square.clearOrder, 1 + std::abs(x - cx) + std::abs(y - cy));
            if (occupied[x][y] && !(x == cx && y == cy)) expectedPoints += 1;
        }
    }
    EXPECT_EQ(layer.model().score() - scoreBefore, expectedPoints)
        << "occupied cells but the centre score one each";
}

// In the tutorial phase the centre is fixed instead of drawn. The full cross is still queued, but
// the score stays at 0 even for occupied cells.
TEST_F(ItemEffects, TutorialBombIsCentredOnFourFiveAndScoresNothing) {
    TitleMain& layer = makeLayer();
    layer.model().setPhase(STATE_TUTORIAL);
    layer.deleteRandSix();
    EXPECT_EQ(bombCentre(layer), std::make_pair(4, 5));
    EXPECT_EQ(layer.clearing().count(), 19u);
    EXPECT_EQ(layer.model().score(), 0);
}

// Occupancy of a tray piece read from its cells, as a picture.
std::string pieceShape(const TitleMain& layer, int slot) {
    // Reads the displayed cells and not the model's offer, so a comparison also shows whether the
    // tray was rebuilt on screen.
    Shape s;
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) s[x][y] = layer.pieceCell(slot, x, y)->kind != 9 ? 1 : 0;
    }
    return picture(s);
}

TEST_F(ItemEffects, TurnAndSingleRebuildOnlyThePiecesStillInTheTray) {
    TitleMain& layer = makeLayer();
    // A title deal of an L: one piece, in the middle slot.
    Shape l;
    fromPicture(kL, l);
    for (int x = 0; x < 5; ++x) {
        // The title deal uses shape 20, so its cells must be overwritten before CreateNewBlock
        // runs.
        for (int y = 0; y < 5; ++y) layer.model().setShapeCell(20, x, y, l[x][y]);
    }
    // Creating the layer has already used up the title deal. Clearing the flag makes the next
    // CreateNewBlock deal a title piece again, to the middle slot only.
    layer.model().setTitleDealDone(false);
    layer.CreateNewBlock();
    ASSERT_TRUE(layer.model().offer(1).available);
    ASSERT_FALSE(layer.model().offer(0).available);
    ASSERT_FALSE(layer.model().offer(2).available);
    const std::string before = pieceShape(layer, 1);
    const int cells = layer.model().offer(1).cellCount;
    ASSERT_EQ(cells, 4);

    layer.rotateArray();

    const std::string after = pieceShape(layer, 1);
    // The direction of the turn is not fixed, so either quarter turn of the earlier picture is
    // accepted.
    EXPECT_TRUE(after == turned(before.c_str(), true) || after == turned(before.c_str(), false))
        << "before:\n"
        << before << "after:\n"
        << after;
    EXPECT_EQ(layer.model().offer(1).cellCount, cells);
    EXPECT_FALSE(layer.model().offer(0).available);
    EXPECT_FALSE(layer.model().offer(2).available);
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) {
            const C_Block* cell = layer.pieceCell(1, x, y);
            // Real cells are back on the layer, growing from nothing; empty places are not.
            EXPECT_EQ(cell->getParent() == &layer, cell->kind != 9);
            if (cell->kind != 9) {
                EXPECT_EQ(cell->getScale(), 0.f);
            }
        }
    }

    // Whatever the piece was, it becomes shape 0, a single cell at (0, 0). The empty slots must
    // stay empty, or the item would hand out extra pieces.
    layer.changeOneBlock();
    EXPECT_EQ(pieceShape(layer, 1), ".....\n.....\n.....\n.....\n#....\n");
    EXPECT_EQ(layer.model().offer(1).cellCount, 1);
    EXPECT_EQ(layer.model().offer(1).shape, 0);
    EXPECT_FALSE(layer.model().offer(0).available);
}

}  // namespace
