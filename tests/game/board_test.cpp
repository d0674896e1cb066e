// The board: title pattern, square mapping of dragged cells, the fit test and the clearing waves.
#include <algorithm>
#include <string>

#include "core_fixture.h"

namespace {

using coretest::column;
using coretest::EngineSetUp;
using coretest::GameTest;
using coretest::row;
using coretest::Squares;

Squares joined(Squares a, const Squares& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// [SECTION] Title pattern

TEST_F(GameTest, TitleBoardIsThePlusBandWithItsCentreEmptyButFiveFive) {
    int coloured = 0;
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) {
            const puzzle::BoardSquare& cell = game->model().square(x, y);
            const bool band = (x >= 3 && x <= 5) != (y >= 3 && y <= 5) || (x == 5 && y == 5);
            if (band) {
                ++coloured;
                EXPECT_GE(cell.kind, 0) << x << "," << y;
                EXPECT_LE(cell.kind, 8) << x << "," << y;
                EXPECT_FALSE(cell.vacant) << x << "," << y;
            } else {
                EXPECT_EQ(cell.kind, 9) << x << "," << y;
                EXPECT_TRUE(cell.vacant) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(coloured, 43);
}

// [SECTION] Square mapping

// A bare cell with the 62 x 62 picture size, as a dragged piece cell.
C_Block* dragCell() {
    auto* cell = new C_Block();
    cell->autorelease();
    cell->setContentSize(ox::Size(62.f, 62.f));
    return cell;
}

TEST_F(EngineSetUp, CellCentredOnASquareMapsBackToIt) {
    C_Block* cell = dragCell();
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) {
            // Square centres at the design size: column pitch 70, row pitch 69
            cell->setPosition(94.5f + 70.f * float(x), 440.f + 69.f * float(y));
            cell->SetArrayNum();
            EXPECT_EQ(cell->gridX, x) << x << "," << y;
            EXPECT_EQ(cell->gridY, y) << x << "," << y;
        }
    }
}

TEST_F(EngineSetUp, CellOffTheBoardMapsToMinusOne) {
    const struct {
        ox::Vec2 position;
        int gridX;
        int gridY;
    } cases[] = {
        {{94.5f, 408.f}, 0, -1},    // Just below the bottom edge: the row would truncate to 0
        {{60.f, 440.f}, 0, 0},      // Left of the board but not of minX (59.0): still column 0
        {{58.f, 440.f}, -1, 0},     // Left of minX
        {{764.f, 1110.f}, -1, -1},  // Right of column 9, above row 9
    };
    C_Block* cell = dragCell();
    for (const auto& c : cases) {
        cell->setPosition(c.position);
        cell->SetArrayNum();
        EXPECT_EQ(cell->gridX, c.gridX) << c.position.x << "," << c.position.y;
        EXPECT_EQ(cell->gridY, c.gridY) << c.position.x << "," << c.position.y;
    }
}

class WideScreen : public EngineSetUp {
  protected:
    WideScreen() : EngineSetUp(ox::Size(2560.f, 1440.f)) {}
};

TEST_F(WideScreen, CellFarLeftOfTheBoardIsOffTheBoard) {
    // The game lays out in a 3:4 frame, 1079.25 wide: the board starts at x 198.6 of the
    // layer while minX is about 78.7, so a cell at x 100 lies more than a pitch left of
    // column 0 though right of minX; one at -300 lies beside the frame.
    C_Block* cell = dragCell();
    for (const float x : {100.f, -300.f}) {
        cell->setPosition(x, 500.f);
        cell->SetArrayNum();
        EXPECT_EQ(cell->gridX, -1) << x;
    }
}

// [SECTION] Fit test

struct FitCase {
    const char* name;
    Squares freeSquares;  // Every other square is occupied
    Squares piece;        // Matrix cells of the one offered piece
    bool fits;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class FitTest : public GameTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitTest, GameOverCheckOnPreparedBoards) {
    const FitCase& c = GetParam();
    Squares occupied;
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) {
            if (std::find(c.freeSquares.begin(), c.freeSquares.end(), std::make_pair(x, y)) ==
                c.freeSquares.end())
                occupied.emplace_back(x, y);
        }
    }
    setBoard(occupied);
    emptyTray();
    dealShape(2, c.piece);
    EXPECT_EQ(game->GameOverCheck(), c.fits);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, FitTest,
    ::testing::Values(
        FitCase{"one_free_square_single_cell", {{7, 3}}, {{0, 0}}, true},
        FitCase{"hole_across_bar_across", {{4, 4}, {5, 4}}, {{0, 0}, {1, 0}}, true},
        FitCase{"hole_across_bar_upright", {{4, 4}, {5, 4}}, {{0, 0}, {0, 1}}, false},
        FitCase{"fits_only_partly_off_the_board", {{9, 0}, {9, 1}, {9, 2}}, {{0, 0}, {1, 0}}, false},
        FitCase{"corner_piece_in_the_far_corner", {{8, 9}, {9, 9}, {9, 8}}, {{0, 1}, {1, 1}, {1, 0}}, true},
        // The matrix's origin reaches the last column and the last row too.
        FitCase{"only_fit_in_the_last_column", {{9, 4}}, {{0, 0}}, true},
        FitCase{"only_fit_in_the_last_row", {{4, 9}}, {{0, 0}}, true},
        FitCase{"full_board", {}, {{0, 0}}, false}),
    [](const ::testing::TestParamInfo<FitCase>& p) { return std::string(p.param.name); });

