#include "StrongPlayer.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>

namespace launcher::strong {

namespace {

using rules::BOARD_SIZE;
using rules::Offer;
using rules::Shape;
using rules::SHAPE_SIZE;
using rules::Square;
using rules::Taken;

constexpr size_t kBranching = 8;  // Placements kept at each step of a sequence
constexpr uint16_t kFullRow = (1u << BOARD_SIZE) - 1;

// The board as ten row masks: bit x of rows[y] set when square (x, y) is taken. The search
// tries tens of thousands of boards a move; a mask tests a whole row of a piece at once.
struct Board {
    std::array<uint16_t, BOARD_SIZE> rows{};
};

Board boardOf(const Taken& taken) {
    Board board;
    for (int x = 0; x < BOARD_SIZE; ++x)
        for (int y = 0; y < BOARD_SIZE; ++y)
            if (taken[x][y]) board.rows[y] |= uint16_t(1u << x);
    return board;
}

Taken takenOf(const Board& board) {
    Taken taken{};
    for (int x = 0; x < BOARD_SIZE; ++x)
        for (int y = 0; y < BOARD_SIZE; ++y) taken[x][y] = (board.rows[y] >> x) & 1u;
    return taken;
}

// A piece as row masks from the bottom-left corner of its cells' bounding box, the square
// a placement's column and row name.
struct Piece {
    std::array<uint16_t, SHAPE_SIZE> rows{};
    int width = 0;
    int height = 0;  // 0: no cells
};

Piece pieceOf(const Shape& shape) {
    const Square corner = rules::cornerOf(shape);
    Piece piece;
    for (int x = 0; x < SHAPE_SIZE; ++x) {
        for (int y = 0; y < SHAPE_SIZE; ++y) {
            if (!shape[x][y]) continue;
            piece.rows[y - corner.y] |= uint16_t(1u << (x - corner.x));
            piece.width = std::max(piece.width, x - corner.x + 1);
            piece.height = std::max(piece.height, y - corner.y + 1);
        }
    }
    return piece;
}

// Every cell on an open square (a cell off the board never fits).
bool fitsAt(const Board& board, const Piece& piece, int column, int row) {
    if (piece.height == 0 || column + piece.width > BOARD_SIZE || row + piece.height > BOARD_SIZE)
        return false;
    for (int r = 0; r < piece.height; ++r)
        if (board.rows[row + r] & (piece.rows[r] << column)) return false;
    return true;
}

Board placed(Board board, const Piece& piece, int column, int row) {
    for (int r = 0; r < piece.height; ++r) board.rows[row + r] |= uint16_t(piece.rows[r] << column);
    return board;
}

// The full columns as a mask, bit x for column x.
uint16_t fullColumns(const Board& board) {
    uint16_t all = kFullRow;
    for (uint16_t row : board.rows) all &= row;
    return all;
}

int fullLineCount(const Board& board) {
    int lines = std::popcount(fullColumns(board));
    for (uint16_t row : board.rows) lines += int(row == kFullRow);
    return lines;
}

// Full rows and columns emptied, all judged before any is.
Board cleared(Board board) {
    const uint16_t columns = fullColumns(board);
    for (uint16_t& row : board.rows) row = row == kFullRow ? 0 : uint16_t(row & ~columns);
    return board;
}

// Whether the open squares (row masks) hold a w x 1 run, a 1 x h run, or a 3 x 3 block.
bool roomAcross(const std::array<uint16_t, BOARD_SIZE>& open, int w) {
    for (uint16_t row : open) {
        uint16_t run = row;
        for (int i = 1; i < w; ++i) run &= uint16_t(row >> i);
        if (run) return true;
    }
    return false;
}

bool roomUp(const std::array<uint16_t, BOARD_SIZE>& open, int h) {
    for (int y = 0; y + h <= BOARD_SIZE; ++y) {
        uint16_t run = open[y];
        for (int i = 1; i < h; ++i) run &= open[y + i];
        if (run) return true;
    }
    return false;
}

bool roomForSquare3(const std::array<uint16_t, BOARD_SIZE>& open) {
    std::array<uint16_t, BOARD_SIZE> across{};
    for (int y = 0; y < BOARD_SIZE; ++y)
        across[y] = open[y] & uint16_t(open[y] >> 1) & uint16_t(open[y] >> 2);
    return roomUp(across, 3);
}

int roominessOf(const Board& board) {
    std::array<uint16_t, BOARD_SIZE> open{};
    for (int y = 0; y < BOARD_SIZE; ++y) open[y] = uint16_t(~board.rows[y]) & kFullRow;
    int openSquares = 0;
    int lonely = 0;
    int edges = 0;
    for (int y = 0; y < BOARD_SIZE; ++y) {
        const uint16_t here = open[y];
        const uint16_t above = y + 1 < BOARD_SIZE ? open[y + 1] : 0;
        const uint16_t below = y > 0 ? open[y - 1] : 0;
        // Ragged edges: a change between open and taken along a row or a column (the
        // board's border counts as taken).
        edges += std::popcount(uint16_t(here ^ (here >> 1))) + int(here & 1u);
        edges += std::popcount(uint16_t(here ^ above));
        if (y == 0) edges += std::popcount(here);
        openSquares += std::popcount(here);
        const uint16_t neighbours = uint16_t(here << 1) | uint16_t(here >> 1) | above | below;
        lonely += std::popcount(uint16_t(here & ~neighbours));
    }
    int value = 10 * openSquares - 5 * edges - 60 * lonely;
    // Space for the largest pieces: the 3 x 3 square and the lines of five.
    if (!roomForSquare3(open)) value -= 300;
    if (!roomAcross(open, 5)) value -= 150;
    if (!roomUp(open, 5)) value -= 150;
    return value;
}

struct Candidate {
    Placement placement;
    Board after;
    int value = 0;
};

// The best few placements of one offer, best first; of equal values the one found first
// (corners row by row from the bottom-left) comes first.
struct Shortlist {
    std::array<Candidate, kBranching> items;
    size_t count = 0;

