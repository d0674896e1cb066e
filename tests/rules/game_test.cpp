// The game model on its own, with no engine: the life of a board square through a
// clearing (the two emptiness tests apart until the animation settles), the bomb's cross,
// pickups that have nowhere to go, the record, the dealing draws and the counts' bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "data/Counts.h"
#include "puzzle/Game.h"

namespace {

using puzzle::Game;
using puzzle::Phase;
using rules::Square;

// A game in play whose bottom row is full but for the squares in `gaps`.
Game gameWithBottomRowBut(const std::vector<int>& gaps) {
    Game game;
    game.setPhase(Phase::Play);
    for (int x = 0; x < rules::BOARD_SIZE; ++x) {
        if (std::find(gaps.begin(), gaps.end(), x) == gaps.end()) game.putBlock(x, 0, 2);
    }
    return game;
}

TEST(GameBoard, AClearedSquareIsEmptyByKindAtOnceAndByVacancyOnlyOnceSettled) {
    Game game = gameWithBottomRowBut({4});
    const std::vector<Square> committed = {{4, 0}, {4, 1}};
    game.commitSquares(committed, 5);
    EXPECT_EQ(game.square(4, 1).kind, 5);
    EXPECT_FALSE(game.square(4, 1).vacant);

    const rules::ClearPlan plan = game.clearLines(committed);
    ASSERT_EQ(plan.lines.rowCount(), 1);
    for (int x = 0; x < rules::BOARD_SIZE; ++x) EXPECT_TRUE(game.square(x, 0).scheduled) << x;
    EXPECT_FALSE(game.square(4, 1).scheduled);  // Not on a full line

    // The vanishing starts: the placement test sees the row free, the move test does not.
    for (const Square& s : plan.listed) game.vanishSquare(s.x, s.y);
    EXPECT_TRUE(game.square(0, 0).stillClearing());
    EXPECT_FALSE(game.takenByKind()[0][0]);
    EXPECT_TRUE(game.takenByVacancy()[0][0]);
    EXPECT_TRUE(game.takenByKind()[4][1]);

    for (const Square& s : plan.listed) game.settleSquare(s.x, s.y);
    EXPECT_FALSE(game.takenByVacancy()[0][0]);
    EXPECT_EQ(game.square(9, 0).clearOrder, 1);
    EXPECT_FALSE(game.square(9, 0).scheduled);
    EXPECT_FALSE(game.emptyByKind());  // (4, 1) stays
}

TEST(GameBoard, TheBombMarksEveryCrossSquareTakenSoThatEachAnimates) {
    Game game;
    game.setPhase(Phase::Play);
    game.putBlock(0, 5, 3);
    const rules::ClearPlan plan = game.bombCross(4, 5);
    std::set<std::pair<int, int>> cross;
    for (const Square& s : plan.listed) cross.insert({s.x, s.y});
    EXPECT_EQ(cross.size(), 19u);
    for (int i = 0; i < rules::BOARD_SIZE; ++i) {
        EXPECT_FALSE(game.square(i, 5).vacant) << i;
        EXPECT_FALSE(game.square(4, i).vacant) << i;
    }
    EXPECT_TRUE(game.square(3, 3).vacant);
    EXPECT_EQ(plan.points, 1);  // Only the one block scores; the centre is empty
    EXPECT_EQ(game.bombCross(10, 5).listed.size(), 0u);
}

TEST(GameBoard, EmptyingForTheTitleTurnsPickupsIntoPlainBlocks) {
    Game game;
    game.putBlock(1, 2, 13);
    game.putBlock(7, 0, 4);
    const std::vector<Square> listed = game.scheduleWholeBoard();
    EXPECT_EQ(listed, (std::vector<Square>{{1, 2}, {7, 0}}));
    EXPECT_EQ(game.square(1, 2).kind, 1);
    EXPECT_TRUE(game.square(1, 2).scheduled);
    EXPECT_EQ(game.vanishSquare(1, 2), 1);  // Nothing to collect
}

TEST(GamePickups, APendingPickupWaitsForABlockWithoutOne) {
    struct Case {
        const char* label;
        std::vector<std::pair<Square, int>> blocks;  // Square and kind
        bool placed;
    };
    const Case cases[] = {
        {"empty board", {}, false},
        {"every block carries a pickup", {{{0, 0}, 10}, {{5, 5}, 13}}, false},
        {"one plain block", {{{0, 0}, 10}, {{6, 2}, 8}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Game game;
        game.seed(12345);
        for (const auto& [square, kind] : c.blocks) game.putBlock(square.x, square.y, kind);
        game.setPickupPending(true);
        const auto outcome = game.placePendingPickup();
        EXPECT_EQ(outcome.has_value(), c.placed);
        EXPECT_EQ(game.pickupPending(), !c.placed);
        if (!outcome) continue;
        EXPECT_EQ(outcome->square, (Square{6, 2}));
        EXPECT_EQ(game.square(6, 2).kind, rules::FIRST_PICKUP_KIND + outcome->index);
    }
}

TEST(GameScore, TheRecordFollowsTheScoreFromEqualityOnAndNothingScoresOutsidePlay) {
    Game game;
    game.setPhase(Phase::Play);
    game.setHighScore(2);
    EXPECT_FALSE(game.awardPoint().atRecord);
    const puzzle::PointOutcome equal = game.awardPoint();
    EXPECT_TRUE(equal.scored && equal.atRecord);
    game.awardPoint();
    EXPECT_EQ(game.highScore(), 3);

    for (Phase phase : {Phase::Title, Phase::Tutorial, Phase::TutorialStep}) {
        game.setPhase(phase);
        EXPECT_FALSE(game.awardPoint().scored);
    }
    EXPECT_EQ(game.score(), 3);
}

TEST(GameDeal, LargePiecesWaitForTheFifthDealAndRestartTheCount) {
    Game game;
    game.seed(7);
    game.setRates({0, 0, 0, 0, 100, 0});  // Only class 5 can be drawn, and class 1 by a draw of 0
    game.setDealCount(4);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(game.drawNormal().sizeClass, 1);
    game.setDealCount(5);
    const puzzle::NormalDraw large = game.drawNormal();
    EXPECT_EQ(large.sizeClass, 5);
    EXPECT_GE(large.shape, 14);
    EXPECT_LE(large.shape, 18);
    EXPECT_EQ(game.dealCount(), 0);
}

TEST(GameDeal, TheGeneratorStaysInItsRangeAndASeedRepeatsItsGame) {
    struct Range {
        int a, b;
    };
    for (const Range r : {Range{0, 8}, Range{7, 2}, Range{-3, -3}, Range{INT32_MIN, INT32_MAX}}) {
        puzzle::Generator generator;
        generator.seed(99);
        for (int i = 0; i < 200; ++i) {
            const int v = generator.next(r.a, r.b);
            EXPECT_GE(v, std::min(r.a, r.b));
            EXPECT_LE(v, std::max(r.a, r.b));
        }
    }
    Game first;
    Game second;
    first.seed(2024);
    second.restoreGenerator(2024, 2024);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(first.drawNormal().shape, second.drawNormal().shape);
}

TEST(GameCounts, StocksAndJewelsStayInBoundsAndABuyNeedsTheBalance) {
    Game game;
    game.setJewels(25);
    EXPECT_FALSE(game.buy(2, 50).bought);
    EXPECT_TRUE(game.buy(0, 20).bought);
    EXPECT_EQ(game.jewels(), 5);
    EXPECT_EQ(game.stock(0), 1);
    EXPECT_FALSE(game.buy(3, 0).bought);  // No such item

    game.setStock(1, counts::MAX);
    game.addStock(1, 1);
    EXPECT_EQ(game.stock(1), counts::MAX);
    game.setStock(2, 0);
    EXPECT_TRUE(game.useItem(2).used);
    EXPECT_EQ(game.stock(2), 0);
    game.setJewels(-4);
    EXPECT_EQ(game.jewels(), 0);
    EXPECT_TRUE(game.holdsItems());
    game.setStock(0, 0);
    game.setStock(1, -1);
    EXPECT_FALSE(game.holdsItems());
}

}  // namespace
