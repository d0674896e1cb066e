// The strong self-play player's choices on boards written by hand: it must find the only
// place a piece fits (in the last column or row too), complete lines when it can, keep room,
// and pick an item that helps.
#include <gtest/gtest.h>

#include <string>

#include "StrongPlayer.h"

namespace {

using launcher::strong::Item;
using rules::Offer;
using rules::Taken;

// Ten rows, top row (9) first, column 0 first: '#' taken, '.' open.
Taken board(const std::array<std::string, 10>& rows) {
    Taken taken{};
    // The strings read top down while rows count up, so string r fills row 9 - r: the last string
    // is row 0. A '.' at index 4 there leaves taken[4][0] false. Each string needs ten characters,
    // since the inner loop reads indexes 0 to 9 without checking the length.
    for (int r = 0; r < 10; ++r)
        for (int x = 0; x < 10; ++x) taken[x][9 - r] = rows[r][x] == '#';
    return taken;
}

// A piece of the given matrix cells (x, y).
Offer piece(std::initializer_list<rules::Square> cells) {
    Offer offer;
    offer.available = true;
    // Cells count from the piece's own corner, y upwards like the board's rows, so {0, 1} lies
    // above {0, 0}.
    for (const auto& c : cells) offer.shape[c.x][c.y] = true;
    // This counts the list, not the marked squares, so a cell listed twice would make the count
    // too high.
    offer.cellsNeeded = static_cast<int>(cells.size());
    return offer;
}

const Offer kSingle = piece({{0, 0}});
const Offer kBar3 = piece({{0, 0}, {1, 0}, {2, 0}});  // Three across
const Offer kColumn2 = piece({{0, 0}, {0, 1}});       // Two up

TEST(StrongPlayer, FindsTheOnlySquareInTheLastColumnAndTheLastRow) {
    const Taken lastColumn = board({"#########.", "#########.", "##########", "##########", "##########",
                                    "##########", "##########", "##########", "##########", "##########"});
    // The piece sits in the middle slot between two default offers, so the answer must carry the
    // slot's index and not just a position.
    const auto inColumn = launcher::strong::choosePlacement(lastColumn, {Offer{}, kColumn2, Offer{}});
    ASSERT_TRUE(inColumn.has_value());
    EXPECT_EQ(inColumn->slot, 1);
    EXPECT_EQ(inColumn->column, 9);
    // The open squares are (9, 8) and (9, 9). The placement names where the piece's {0, 0} cell
    // goes, which is the lower one, so the row is 8 and not 9.
    EXPECT_EQ(inColumn->row, 8);

    const Taken lastRow = board({"#######...", "##########", "##########", "##########", "##########",
                                 "##########", "##########", "##########", "##########", "##########"});
    const auto inRow = launcher::strong::choosePlacement(lastRow, {kBar3, Offer{}, Offer{}});
    ASSERT_TRUE(inRow.has_value());
    // Only columns 7, 8 and 9 of row 9 are open, so the bar must start at 7 and its last cell
    // lands on the board's edge. A search that stopped a column early would find nothing.
    EXPECT_EQ(inRow->column, 7);
    EXPECT_EQ(inRow->row, 9);
    EXPECT_EQ(inRow->lines, 20);  // It fills the board: every row and every column
}

TEST(StrongPlayer, CompletesALineAndSaysNothingFitsWhenNothingDoes) {
    // The single fits on nearly every square here, so this checks the preference for a finished
    // line, not just the fit. Column 4 is otherwise empty, so filling (4, 0) completes row 0 alone
    // and lines is 1. The slot is not checked because all three pieces are the same.
    const Taken almostFullRow = board({"..........", "..........", "..........", "..........", "..........",
                                       "..........", "..........", "..........", "..........", "####.#####"});
    const auto move = launcher::strong::choosePlacement(almostFullRow, {kSingle, kSingle, kSingle});
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ(move->column, 4);
    EXPECT_EQ(move->row, 0);
    EXPECT_EQ(move->lines, 1);

    const Taken full = board({"##########", "##########", "##########", "##########", "##########",
                              "##########", "##########", "##########", "##########", "##########"});
    // On a full board not even the single has a place, and the answer is an empty optional, not a
    // placement with some special value.
    EXPECT_FALSE(launcher::strong::choosePlacement(full, {kSingle, kBar3, kColumn2}).has_value());
}

// The board after a placement: the lines it completes are emptied, and nothing else.
TEST(StrongPlayer, EmptiesExactlyTheLinesAPlacementCompletes) {
    // Column 4 is the near miss: with (4, 0) placed it is taken in eight rows but still open at
    // rows 4 and 9, so it must stay. It loses only its square in row 0, which goes with that row.
    // The lone square at (7, 4) must stay too.
    const Taken before = board({"..........", "....#.....", "....#.....", "....#.....", "....#.....",
                                ".......#..", "....#.....", "....#.....", "....#.....", "####.#####"});
    const Taken after = board({"..........", "....#.....", "....#.....", "....#.....", "....#.....",
                               ".......#..", "....#.....", "....#.....", "....#.....", ".........."});
    EXPECT_EQ(launcher::strong::afterPlacing(before, {{4, 0}}), after) << "row 0 only";

    // Square (6, 0) completes row 0 and column 6 at once. Both lines have to be found before
    // either is emptied: clearing row 0 first would open (6, 0), and column 6 would no longer
    // count as full.
    const Taken both = board({"......#...", "......#...", "......#...", "......#...", "......#...",
                              "......#...", "......#...", "......#...", "......#...", "######.###"});
    const Taken none = board({"..........", "..........", "..........", "..........", "..........",
                              "..........", "..........", "..........", "..........", ".........."});
    EXPECT_EQ(launcher::strong::afterPlacing(both, {{6, 0}}), none) << "row 0 and column 6";
    // With no line completed the placed square itself must remain: (2, 3) is the seventh string,
    // as 9 - 6 = 3.
    EXPECT_EQ(launcher::strong::afterPlacing(none, {{2, 3}}),
              board({"..........", "..........", "..........", "..........", "..........", "..........",
                     "..#.......", "..........", "..........", ".........."}))
        << "no line";
}

TEST(StrongPlayer, PrefersOpenSquaresTogetherToLonelyHoles) {
    // Both boards have 17 squares taken and a full row 1 that cuts row 0 off from the space above.
    // They differ only in whether row 0's three open squares touch, so a score that merely counted
    // open squares would tie and fail. Only the order of the two scores is checked, not their
    // values.
    const Taken together = board({"..........", "..........", "..........", "..........", "..........",
                                  "..........", "..........", "..........", "##########", "#######..."});
    const Taken holes = board({"..........", "..........", "..........", "..........", "..........",
                               "..........", "..........", "..........", "##########", "#.##.####."});
    EXPECT_GT(launcher::strong::roominess(together), launcher::strong::roominess(holes));
}

struct ItemCase {
    const char* name;
    std::array<std::string, 10> rows;
    std::array<bool, 3> held;  // Rotate, bomb, single
    // Empty when no item should be used.
    std::optional<Item> chosen;
};

// Lets googletest show a failing case by its name. It stands in the same namespace as ItemCase so
// that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const ItemCase& c) {
    return os << c.name;
}

