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
    // The title and tutorial phases score nothing, so tests that count points need the game in
    // play.
    game.setPhase(Phase::Play);
    for (int x = 0; x < rules::BOARD_SIZE; ++x) {
        if (std::find(gaps.begin(), gaps.end(), x) == gaps.end()) game.putBlock(x, 0, 2);
    }
    return game;
}

TEST(GameBoard, AClearedSquareIsEmptyByKindAtOnceAndByVacancyOnlyOnceSettled) {
    // The gap at x = 4 is closed by the first committed square, which completes row 0. The second
    // lies above it on a row that stays open, as the square that must survive.
    Game game = gameWithBottomRowBut({4});
    const std::vector<Square> committed = {{4, 0}, {4, 1}};
    game.commitSquares(committed, 5);
    EXPECT_EQ(game.square(4, 1).kind, 5);
    EXPECT_FALSE(game.square(4, 1).vacant);

    // clearLines only marks the squares of the full line as scheduled. Their kinds stay until
    // vanishScheduled.
    const rules::ClearPlan plan = game.clearLines(committed);
    ASSERT_EQ(plan.lines.rowCount(), 1);
    for (int x = 0; x < rules::BOARD_SIZE; ++x) EXPECT_TRUE(game.square(x, 0).scheduled) << x;
    EXPECT_FALSE(game.square(4, 1).scheduled);  // Not on a full line

    // The vanishing starts: the placement test sees the row free, the move test does not.
    const puzzle::Kinds before = game.vanishScheduled();
    // vanishScheduled returns the kinds from before it emptied the squares, indexed [x][y]. This
    // is the one place to learn what vanished, since the board no longer holds it.
    EXPECT_EQ(before[0][0], 2);
    EXPECT_TRUE(game.square(0, 0).stillClearing());
    EXPECT_FALSE(game.takenByKind()[0][0]);
    EXPECT_TRUE(game.takenByVacancy()[0][0]);
    EXPECT_TRUE(game.takenByKind()[4][1]);

    // Settling is done square by square over the plan's list, as the end of each square's
    // animation would do it. Until then the square still counts as taken by vacancy.
    for (const Square& s : plan.listed) game.settleSquare(s.x, s.y);
    EXPECT_FALSE(game.takenByVacancy()[0][0]);
    EXPECT_EQ(game.square(9, 0).clearOrder, 1);
    EXPECT_FALSE(game.square(9, 0).scheduled);
    EXPECT_FALSE(game.emptyByKind());  // (4, 1) stays
}

TEST(GameBoard, TheBombMarksEveryCrossSquareTakenSoThatEachAnimates) {
    Game game;
    game.setPhase(Phase::Play);
    // The one block lies on row 5, at the far left of the cross around (4, 5).
    game.putBlock(0, 5, 3);
    const rules::ClearPlan plan = game.bombCross(4, 5);
    std::set<std::pair<int, int>> cross;
    for (const Square& s : plan.listed) cross.insert({s.x, s.y});
    // Ten squares of the row and ten of the column share the centre: 10 + 10 - 1 = 19. The set
    // would hide a duplicate in the list, so this counts distinct squares.
    EXPECT_EQ(cross.size(), 19u);
    for (int i = 0; i < rules::BOARD_SIZE; ++i) {
        // Empty squares of the cross are marked as not vacant too, so an emptiness test by vacancy
        // sees the whole cross as taken until it settles.
        EXPECT_FALSE(game.square(i, 5).vacant) << i;
        EXPECT_FALSE(game.square(4, i).vacant) << i;
    }
    EXPECT_TRUE(game.square(3, 3).vacant);
    EXPECT_EQ(plan.points, 1);  // Only the one block scores; the centre is empty
    // Columns run from 0 to 9, so 10 is just off the board, and the plan comes back empty.
    EXPECT_EQ(game.bombCross(10, 5).listed.size(), 0u);
}

