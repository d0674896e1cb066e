// The puzzle's rules over plain grids; see Rules.h for what each promises.
#include "puzzle/Rules.h"

#include <algorithm>
#include <cstdint>

namespace rules {

namespace {

// The lowest and highest corner a 5 x 5 matrix may take and still reach the board.
constexpr int kLowestCorner = 1 - SHAPE_SIZE;
constexpr int kHighestCorner = BOARD_SIZE - 1;

// One square of a line walk: once scheduled it keeps its order; a new one is listed and
// vanishes one wave after a scheduled neighbour along the walk (the lower one first).
void visit(ClearBoard& board, ClearPlan& plan, int x, int y, bool horizontal, bool bomb) {
    ClearSquare& square = board[x][y];
    if (square.scheduled) return;
    // Under the bomb an empty square vanishes too, but earns nothing
    if (!bomb || !emptyByKind(square.kind)) plan.points += 1;
    square.scheduled = true;
    plan.listed.push_back({x, y});
    const int lowX = horizontal ? x - 1 : x;
    const int lowY = horizontal ? y : y - 1;
    const int highX = horizontal ? x + 1 : x;
    const int highY = horizontal ? y : y + 1;
    if (lowX >= 0 && lowY >= 0 && board[lowX][lowY].scheduled) {
        square.order = board[lowX][lowY].order + 1;
    } else if (highX < BOARD_SIZE && highY < BOARD_SIZE && board[highX][highY].scheduled) {
        square.order = board[highX][highY].order + 1;
    }
}

// Walk row y from x to the right edge, then from x to the left edge.
void walkRow(ClearBoard& board, ClearPlan& plan, int x, int y, bool bomb) {
    for (int i = x; i < BOARD_SIZE; ++i) {
        if (bomb || !emptyByKind(board[i][y].kind)) visit(board, plan, i, y, true, bomb);
    }
    for (int i = x; i >= 0; --i) {
        if (bomb || !emptyByKind(board[i][y].kind)) visit(board, plan, i, y, true, bomb);
    }
}

// Walk column x from y to the top edge, then from y to the bottom edge.
void walkColumn(ClearBoard& board, ClearPlan& plan, int x, int y, bool bomb) {
    for (int j = y; j < BOARD_SIZE; ++j) {
        if (bomb || !emptyByKind(board[x][j].kind)) visit(board, plan, x, j, false, bomb);
    }
    for (int j = y; j >= 0; --j) {
        if (bomb || !emptyByKind(board[x][j].kind)) visit(board, plan, x, j, false, bomb);
    }
}

// A full line starts with the committed squares on it: wave 1, listed, a point each, even
// when the crossing line has already seeded them.
void seed(ClearBoard& board, ClearPlan& plan, const Square& square) {
    ClearSquare& seeded = board[square.x][square.y];
    seeded.order = 1;
    seeded.scheduled = true;
    plan.listed.push_back(square);
    plan.points += 1;
}

}  // namespace

bool isOpen(const Taken& taken, int x, int y) {
    return onBoard(x, y) && !taken[x][y];
}

std::vector<Square> cellsOf(const Shape& shape) {
    std::vector<Square> cells;
    for (int x = 0; x < SHAPE_SIZE; ++x) {
        for (int y = 0; y < SHAPE_SIZE; ++y) {
            if (shape[x][y]) cells.push_back({x, y});
        }
    }
    return cells;
}

Square cornerOf(const Shape& shape) {
    Square corner{SHAPE_SIZE, SHAPE_SIZE};
    for (const Square& cell : cellsOf(shape)) {
        corner.x = std::min(corner.x, cell.x);
        corner.y = std::min(corner.y, cell.y);
    }
    return corner;
}

std::vector<Square> squaresAt(const Shape& shape, int column, int row) {
    const Square corner = cornerOf(shape);
    std::vector<Square> squares;
    for (const Square& cell : cellsOf(shape))
        squares.push_back({column + cell.x - corner.x, row + cell.y - corner.y});
    return squares;
}

bool fits(const Taken& taken, const std::vector<Square>& squares) {
    return std::all_of(squares.begin(), squares.end(),
                       [&taken](const Square& s) { return isOpen(taken, s.x, s.y); });
}

namespace {

// Rows as bit masks: bit kMargin + x of open[kMargin + y] is board square (x, y) when it
// is open; the margin of closed squares around the board holds a corner's cells that
// fall off it, so such a corner falls short. A matrix row dy at corner (x, y) meets
// open[kMargin + y + dy] shifted by kMargin + x.
constexpr int kMargin = SHAPE_SIZE - 1;
using OpenRows = std::array<uint32_t, BOARD_SIZE + 2 * kMargin>;

OpenRows openRows(const Taken& taken) {
    OpenRows open{};
    for (int y = 0; y < BOARD_SIZE; ++y) {
        for (int x = 0; x < BOARD_SIZE; ++x) {
            if (!taken[x][y]) open[size_t(kMargin + y)] |= 1u << (kMargin + x);
        }
    }
    return open;
}

bool fitsSomewhereIn(const OpenRows& open, const Shape& shape, int cellsNeeded) {
    if (cellsNeeded <= 0) return false;
    std::array<uint32_t, SHAPE_SIZE> rows{};
    int cellCount = 0;
    for (int dx = 0; dx < SHAPE_SIZE; ++dx) {
        for (int dy = 0; dy < SHAPE_SIZE; ++dy) {
            if (!shape[dx][dy]) continue;
            rows[size_t(dy)] |= 1u << dx;
            ++cellCount;
        }
    }
    if (cellsNeeded > cellCount) return false;
    // Only the matrix rows that hold cells: an empty row misses nothing.
    int firstRow = 0, endRow = SHAPE_SIZE;
    while (rows[size_t(firstRow)] == 0) ++firstRow;
    while (rows[size_t(endRow - 1)] == 0) --endRow;
    // Counted without a library call (the baseline instruction set has no bit count).
    const auto bits = [](uint32_t v) {
        v = v - ((v >> 1) & 0x55555555u);
        v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
        return int((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
    };
    for (int originX = kLowestCorner; originX <= kHighestCorner; ++originX) {
        for (int originY = kLowestCorner; originY <= kHighestCorner; ++originY) {
            // The cells that miss an open square, against what the piece may miss.
            int missing = 0;
            for (int dy = firstRow; dy < endRow && missing <= cellCount - cellsNeeded; ++dy) {
                const uint32_t cells = rows[size_t(dy)] << (kMargin + originX);
                missing += bits(cells & ~open[size_t(kMargin + originY + dy)]);
            }
            if (cellCount - missing >= cellsNeeded) return true;
        }
    }
    return false;
}

}  // namespace

bool fitsSomewhere(const Taken& taken, const Shape& shape, int cellsNeeded) {
    return cellsNeeded > 0 && fitsSomewhereIn(openRows(taken), shape, cellsNeeded);
}

bool anyMove(const Taken& taken, const std::array<Offer, 3>& offers) {
    bool anyAvailable = false;
    OpenRows open{};
    for (const Offer& offer : offers) {
        if (!offer.available) continue;
        if (!anyAvailable) open = openRows(taken);  // Once, for every offer
        anyAvailable = true;
        if (fitsSomewhereIn(open, offer.shape, offer.cellsNeeded)) return true;
    }
    return !anyAvailable;
}

int Lines::rowCount() const {
    return int(std::count(rows.begin(), rows.end(), true));
}

int Lines::columnCount() const {
    return int(std::count(columns.begin(), columns.end(), true));
}

Lines fullLines(const Taken& taken) {
    Lines lines;
    for (int j = 0; j < BOARD_SIZE; ++j) {
        bool row = true;
        bool column = true;
        for (int b = 0; b < BOARD_SIZE; ++b) {
            row = row && taken[b][j];
            column = column && taken[j][b];
        }
        lines.rows[j] = row;
        lines.columns[j] = column;
    }
    return lines;
}

Lines linesCompletedBy(Taken taken, const std::vector<Square>& squares) {
    for (const Square& s : squares) {
        if (onBoard(s.x, s.y)) taken[s.x][s.y] = true;
    }
    return fullLines(taken);
}

ClearPlan clearLines(ClearBoard& board, const std::vector<Square>& committed) {
    ClearPlan plan;
    // Kinds do not change while the lines are walked, so every line is judged on the board
    // as committed
    Taken taken{};
    for (int x = 0; x < BOARD_SIZE; ++x) {
        for (int y = 0; y < BOARD_SIZE; ++y) taken[x][y] = !emptyByKind(board[x][y].kind);
    }
    plan.lines = fullLines(taken);
    for (int j = 0; j < BOARD_SIZE; ++j) {
        if (plan.lines.rows[j]) {
            for (const Square& s : committed) {
                if (s.y == j) seed(board, plan, s);
            }
            for (const Square& s : committed) {
                if (s.y == j) walkRow(board, plan, s.x, j, false);
            }
        }
        if (plan.lines.columns[j]) {
            for (const Square& s : committed) {
                if (s.x == j) seed(board, plan, s);
            }
            for (const Square& s : committed) {
                if (s.x == j) walkColumn(board, plan, j, s.y, false);
            }
        }
    }
    return plan;
}

ClearPlan clearCross(ClearBoard& board, int x, int y) {
    ClearPlan plan;
    if (!onBoard(x, y)) return plan;
    ClearSquare& centre = board[x][y];
    centre.scheduled = true;
    centre.order = 1;
    plan.listed.push_back({x, y});
    walkRow(board, plan, x, y, true);
    walkColumn(board, plan, x, y, true);
    return plan;
}

int pointsOfMove(int cellsPlaced, const ClearPlan& plan) {
    return cellsPlaced + plan.points;
}

}  // namespace rules