class ItemChoice : public testing::TestWithParam<ItemCase> {};

TEST_P(ItemChoice, UsesAnItemThatHelps) {
    // A bar of three across that fits nowhere as it is.
    const auto chosen =
        launcher::strong::chooseItem(board(GetParam().rows), {kBar3, Offer{}, Offer{}}, GetParam().held);
    // Comparing the optionals directly covers the case where no item is expected: an empty one
    // equals only another empty one.
    EXPECT_EQ(chosen, GetParam().chosen);
}

// Only column 0 open from row 0 to 2: three up fits, three across does not.
const std::array<std::string, 10> kOpenColumn = {"##########", "##########", "##########", "##########",
                                                 "##########", "##########", "##########", ".#########",
                                                 ".#########", ".#########"};
// One open square at (4, 0): the bar fits in neither direction, so a turn cannot make room for it,
// while a single square can go there.
const std::array<std::string, 10> kOneHole = {"##########", "##########", "##########", "##########",
                                              "##########", "##########", "##########", "##########",
                                              "##########", "####.#####"};

// The held flags decide between cases that share a board. On kOneHole the choice is the single
// with all three held, the bomb when only that is held, and the turn when nothing else is left. On
// kOpenColumn the turn comes first even though the other two are held.
INSTANTIATE_TEST_SUITE_P(
    Table, ItemChoice,
    testing::Values(ItemCase{"turn that makes it fit", kOpenColumn, {true, true, true}, Item::Rotate},
                    ItemCase{"single when a turn cannot help", kOneHole, {true, true, true}, Item::Single},
                    ItemCase{"bomb without single", kOneHole, {false, true, false}, Item::Bomb},
                    ItemCase{"a turn on the chance it helps", kOneHole, {true, false, false}, Item::Rotate},
                    ItemCase{"nothing held", kOpenColumn, {false, false, false}, std::nullopt}),
    [](const testing::TestParamInfo<ItemCase>& param) {
        std::string name = param.param.name;
        // Googletest allows only letters, digits and underscores in a parameterised test's name,
        // so "nothing held" becomes "nothing_held". Only spaces are replaced here, so a new case's
        // name must avoid other punctuation and differ from the rest.
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

}  // namespace