TEST(GameBoard, EmptyingForTheTitleTurnsPickupsIntoPlainBlocks) {
    Game game;
    game.putBlock(1, 2, 13);
    game.putBlock(7, 0, 4);
    const std::vector<Square> listed = game.scheduleWholeBoard();
    // Only occupied squares are listed, here by rising x: (1, 2) comes before (7, 0) although its
    // row is higher.
    EXPECT_EQ(listed, (std::vector<Square>{{1, 2}, {7, 0}}));
    EXPECT_EQ(game.square(1, 2).kind, 1);
    EXPECT_TRUE(game.square(1, 2).scheduled);
    EXPECT_EQ(game.vanishScheduled()[1][2], 1);  // Nothing to collect
}

TEST(GamePickups, APendingPickupWaitsForABlockWithoutOne) {
    struct Case {
        const char* label;
        std::vector<std::pair<Square, int>> blocks;  // Square and kind
        bool placed;
    };
    // Kinds from 10 up are pickups already and cannot take another. The last case leaves (6, 2) as
    // the one candidate, so the square is certain whatever the generator draws.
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
        // A pickup that finds no block stays pending, so a later call can still place it.
        EXPECT_EQ(game.pickupPending(), !c.placed);
        if (!outcome) continue;
        EXPECT_EQ(outcome->square, (Square{6, 2}));
        // The pickup's kind replaces the block's own: the 8 at (6, 2) becomes 10 plus the index of
        // the pickup drawn.
        EXPECT_EQ(game.square(6, 2).kind, rules::FIRST_PICKUP_KIND + outcome->index);
    }
}

TEST(GameScore, TheRecordFollowsTheScoreFromEqualityOnAndNothingScoresOutsidePlay) {
    Game game;
    game.setPhase(Phase::Play);
    // Against a record of 2, the first point makes 1 and is below it, the second makes 2 and
    // counts as at the record, and the third makes 3 and carries the record along.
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
    // The three refused points left the score at the 3 reached in play.
    EXPECT_EQ(game.score(), 3);
}

TEST(GameDeal, LargePiecesWaitForTheFifthDealAndRestartTheCount) {
    Game game;
    game.seed(7);
    game.setRates({0, 0, 0, 0, 100, 0});  // Only class 5 can be drawn, and class 1 by a draw of 0
    game.setDealCount(4);
    // At a count of 4 the draw falls back to class 1, although the rates name class 5. Fifty draws
    // in a row stay there, so drawNormal does not raise the count itself.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(game.drawNormal().sizeClass, 1);
    game.setDealCount(5);
    const puzzle::NormalDraw large = game.drawNormal();
    EXPECT_EQ(large.sizeClass, 5);
    EXPECT_GE(large.shape, 14);
    EXPECT_LE(large.shape, 18);
    // Drawing a large piece sets the count back to 0, so the wait starts again.
    EXPECT_EQ(game.dealCount(), 0);
}

TEST(GameDeal, TheGeneratorStaysInItsRangeAndASeedRepeatsItsGame) {
    struct Range {
        int a, b;
    };
    // The ranges include reversed ends, a single value, and the full int range, whose 4294967296
    // values do not fit an int: a width computed in int would overflow.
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
    // Seeding with 2024 is the same as restoring a generator whose two numbers are both 2024, so
    // equal shapes follow.
    second.restoreGenerator(2024, 2024);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(first.drawNormal().shape, second.drawNormal().shape);
}

