// Dealing: the title deal, the normal deal's classes and the placing of pieces in the tray.
#include <vector>

#include "core_fixture.h"

namespace {

using coretest::GameTest;
using coretest::Squares;

// Creating the layer already deals once: one piece in the middle slot, with the outer slots left
// empty. Tests that need a normal deal must therefore start from a count of 1.
TEST_F(GameTest, TitleDealCountsAsTheFirstDeal) {
    EXPECT_EQ(game->model().dealCount(), 1);
    EXPECT_TRUE(game->model().titleDealDone());
    EXPECT_FALSE(game->model().offer(0).available);
    EXPECT_TRUE(game->model().offer(1).available);
    EXPECT_FALSE(game->model().offer(2).available);
}

// Deals with every weight on class 5 (u = 0 still gives class 1): a large piece needs
// dealCount above 4 when the deal starts, and it restarts the count for the slots after it.
TEST_F(GameTest, LargePiecesNeedFiveDealsAndRestartTheCount) {
    // With the title deal and the tutorial both marked done, CreateNewBlock takes the normal deal,
    // which fills all three slots.
    game->model().setTitleDealDone(true);
    game->setTutorialDone(true);
    for (int deal = 0; deal < 12; ++deal) {
        // The cumulative bounds become 0, 0, 0, 0, 100, so a draw of 0 falls in class 1 and draws
        // from 1 to 100 fall in class 5.
        game->model().setRates({0, 0, 0, 0, 100, 0});
        // The deal counts itself before it chooses pieces, hence the + 1. The count is 1 after the
        // title deal, so the rounds start at 2, 3, 4 and 5, and round 3 is the first that may hold
        // a large piece.
        const int countAtStart = game->model().dealCount() + 1;
        game->CreateNewBlock();
        int large = 0;
        for (int p = 0; p < 3; ++p) {
            const puzzle::Offer& piece = game->model().offer(p);
            ASSERT_TRUE(piece.available);
            const bool isLarge = piece.shape >= 14 && piece.shape <= 18;
            if (!isLarge) {
                EXPECT_EQ(piece.shape, 0) << "deal " << deal;
            }
            large += isLarge ? 1 : 0;
        }
        EXPECT_LE(large, 1) << "deal " << deal;
        if (countAtStart <= 4) {
            EXPECT_EQ(large, 0) << "deal " << deal;
        }
        // A large piece sets the count to 0 and the rest of the deal leaves it there. The
        // following deal starts at 1, so four deals without a large piece come next.
        if (large == 1) {
            EXPECT_EQ(game->model().dealCount(), 0) << "deal " << deal;
        }
        EXPECT_EQ(game->model().phase(), STATE_DEAL);
    }
}

// Lists the set cells by column and then by row. Expected lists must use the same order, because
// Squares compares as a vector.
Squares cellsOf(const int (&shape)[5][5]) {
    Squares cells;
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) {
            if (shape[x][y] == 1) cells.emplace_back(x, y);
        }
    }
    return cells;
}

// With (x, y) going to (y, 4 - x), cell (0, 1) lands on (1, 4) and cell (3, 0) on (0, 1).
TEST(QuarterTurn, MovesColumnXRowYToColumnYRow4MinusX) {
    int shape[5][5] = {};
    shape[0][1] = 1;
    shape[3][0] = 1;
    const auto turn = [&shape] {
        rules::Shape cells{};
        for (int x = 0; x < 5; ++x) {
            for (int y = 0; y < 5; ++y) cells[x][y] = shape[x][y] == 1;
        }
        cells = puzzle::Game::quarterTurn(cells, true);
        for (int x = 0; x < 5; ++x) {
            for (int y = 0; y < 5; ++y) shape[x][y] = cells[x][y] ? 1 : 0;
        }
    };
    turn();
    EXPECT_EQ(cellsOf(shape), (Squares{{0, 1}, {1, 4}}));
    // Four quarter turns in all bring it back
    for (int t = 0; t < 3; ++t) turn();
    EXPECT_EQ(cellsOf(shape), (Squares{{0, 1}, {3, 0}}));
}

// dealShape also passes a random draw to dealPiece, yet the kind must be 3, because it belongs to
// shape 5.
TEST_F(GameTest, NormalPieceCellsTakeTheKindOfTheirShape) {
    dealShape(0, {{0, 0}, {1, 0}}, 0, 5);
    for (C_Block* cell : game->shapeCells(0)) {
        EXPECT_EQ(cell->kind, 3);
        EXPECT_FALSE(cell->vacant);
        EXPECT_FLOAT_EQ(cell->getScale(), 0.375f);
    }
    EXPECT_EQ(game->model().offer(0).cellCount, 2);
    EXPECT_EQ(game->trayPiece(0).columns, 2);
    EXPECT_EQ(game->trayPiece(0).rows, 1);
}

// All three slots hold the same shape, so any difference between their (0, 0) cells comes from the
// slot alone.
TEST_F(GameTest, OddWidthEvenHeightSitsThreePointsLowerInSlotZero) {
    const Squares upright = {{0, 0}, {0, 1}};  // One column, two rows
    dealShape(0, upright);
    dealShape(1, upright);
    dealShape(2, upright);
    const float y0 = game->pieceCell(0, 0, 0)->homePosition.y;
    EXPECT_FLOAT_EQ(game->pieceCell(1, 0, 0)->homePosition.y - y0, 3.f);
    EXPECT_FLOAT_EQ(game->pieceCell(2, 0, 0)->homePosition.y - y0, 3.f);
    // Across, the slots are slotSpacing apart
    EXPECT_FLOAT_EQ(game->pieceCell(2, 0, 0)->homePosition.x - game->pieceCell(1, 0, 0)->homePosition.x,
                    game->layout().slotSpacing);
}

}  // namespace