TEST_F(GameTest, EmptyTrayCountsAsAMove) {
    Squares everything;
    for (int y = 0; y < 10; ++y) everything = joined(everything, row(y));
    setBoard(everything);
    emptyTray();
    EXPECT_TRUE(game->GameOverCheck());
}

TEST_F(GameTest, PieceWithNoCellsLeftNeverFits) {
    // After the game-over step every piece has cellCount 0: only an empty tray is a move
    setBoard({});
    emptyTray();
    dealShape(0, {{0, 0}});
    game->model().setOfferCellCount(0, 0);
    EXPECT_FALSE(game->GameOverCheck());
}

// [SECTION] Clearing waves

struct WaveCase {
    const char* name;
    Squares board;     // Occupied before the drop
    Squares piece;     // Matrix cells of the dropped piece
    int dropX, dropY;  // Square of matrix cell (0, 0)
    int score;
    std::vector<std::pair<std::pair<int, int>, int>> orders;  // Square -> clearOrder
    std::string sound;
};

void PrintTo(const WaveCase& c, std::ostream* os) {
    *os << c.name;
}

class WaveTest : public GameTest, public ::testing::WithParamInterface<WaveCase> {};

TEST_P(WaveTest, WavesRunOutwardFromThePlacedCells) {
    const WaveCase& c = GetParam();
    setBoard(c.board);
    emptyTray();
    dealShape(1, {{2, 2}});  // A piece left in the tray, so no new set is dealt
    dealShape(0, c.piece);
    game->setTutorialDone(true);
    game->model().setPhase(STATE_DRAG);
    game->model().setScore(0);
    commitAt(0, c.dropX, c.dropY);

    EXPECT_EQ(game->model().score(), c.score);
    for (const auto& [square, order] : c.orders) {
        EXPECT_EQ(game->model().square(square.first, square.second).clearOrder, order)
            << "square " << square.first << "," << square.second;
    }
    const std::vector<std::string> sounds = flushSounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), c.sound), sounds.end()) << c.sound;
    EXPECT_EQ(game->model().phase(), STATE_SETTLE);
}

INSTANTIATE_TEST_SUITE_P(Lines, WaveTest,
                         ::testing::Values(
                             // 1 placement point + 1 for the piece's cell in the row + 9 for the others
                             WaveCase{"single_cell_completes_a_row",
                                      row(3, 4),
                                      {{0, 0}},
                                      4,
                                      3,
                                      11,
                                      {{{4, 3}, 1}, {{5, 3}, 2}, {{9, 3}, 6}, {{3, 3}, 2}, {{0, 3}, 5}},
                                      "sound/6.mp3"},
                             // The crossing cell is seeded by both lines: 1 + 2 + 18
                             WaveCase{"row_and_column_cross_in_the_piece",
                                      joined(row(3, 4), column(4, 3)),
                                      {{0, 0}},
                                      4,
                                      3,
                                      21,
                                      {{{4, 3}, 1}, {{0, 3}, 5}, {{4, 9}, 7}, {{4, 0}, 4}},
                                      "sound/7.mp3"},
                             // The only committed cell is in column 9: the wave runs leftward only
                             WaveCase{"row_committed_in_column_nine",
                                      row(6, 9),
                                      {{0, 0}},
                                      9,
                                      6,
                                      11,
                                      {{{9, 6}, 1}, {{8, 6}, 2}, {{0, 6}, 10}},
                                      "sound/10.mp3"},
                             // A commit that fills no line still plays sound number 0 and settles
                             WaveCase{"no_line", {}, {{0, 0}, {1, 0}}, 2, 2, 2, {}, "sound/0.mp3"}),
                         [](const ::testing::TestParamInfo<WaveCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(GameTest, PlacementOnTheTitleScoresNothing) {
    emptyTray();
    dealShape(1, {{0, 0}});
    setBoard(row(4, 4));
    game->model().setPhase(STATE_TITLE);
    game->model().setScore(0);
    commitAt(1, 4, 4);
    EXPECT_EQ(game->model().score(), 0);
}

}  // namespace