TEST(GameCounts, StocksAndJewelsStayInBoundsAndABuyNeedsTheBalance) {
    Game game;
    game.setJewels(25);
    // 25 jewels do not cover 50, so nothing is bought or charged. The next buy at 20 leaves 5,
    // which also shows that the refusal cost nothing.
    EXPECT_FALSE(game.buy(2, 50).bought);
    EXPECT_TRUE(game.buy(0, 20).bought);
    EXPECT_EQ(game.jewels(), 5);
    EXPECT_EQ(game.stock(0), 1);
    // The price of 0 rules out the balance as the reason: the items are 0 to 2, and index 3 is
    // refused for itself.
    EXPECT_FALSE(game.buy(3, 0).bought);  // No such item

    game.setStock(1, counts::MAX);
    game.addStock(1, 1);
    EXPECT_EQ(game.stock(1), counts::MAX);
    game.setStock(2, 0);
    // Using an item with none in stock still reports it as used, and the stock stays at 0 instead
    // of going below. The result therefore does not tell whether there was one to spend.
    EXPECT_TRUE(game.useItem(2).used);
    EXPECT_EQ(game.stock(2), 0);
    game.setJewels(-4);
    EXPECT_EQ(game.jewels(), 0);
    EXPECT_TRUE(game.holdsItems());
    game.setStock(0, 0);
    // A count of -1 must not pass for a held item.
    game.setStock(1, -1);
    EXPECT_FALSE(game.holdsItems());
}

// [SECTION] Commands

// A one-cell piece of `kind` offered in `slot`, the other slots empty unless `others`.
void offerSingle(Game& game, int slot, int kind, bool others = false) {
    rules::Shape cell{};
    cell[0][0] = true;
    for (int p = 0; p < 3; ++p) {
        // The cell count is given apart from the shape, so the two must be kept in step by the
        // caller.
        game.offerCells(p, cell, 1);
        game.setOfferKind(p, kind);
        game.setOfferAvailable(p, p == slot || others);
    }
}

TEST(GameCommands, APlacementSaysWhatItTookScoredClearedAndWhereItLeads) {
    Game game = gameWithBottomRowBut({4});
    game.setTutorialDone(true);
    game.putBlock(0, 0, 13);  // A jewel on the row: collected as its cell vanishes
    game.setHighScore(10);
    game.setScore(9);
    // The other two slots stay offered, so this move does not empty the tray and no deal follows.
    offerSingle(game, 2, 6, true);
    int draws = 0;
    // place asks the callback for its chance draw when a line was cleared, so the count of calls
    // shows whether it was asked, and the 100 fixes the answer.
    const puzzle::PlaceOutcome placed = game.place(2, {{4, 0}}, [&draws] {
        ++draws;
        return 100;  // No pickup
    });
    ASSERT_TRUE(placed.placed);
    EXPECT_EQ(placed.kind, 6);
    ASSERT_EQ(placed.cellPoints.size(), 1u);
    EXPECT_TRUE(placed.cellPoints[0].atRecord);  // 10 reaches the record of 10
    EXPECT_EQ(placed.cellPoints[0].record, 10);
    EXPECT_EQ(placed.clear.lines.rowCount(), 1);
    ASSERT_EQ(placed.clearPoints.size(), 10u);
    // The score goes from 9 to 10 with the placed cell and on to 20 with the ten squares of the
    // row. The record moves with it from 10.
    EXPECT_EQ(placed.clearPoints.back().record, 20);  // Each record point says the record it left
    EXPECT_EQ(placed.score, 20);
    EXPECT_EQ(draws, 1);
    // The 13 survives only in kindsBefore; on the board the square is already empty by kind,
    // though still clearing.
    EXPECT_EQ(placed.kindsBefore[0][0], 13);
    ASSERT_EQ(placed.collected.size(), 1u);
    EXPECT_EQ(placed.collected[0].index, 3);  // The jewel
    EXPECT_EQ(placed.collected[0].square, (Square{0, 0}));
    EXPECT_TRUE(game.square(0, 0).stillClearing());
    EXPECT_FALSE(game.offer(2).available);
    // A clearing move is tested once it has settled, and two offers remain: no deal
    EXPECT_FALSE(placed.moveTest.has_value());
    EXPECT_FALSE(placed.deal.has_value());
    EXPECT_EQ(placed.phase, Phase::Settle);
    EXPECT_EQ(game.settle().phase, Phase::Play);

    // The tray's last piece: the next set is dealt; no line, so no draw of the chance
    Game last = gameWithBottomRowBut({4, 5});
    last.setTutorialDone(true);
    // Without this the next set would be the title's deal, not a normal one.
    last.setTitleDealDone(true);
    offerSingle(last, 0, 3);
    // The gap at x = 5 stays open, so no line is cleared. The callback is not asked, and the move
    // test runs inside place instead of waiting for settle.
    const puzzle::PlaceOutcome dealt = last.place(0, {{4, 0}}, [&draws] { return ++draws; });
    EXPECT_EQ(draws, 1);
    ASSERT_TRUE(dealt.moveTest.has_value());
    EXPECT_EQ(dealt.moveTest->end, puzzle::MoveEnd::Moves);
    ASSERT_TRUE(dealt.deal.has_value());
    EXPECT_EQ(dealt.deal->kind, puzzle::DealKind::Normal);
    EXPECT_EQ(dealt.phase, Phase::Deal);
    EXPECT_EQ(last.settle().phase, Phase::Check);
}

