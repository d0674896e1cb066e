// The puzzle rules on plain grids, with no engine: the move test's counting, the clearing
// walk's list, waves and points, and the helpers the launcher's player aims with.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <vector>

#include "puzzle/Rules.h"

namespace {

using rules::Square;

rules::Taken takenAt(std::initializer_list<Square> squares) {
    rules::Taken taken{};
    for (const Square& s : squares) taken[s.x][s.y] = true;
    return taken;
}

rules::Taken everythingBut(std::initializer_list<Square> free) {
    rules::Taken taken{};
    for (auto& column : taken) column.fill(true);
    for (const Square& s : free) taken[s.x][s.y] = false;
    return taken;
}

rules::Shape shapeOf(std::initializer_list<Square> cells) {
    rules::Shape shape{};
    for (const Square& c : cells) shape[c.x][c.y] = true;
    return shape;
}

// A board of kinds: colour 0 on the given squares, empty elsewhere.
rules::ClearBoard boardWith(const std::vector<Square>& occupied) {
    rules::ClearBoard board{};
    for (const Square& s : occupied) board[s.x][s.y].kind = 0;
    return board;
}

std::vector<Square> rowOf(int y) {
    std::vector<Square> squares;
    for (int x = 0; x < rules::BOARD_SIZE; ++x) squares.push_back({x, y});
    return squares;
}

std::vector<Square> columnOf(int x) {
    std::vector<Square> squares;
    for (int y = 0; y < rules::BOARD_SIZE; ++y) squares.push_back({x, y});
    return squares;
}

long countOf(const std::vector<Square>& list, Square s) {
    return std::count(list.begin(), list.end(), s);
}

TEST(MoveTest, CountsCellsOnOpenSquaresAgainstWhatThePieceNeeds) {
    // Only (9, 0) and (9, 1) are open: an upright bar of two fits, a bar across does not
    const rules::Taken board = everythingBut({{9, 0}, {9, 1}});
    const rules::Shape across = shapeOf({{0, 0}, {1, 0}});
    EXPECT_TRUE(rules::fitsSomewhere(board, shapeOf({{0, 0}, {0, 1}}), 2));
    EXPECT_FALSE(rules::fitsSomewhere(board, across, 2));
    // The count is what decides: a piece asking for one cell fits with one open square
    EXPECT_TRUE(rules::fitsSomewhere(board, across, 1));
    // A piece taken out of play needs no cell and never fits, even on an empty board
    EXPECT_FALSE(rules::fitsSomewhere(rules::Taken{}, across, 0));
}

// After a turn a piece's cells may sit in the matrix's last column or row; the matrix
// must then reach past the board's edge for the piece to land on column 0 or row 0.
TEST(MoveTest, CellsInTheMatrixFarColumnOrRowStillReachTheFirstColumnOrRow) {
    struct Case {
        const char* name;
        rules::Taken board;
        rules::Shape shape;
    };
    const Case cases[] = {
        {"an upright pair in matrix column 4 on column 0", everythingBut({{0, 0}, {0, 1}}),
         shapeOf({{4, 0}, {4, 1}})},
        {"a pair across in matrix row 4 on row 0", everythingBut({{0, 0}, {1, 0}}),
         shapeOf({{0, 4}, {1, 4}})},
        {"a single in the matrix's far corner on square (0, 0)", everythingBut({{0, 0}}), shapeOf({{4, 4}})},
    };
    for (const Case& c : cases) {
        const int cells = int(rules::cellsOf(c.shape).size());
        EXPECT_TRUE(rules::fitsSomewhere(c.board, c.shape, cells)) << c.name;
    }
}

// Against the count written out square by square, on boards filled at random to every
// density and for every count a piece may ask for: the row masks must agree at each edge.
TEST(MoveTest, AgreesWithCountingEachCellOnRandomBoards) {
    const auto countedFit = [](const rules::Taken& taken, const rules::Shape& shape, int needed) {
        for (int ox = 1 - rules::SHAPE_SIZE; ox < rules::BOARD_SIZE; ++ox) {
            for (int oy = 1 - rules::SHAPE_SIZE; oy < rules::BOARD_SIZE; ++oy) {
                int open = 0;
                for (int dx = 0; dx < rules::SHAPE_SIZE; ++dx) {
                    for (int dy = 0; dy < rules::SHAPE_SIZE; ++dy)
                        open += shape[dx][dy] && rules::isOpen(taken, ox + dx, oy + dy) ? 1 : 0;
                }
                if (needed > 0 && open >= needed) return true;
            }
        }
        return false;
    };
    std::mt19937 random(7);
    for (int trial = 0; trial < 3000; ++trial) {
        const int density = trial % 10;  // Tenths of the board taken
        rules::Taken taken{};
        for (auto& column : taken) {
            for (auto&& square : column) square = int(random() % 10) < density;
        }
        rules::Shape shape{};
        for (auto& column : shape) {
            for (auto&& cell : column) cell = random() % 4 == 0;
        }
        for (int needed = 0; needed <= 6; ++needed)
            ASSERT_EQ(rules::fitsSomewhere(taken, shape, needed), countedFit(taken, shape, needed))
                << "trial " << trial << ", needing " << needed;
    }
}

TEST(MoveTest, AnEmptyTrayIsAMoveAndAnOfferThatFitsNowhereIsNot) {
    const rules::Taken full = everythingBut({});
    std::array<rules::Offer, 3> offers{};
    EXPECT_TRUE(rules::anyMove(full, offers));
    offers[2] = {true, shapeOf({{0, 0}}), 1};
    EXPECT_FALSE(rules::anyMove(full, offers));
    EXPECT_TRUE(rules::anyMove(everythingBut({{5, 5}}), offers));
}

TEST(Placement, SquaresFromTheBoundingBoxCornerAndTheFitOfThem) {
    // An L whose matrix starts at (1, 2): its corner lands on the asked square
    const rules::Shape l = shapeOf({{1, 2}, {1, 3}, {2, 2}});
    EXPECT_EQ(rules::cornerOf(l), (Square{1, 2}));
    const std::vector<Square> at = rules::squaresAt(l, 8, 0);
    EXPECT_EQ(at, (std::vector<Square>{{8, 0}, {8, 1}, {9, 0}}));
    EXPECT_TRUE(rules::fits(rules::Taken{}, at));
    EXPECT_FALSE(rules::fits(takenAt({{8, 1}}), at));
    EXPECT_FALSE(rules::fits(rules::Taken{}, rules::squaresAt(l, 9, 0)));  // One cell off the right edge
    EXPECT_FALSE(rules::isOpen(rules::Taken{}, -1, 0));
}

TEST(Lines, APlacementCompletesItsRowAndColumn) {
    rules::Taken board{};
    for (int i = 0; i < rules::BOARD_SIZE; ++i) {
        if (i != 4) board[i][7] = true;  // Row 7 but its square (4, 7)
        if (i != 7) board[4][i] = true;  // Column 4 but (4, 7)
    }
    EXPECT_EQ(rules::fullLines(board).count(), 0);
    const rules::Lines lines = rules::linesCompletedBy(board, {{4, 7}});
    EXPECT_TRUE(lines.rows[7]);
    EXPECT_TRUE(lines.columns[4]);
    EXPECT_EQ(lines.count(), 2);
}

// A line is full only with every one of its ten squares, the last one included.
TEST(Lines, ALineLackingItsLastSquareIsNotFull) {
    const rules::Lines lines = rules::fullLines(everythingBut({{9, 3}}));
    EXPECT_FALSE(lines.rows[3]);
    EXPECT_FALSE(lines.columns[9]);
    EXPECT_EQ(lines.rowCount(), 9);
    EXPECT_EQ(lines.columnCount(), 9);
    const rules::Lines top = rules::fullLines(everythingBut({{2, 9}}));
    EXPECT_FALSE(top.rows[9]);
    EXPECT_FALSE(top.columns[2]);
}

// Only kind 9 is an empty square; a block carrying a pickup (10 to 13) fills its square,
// so a row of blocks and pickups is full and scores every square.
TEST(Kinds, OnlyTheEmptyKindIsEmpty) {
    for (int kind = 0; kind <= rules::LAST_PICKUP_KIND; ++kind)
        EXPECT_EQ(rules::emptyByKind(kind), kind == rules::EMPTY_KIND) << "kind " << kind;
    for (int pickup = rules::FIRST_PICKUP_KIND; pickup <= rules::LAST_PICKUP_KIND; ++pickup) {
        rules::ClearBoard board = boardWith(rowOf(6));
        board[7][6].kind = pickup;
        const rules::ClearPlan plan = rules::clearLines(board, {{2, 6}});
        EXPECT_TRUE(plan.lines.rows[6]) << "pickup kind " << pickup;
        EXPECT_EQ(plan.points, 10) << "pickup kind " << pickup;
    }
}

TEST(Clearing, ARowWalksOutwardFromThePlacedCellInWaves) {
    rules::ClearBoard board = boardWith(rowOf(3));
    const rules::ClearPlan plan = rules::clearLines(board, {{4, 3}});
    EXPECT_TRUE(plan.cleared());
    EXPECT_EQ(plan.points, 10);
    EXPECT_EQ(rules::pointsOfMove(1, plan), 11);
    // Seeded square first, then right to the edge, then left
    ASSERT_EQ(plan.listed.size(), 10u);
    EXPECT_EQ(plan.listed[0], (Square{4, 3}));
    EXPECT_EQ(plan.listed[1], (Square{5, 3}));
    EXPECT_EQ(plan.listed[6], (Square{3, 3}));
    const int expected[10] = {5, 4, 3, 2, 1, 2, 3, 4, 5, 6};
    for (int x = 0; x < 10; ++x) EXPECT_EQ(board[x][3].order, expected[x]) << "column " << x;
    for (int x = 0; x < 10; ++x) EXPECT_TRUE(board[x][3].scheduled);
    EXPECT_FALSE(board[0][4].scheduled);
}

TEST(Clearing, ACrossingCellIsSeededByBothLinesAndListedTwice) {
    std::vector<Square> occupied = rowOf(3);
    for (const Square& s : columnOf(4)) occupied.push_back(s);
    rules::ClearBoard board = boardWith(occupied);
    const rules::ClearPlan plan = rules::clearLines(board, {{4, 3}});
    EXPECT_EQ(plan.lines.rowCount(), 1);
    EXPECT_EQ(plan.lines.columnCount(), 1);
    EXPECT_EQ(plan.points, 20);  // Two seeds, nine more in each line
    EXPECT_EQ(countOf(plan.listed, {4, 3}), 2);
    EXPECT_EQ(plan.listed.size(), 20u);
    EXPECT_EQ(board[4][3].order, 1);
    EXPECT_EQ(board[4][9].order, 7);
    EXPECT_EQ(board[4][0].order, 4);
}

TEST(Clearing, ASquareStillVanishingFromAnEarlierClearKeepsItsWave) {
    rules::ClearBoard board = boardWith(rowOf(3));
    board[6][3].scheduled = true;
    board[6][3].order = 8;
    const rules::ClearPlan plan = rules::clearLines(board, {{4, 3}});
    EXPECT_EQ(plan.points, 9);
    EXPECT_EQ(countOf(plan.listed, {6, 3}), 0);
    EXPECT_EQ(board[6][3].order, 8);
    EXPECT_EQ(board[7][3].order, 9);  // One wave after the neighbour it was reached from
}

TEST(Clearing, NoFullLineChangesNothing) {
    rules::ClearBoard board = boardWith({{0, 0}, {1, 0}});
    const rules::ClearPlan plan = rules::clearLines(board, {{0, 0}, {1, 0}});
    EXPECT_FALSE(plan.cleared());
    EXPECT_EQ(plan.points, 0);
    EXPECT_TRUE(plan.listed.empty());
    EXPECT_FALSE(board[0][0].scheduled);
}

TEST(Clearing, TheBombTakesItsWholeCrossButScoresOnlyBlocks) {
    rules::ClearBoard board = boardWith({{0, 5}, {4, 9}, {4, 5}, {7, 7}});
    const rules::ClearPlan plan = rules::clearCross(board, 4, 5);
    // The centre is listed first and earns nothing; of the rest only (0, 5) and (4, 9) hold a block
    EXPECT_EQ(plan.points, 2);
    ASSERT_EQ(plan.listed.size(), 19u);
    EXPECT_EQ(plan.listed.front(), (Square{4, 5}));
    EXPECT_FALSE(plan.cleared());
    EXPECT_EQ(board[9][5].order, 6);
    EXPECT_EQ(board[4][0].order, 6);
    EXPECT_FALSE(board[7][7].scheduled);
    EXPECT_TRUE(rules::clearCross(board, 10, 0).listed.empty());
}

}  // namespace