    void offer(const Candidate& c) {
        size_t at = count;
        while (at > 0 && items[at - 1].value < c.value) --at;
        if (at >= kBranching) return;
        const size_t last = std::min(count, kBranching - 1);
        for (size_t i = last; i > at; --i) items[i] = items[i - 1];
        items[at] = c;
        count = std::min(count + 1, kBranching);
    }
};

Shortlist placementsOf(const Board& board, const Offer& offer, int slot) {
    Shortlist list;
    if (!offer.available) return list;
    const Piece piece = pieceOf(offer.shape);
    for (int row = 0; row < BOARD_SIZE; ++row) {
        for (int column = 0; column < BOARD_SIZE; ++column) {
            if (!fitsAt(board, piece, column, row)) continue;
            Candidate c;
            const Board filled = placed(board, piece, column, row);
            c.placement = {slot, column, row, fullLineCount(filled)};
            c.after = cleared(filled);
            c.value = roominessOf(c.after);
            list.offer(c);
        }
    }
    return list;
}

// The best value of the boards one offer can leave (all of them; the best is among any
// shortlist); INT_MIN when it fits nowhere.
int bestPlacementValue(const Board& board, const Offer& offer) {
    const Piece piece = pieceOf(offer.shape);
    int best = INT_MIN;
    for (int row = 0; row < BOARD_SIZE; ++row)
        for (int column = 0; column < BOARD_SIZE; ++column)
            if (fitsAt(board, piece, column, row))
                best = std::max(best, roominessOf(cleared(placed(board, piece, column, row))));
    return best;
}

// The best value reachable by placing the offers still left (in any order) on `board`;
// the board's own value when none is left or none fits.
int bestSequence(const Board& board, const std::array<Offer, 3>& offers, std::array<bool, 3> used) {
    int left = 0;
    for (int slot = 0; slot < 3; ++slot) left += int(!used[slot] && offers[slot].available);
    if (left == 0) return roominessOf(board);
    int best = INT_MIN;
    for (int slot = 0; slot < 3; ++slot) {
        if (used[slot] || !offers[slot].available) continue;
        if (left == 1) {
            // The last piece: what follows each placement is the board it leaves.
            best = std::max(best, bestPlacementValue(board, offers[slot]));
            continue;
        }
        const Shortlist next = placementsOf(board, offers[slot], slot);
        used[slot] = true;
        for (size_t i = 0; i < next.count; ++i)
            best = std::max(best, bestSequence(next.items[i].after, offers, used));
        used[slot] = false;
    }
    // A piece that fits nowhere ends the game: far worse than any board.
    return best == INT_MIN ? INT_MIN / 2 : best;
}

Shape turned(const Shape& shape) {
    Shape out{};
    for (int x = 0; x < SHAPE_SIZE; ++x)
        for (int y = 0; y < SHAPE_SIZE; ++y) out[y][SHAPE_SIZE - 1 - x] = shape[x][y];
    return out;
}

bool fitsAnywhere(const Board& board, const Piece& piece) {
    for (int row = 0; row < BOARD_SIZE; ++row)
        for (int column = 0; column < BOARD_SIZE; ++column)
            if (fitsAt(board, piece, column, row)) return true;
    return false;
}

bool anyFits(const Board& board, const std::array<Offer, 3>& offers) {
    return std::any_of(offers.begin(), offers.end(), [&](const Offer& offer) {
        return offer.available && fitsAnywhere(board, pieceOf(offer.shape));
    });
}

}  // namespace

int roominess(const Taken& taken) {
    return roominessOf(boardOf(taken));
}

Taken afterPlacing(Taken taken, const std::vector<Square>& squares) {
    for (const Square& s : squares) taken[s.x][s.y] = true;
    return takenOf(cleared(boardOf(taken)));
}

std::optional<Placement> choosePlacement(const Taken& taken, const std::array<Offer, 3>& offers) {
    const Board board = boardOf(taken);
    std::optional<Placement> chosen;
    int best = INT_MIN;
    for (int slot = 0; slot < 3; ++slot) {
        const Shortlist first = placementsOf(board, offers[slot], slot);
        std::array<bool, 3> used{};
        used[slot] = true;
        for (size_t i = 0; i < first.count; ++i) {
            const int value = bestSequence(first.items[i].after, offers, used);
            if (!chosen || value > best) {
                best = value;
                chosen = first.items[i].placement;
            }
        }
    }
    return chosen;
}

std::optional<Placement> firstPlacement(const Taken& taken, const std::array<Offer, 3>& offers) {
    const Board board = boardOf(taken);
    for (int slot = 0; slot < 3; ++slot) {
        if (!offers[slot].available) continue;
        const Piece piece = pieceOf(offers[slot].shape);
        for (int row = 0; row < BOARD_SIZE; ++row)
            for (int column = 0; column < BOARD_SIZE; ++column)
                if (fitsAt(board, piece, column, row))
                    return Placement{slot, column, row, fullLineCount(placed(board, piece, column, row))};
    }
    return std::nullopt;
}

std::optional<Item> chooseItem(const Taken& taken, const std::array<Offer, 3>& offers,
                               const std::array<bool, 3>& held) {
    const Board board = boardOf(taken);
    if (held[int(Item::Rotate)]) {
        // The turn goes either way, so it helps when a piece fits after a turn each way.
        std::array<Offer, 3> once = offers;
        std::array<Offer, 3> thrice = offers;
        for (Offer& offer : once) offer.shape = turned(offer.shape);
        for (Offer& offer : thrice) offer.shape = turned(turned(turned(offer.shape)));
        if (anyFits(board, once) && anyFits(board, thrice)) return Item::Rotate;
    }
    const bool anyOpen =
        std::any_of(board.rows.begin(), board.rows.end(), [](uint16_t row) { return row != kFullRow; });
    if (held[int(Item::Single)] && anyOpen) return Item::Single;
    if (held[int(Item::Bomb)]) return Item::Bomb;
    if (held[int(Item::Rotate)]) return Item::Rotate;
    return std::nullopt;
}

}  // namespace launcher::strong