TEST(GameCommands, TheMoveTestOffersHeldItemsOrEndsTheGame) {
    struct Case {
        const char* label;
        int stock;  // Of the bomb
        puzzle::MoveEnd end;
        Phase phase;
    };
    const Case cases[] = {
        {"items held", 1, puzzle::MoveEnd::ItemsHeld, Phase::NoMove},
        {"game over", 0, puzzle::MoveEnd::GameOver, Phase::GameOver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A full board but for one square, and a two-cell piece: nothing fits
        Game game = gameWithBottomRowBut({});
        // Fills rows 1 to 9 above the full bottom row. The remainder by 9 keeps the kinds within 0
        // to 8, all below the first pickup kind.
        for (int x = 0; x < rules::BOARD_SIZE; ++x) {
            for (int y = 1; y < rules::BOARD_SIZE; ++y) game.putBlock(x, y, (x + y) % 9);
        }
        // The one hole is a single square, so the two-cell bar below cannot fit anywhere.
        game.clearSquare(9, 9);
        rules::Shape bar{};
        bar[0][0] = bar[1][0] = true;
        game.offerCells(0, bar, 2);
        game.setOfferAvailable(0, true);
        game.setPhase(Phase::Settle);
        game.setScore(42);
        // Every stock is emptied first, so the bomb's count alone decides between the prompt and
        // the end of the game.
        for (int i = 0; i < puzzle::ITEM_KINDS; ++i) game.setStock(i, 0);
        game.setStock(puzzle::BOMB_ITEM, c.stock);

        const puzzle::SettleOutcome settled = game.settle();
        EXPECT_TRUE(settled.tested);
        EXPECT_EQ(settled.moveTest.end, c.end);
        EXPECT_EQ(game.phase(), c.phase);
        const bool over = c.end == puzzle::MoveEnd::GameOver;
        // At game over the 42 moves into finalScore and the game's own score becomes 0, so the
        // result must be read from the outcome. With items held the score stays and finalScore is
        // 0.
        EXPECT_EQ(settled.moveTest.finalScore, over ? 42 : 0);
        EXPECT_EQ(game.score(), over ? 0 : 42);
        // Over, only an empty tray counts as a move
        EXPECT_EQ(game.offer(0).cellCount, over ? 0 : 2);
    }
}

TEST(GameCommands, AClearingLeadsToTheGameTheTutorialOrBackToTheTitle) {
    struct Case {
        const char* label;
        Phase from;
        bool tutorialDone;
        bool startsGame;
        bool toTitle;
        Phase phase;
    };
    const Case cases[] = {
        {"title drop", Phase::Title, true, true, false, Phase::Settle},
        {"title drop of a new player", Phase::Title, false, true, false, Phase::TutorialStep},
        {"board emptied for the title", Phase::ToTitle, true, false, true, Phase::Title},
        {"a move in play", Phase::Drag, true, false, false, Phase::Settle},
        {"a tutorial move", Phase::Tutorial, false, false, false, Phase::TutorialStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Game game;
        game.setPhase(c.from);
        game.setTutorialDone(c.tutorialDone);
        // A score other than 0, so that a reset can be told from a score left alone.
        game.setScore(7);
        const puzzle::ClearingStart start = game.startClearing();
        EXPECT_EQ(start.startsGame, c.startsGame);
        EXPECT_EQ(start.toTitle, c.toTitle);
        EXPECT_EQ(game.phase(), c.phase);
        // A finished tutorial's player starts the game from 0
        EXPECT_EQ(game.score(), c.startsGame && c.tutorialDone ? 0 : 7);
    }
}

TEST(GameCommands, TheFingersStepsMoveThePhaseOnlyFromTheirOwn) {
    struct Case {
        const char* label;
        void (Game::*step)();
        Phase from;
        Phase to;
    };
    // Putting back on the title and both item steps in the no-move prompt must change nothing. If
    // arming moved NoMove to Item, disarming would lead to Play and the prompt would be lost.
    const Case cases[] = {
        {"take a piece in play", &Game::takePiece, Phase::Play, Phase::Drag},
        {"put it back", &Game::putPieceBack, Phase::Drag, Phase::Play},
        {"put back on the title", &Game::putPieceBack, Phase::Title, Phase::Title},
        {"arm an item in play", &Game::armItem, Phase::Play, Phase::Item},
        {"arm an item in the no-move prompt", &Game::armItem, Phase::NoMove, Phase::NoMove},
        {"disarm it", &Game::disarmItem, Phase::Item, Phase::Play},
        {"disarm in the no-move prompt", &Game::disarmItem, Phase::NoMove, Phase::NoMove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Game game;
        game.setPhase(c.from);
        (game.*c.step)();
        EXPECT_EQ(game.phase(), c.to);
    }
}

TEST(GameCommands, DealsGoTitleThenTutorialOrDrawn) {
    Game game;
    game.seed(3);
    // Gives each shape a cell, so that whichever shape is dealt, the piece is not empty.
    for (int shape = 0; shape < puzzle::SHAPE_COUNT; ++shape) game.setShapeCell(shape, 0, 0, 1);
    EXPECT_EQ(game.deal().kind, puzzle::DealKind::Title);
    EXPECT_TRUE(game.offer(1).available);
    EXPECT_FALSE(game.offer(0).available || game.offer(2).available);
    EXPECT_EQ(game.phase(), Phase::Title);  // The title stays in charge

    // The title's deal is done once; with the tutorial not yet done, the second deal is the
    // tutorial's. The same call below gives a normal deal when the flag is set.
    const puzzle::DealOutcome tutorial = game.deal(true);
    EXPECT_EQ(tutorial.kind, puzzle::DealKind::Tutorial);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(game.offer(p).kind, game.offer(p).colour) << p;
    EXPECT_EQ(tutorial.phase, Phase::Title);  // The tutorial waits for its own steps

    game.setTutorialDone(true);
    EXPECT_EQ(game.deal(true).kind, puzzle::DealKind::Normal);
    // A normal deal takes each piece's kind from its shape, where the tutorial's takes it from the
    // offer's colour.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(game.offer(p).kind, Game::kindOfShape(game.offer(p).shape)) << p;
    EXPECT_EQ(game.phase(), Phase::Deal);
    EXPECT_EQ(game.dealCount(), 3);
}

TEST(GameCommands, ItemsUseTheirStockAndLeavePlaySettling) {
    Game game;
    game.setTutorialDone(true);
    game.seed(11);
    game.setPhase(Phase::Item);
    game.putBlock(0, 5, 3);
    game.setStock(puzzle::BOMB_ITEM, 1);
    const puzzle::ItemOutcome bombed = game.useItem(puzzle::BOMB_ITEM);
    ASSERT_TRUE(bombed.used);
    ASSERT_TRUE(bombed.bombCentre.has_value());
    // The game picks the centre itself and reports it. The count is 19 wherever it falls, since
    // each cross has a full row and a full column.
    EXPECT_EQ(bombed.clear.listed.size(), 19u);
    EXPECT_EQ(bombed.stock, 0);
    EXPECT_EQ(bombed.phase, Phase::ItemSettle);
    // The cross vanishes at once: empty by kind, still taken by vacancy
    const Square centre = *bombed.bombCentre;
    EXPECT_TRUE(rules::emptyByKind(game.square(centre.x, centre.y).kind));
    EXPECT_FALSE(game.square(centre.x, centre.y).vacant);

    // The turn changes nothing until the view's shrinking is done
    offerSingle(game, 1, 0);
    rules::Shape bar{};
    bar[0][0] = bar[0][1] = true;
    game.offerCells(1, bar, 2);
    // The bomb left the phase at ItemSettle, so the item phase is set again before the second
    // item.
    game.setPhase(Phase::Item);
    const puzzle::ItemOutcome turned = game.useItem(puzzle::TURN_ITEM);
    EXPECT_FALSE(turned.bombCentre.has_value());
    EXPECT_EQ(game.offer(1).cells, bar);
    const std::array<bool, 3> clockwise = game.turnOffers();
    // Each slot turns its own way, which turnOffers reports. The expected shape is worked out from
    // the reported direction, so the test holds for either.
    EXPECT_EQ(game.offer(1).cells, Game::quarterTurn(bar, clockwise[1]));
    EXPECT_EQ(game.offer(1).cellCount, 2);
    game.singleCells();
    EXPECT_EQ(game.offer(1).cellCount, 1);
    EXPECT_TRUE(game.offer(1).cells[0][0]);
    EXPECT_FALSE(game.offer(0).available);  // Only the offered pieces change
    EXPECT_FALSE(game.useItem(3).used);
}

TEST(GameCommands, ARetryEmptiesTheBoardAndDealsANewGame) {
    Game game = gameWithBottomRowBut({});
    game.setTutorialDone(true);
    game.setTitleDealDone(true);
    game.setPhase(Phase::GameOver);
    game.setPickupPending(true);
    game.putBlock(3, 3, 12);
    const puzzle::RetryOutcome retried = game.retry();
    // The ten blocks of the bottom row and the one at (3, 3) make 11.
    EXPECT_EQ(retried.emptied.emptied.size(), 11u);
    EXPECT_EQ(retried.emptied.kindsBefore[3][3], 1);  // As a plain colour: nothing is collected
    EXPECT_EQ(retried.emptied.withdrawn, (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(retried.deal.kind, puzzle::DealKind::Normal);
    EXPECT_FALSE(game.pickupPending());
    EXPECT_EQ(game.score(), 0);
    EXPECT_EQ(game.phase(), Phase::Deal);
    EXPECT_TRUE(game.emptyByKind());

    // On the title only the middle slot holds a piece to take away
    Game title;
    title.setPhase(Phase::ToTitle);
    // Called in ToTitle, emptyBoard withdraws all three pieces and moves the phase to Title. The
    // same call made again from Title withdraws the middle one alone.
    EXPECT_EQ(title.emptyBoard().withdrawn, (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(title.phase(), Phase::Title);
    EXPECT_EQ(title.emptyBoard().withdrawn, (std::array<bool, 3>{false, true, false}));
}

TEST(GameCommands, TheQuarterTurnTurnsEachWayAndFourTurnsRestore) {
    rules::Shape l{};
    l[0][1] = l[0][2] = l[0][3] = l[1][1] = true;  // An L, its foot to the right
    rules::Shape clockwise{};
    // A clockwise turn takes (x, y) to (y, 4 - x): the stem's (0, 1) goes to (1, 4) and the foot's
    // (1, 1) to (1, 3). The piece is not pushed back to a corner, which is why opposite turns
    // cancel and four turns restore its place as well as its form.
    clockwise[1][4] = clockwise[2][4] = clockwise[3][4] = clockwise[1][3] = true;
    EXPECT_EQ(Game::quarterTurn(l, true), clockwise);
    EXPECT_EQ(Game::quarterTurn(Game::quarterTurn(l, true), false), l);
    rules::Shape turned = l;
    for (int t = 0; t < 4; ++t) turned = Game::quarterTurn(turned, false);
    EXPECT_EQ(turned, l);
}

}  // namespace
