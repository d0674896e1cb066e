// The rules of the puzzle as pure functions over plain grids: where a piece fits, which lines a
// placement completes, the order in which cleared squares vanish, the points of a move and
// whether any offered piece can still be placed. No engine type and no state: the game, the
// launcher's self-play and the tests all call these, so there is one copy of each rule.
//
// Grids are indexed [x][y]: x the column from the left, y the row from the bottom. A piece's
// shape is a 5 x 5 matrix indexed the same way.
#pragma once

#include <array>
#include <vector>

namespace rules {

inline constexpr int BOARD_SIZE = 10;
inline constexpr int SHAPE_SIZE = 5;

// Square and cell kinds: 0..8 a coloured block, EMPTY_KIND nothing, 10..13 a block carrying
// a pickup (the three items, then the jewel).
inline constexpr int EMPTY_KIND = 9;
inline constexpr int FIRST_PICKUP_KIND = 10;
inline constexpr int LAST_PICKUP_KIND = 13;

// The two ways the game tells an empty square, named so that each caller says which it means.
// By kind: a square is empty the moment its block is cleared. The placement test, the drag
// preview and the line count use this.
constexpr bool emptyByKind(int kind) {
    return kind == EMPTY_KIND;
}
// By vacancy: a cleared square stays taken until its vanishing animation has recycled it,
// and a placed block takes it at once. The move test uses this, so it never counts on a
// square that is still being cleared.
constexpr bool emptyByVacancy(bool vacant) {
    return vacant;
}

constexpr bool isColourKind(int kind) {
    return kind >= 0 && kind < EMPTY_KIND;
}
constexpr bool isPickupKind(int kind) {
    return kind >= FIRST_PICKUP_KIND && kind <= LAST_PICKUP_KIND;
}

struct Square {
    int x = 0;
    int y = 0;
    friend bool operator==(const Square&, const Square&) = default;
};

// True where a board square is taken (by whichever emptiness test the caller chose).
using Taken = std::array<std::array<bool, BOARD_SIZE>, BOARD_SIZE>;
// True where a piece has a cell.
using Shape = std::array<std::array<bool, SHAPE_SIZE>, SHAPE_SIZE>;

constexpr bool onBoard(int x, int y) {
    return x >= 0 && x < BOARD_SIZE && y >= 0 && y < BOARD_SIZE;
}
// On the board and not taken: a square a cell may be dropped on.
bool isOpen(const Taken& taken, int x, int y);

// The shape's cells, column by column (the matrix order the game walks).
std::vector<Square> cellsOf(const Shape& shape);
// The bottom-left corner of the shape's bounding box; (SHAPE_SIZE, SHAPE_SIZE) for no cells.
Square cornerOf(const Shape& shape);
// The board squares the shape covers with its bounding-box corner on (column, row); some may
// lie off the board.
std::vector<Square> squaresAt(const Shape& shape, int column, int row);

// Every square open: the piece may be placed on them.
bool fits(const Taken& taken, const std::vector<Square>& squares);

// The move test for one piece: some placement of the shape's matrix (its corner anywhere
// from -4 to 9 each way) puts at least `cellsNeeded` cells on open squares. A piece needing
// no cell (a piece taken out of play) never fits.
bool fitsSomewhere(const Taken& taken, const Shape& shape, int cellsNeeded);

struct Offer {
    bool available = false;
    Shape shape{};
    int cellsNeeded = 0;
};
// Whether the player can move: some available offer fits somewhere, or none is available
// (the tray is empty and a new set will be dealt).
bool anyMove(const Taken& taken, const std::array<Offer, 3>& offers);

// Full rows and columns of a board.
struct Lines {
    std::array<bool, BOARD_SIZE> rows{};
    std::array<bool, BOARD_SIZE> columns{};
    [[nodiscard]] int rowCount() const;
    [[nodiscard]] int columnCount() const;
    [[nodiscard]] int count() const { return rowCount() + columnCount(); }
};
Lines fullLines(const Taken& taken);
// The lines that are full once `squares` (all on the board) are taken too.
Lines linesCompletedBy(Taken taken, const std::vector<Square>& squares);

// What the clearing walk needs of each square: its kind, whether it is already scheduled to
// vanish, and its wave order (1 vanishes first, each further wave 0.1 s later).
struct ClearSquare {
    int kind = EMPTY_KIND;
    bool scheduled = false;
    int order = 1;
};
using ClearBoard = std::array<std::array<ClearSquare, BOARD_SIZE>, BOARD_SIZE>;

// A clearing: the squares in the order they join the list of vanishing squares (a square
// seeded by both its row and its column joins twice), the points it earns, and the lines.
struct ClearPlan {
    std::vector<Square> listed;
    int points = 0;
    Lines lines;
    [[nodiscard]] bool cleared() const { return lines.count() > 0; }
};

// The lines a committed piece completes, with `committed` its squares in matrix order. Each
// full line, rows before columns for the same index, is seeded with the committed squares on
// it (order 1, a point each) and walked outward from each of them; every square it reaches
// for the first time earns a point and vanishes one wave after the scheduled neighbour it
// was reached from. Updates `board`'s scheduled flags and orders.
ClearPlan clearLines(ClearBoard& board, const std::vector<Square>& committed);

// The bomb's cross through (x, y): the centre first, then its row and its column walked
// outward. Every square of the cross vanishes, empty or not; only occupied ones earn a point.
ClearPlan clearCross(ClearBoard& board, int x, int y);

// The points a move earns: one per placed cell, plus those of its clearing.
int pointsOfMove(int cellsPlaced, const ClearPlan& plan);

}  // namespace rules
