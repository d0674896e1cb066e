#include "StrongPlayer.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace launcher::strong {

namespace {

using rules::BOARD_SIZE;
using rules::Offer;
using rules::Shape;
using rules::Square;
using rules::Taken;

constexpr size_t kBranching = 8;  // Placements kept at each step of a sequence

bool open(const Taken& taken, int x, int y) {
    return rules::isOpen(taken, x, y);
}

// Whether a w x h block of open squares exists somewhere.
bool roomFor(const Taken& taken, int w, int h) {
    for (int x = 0; x + w <= BOARD_SIZE; ++x) {
        for (int y = 0; y + h <= BOARD_SIZE; ++y) {
            bool all = true;
            for (int dx = 0; dx < w && all; ++dx)
                for (int dy = 0; dy < h && all; ++dy) all = open(taken, x + dx, y + dy);
            if (all) return true;
        }
    }
    return false;
}

struct Candidate {
    Placement placement;
    Taken after;
    int value = 0;
};

// Every placement of one offer, best first, with the board each leaves.
std::vector<Candidate> placementsOf(const Taken& taken, const Offer& offer, int slot) {
    std::vector<Candidate> found;
    if (!offer.available) return found;
    for (int row = 0; row < BOARD_SIZE; ++row) {
        for (int column = 0; column < BOARD_SIZE; ++column) {
            const auto squares = rules::squaresAt(offer.shape, column, row);
            if (squares.empty() || !rules::fits(taken, squares)) continue;
            Candidate c;
            c.placement = {slot, column, row, rules::linesCompletedBy(taken, squares).count()};
            c.after = afterPlacing(taken, squares);
            c.value = roominess(c.after);
            found.push_back(c);
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.value > b.value; });
    return found;
}

// The best value reachable by placing the offers still left (in any order) on `taken`;
// the board's own value when none is left or none fits.
int bestSequence(const Taken& taken, const std::array<Offer, 3>& offers, std::array<bool, 3> used) {
    int best = INT_MIN;
    bool any = false;
    for (int slot = 0; slot < 3; ++slot) {
        if (used[slot] || !offers[slot].available) continue;
        any = true;
        auto next = placementsOf(taken, offers[slot], slot);
        if (next.size() > kBranching) next.resize(kBranching);
        used[slot] = true;
        for (const Candidate& c : next) best = std::max(best, bestSequence(c.after, offers, used));
        used[slot] = false;
    }
    // A piece that fits nowhere ends the game: far worse than any board.
    if (any && best == INT_MIN) return INT_MIN / 2;
    return any ? best : roominess(taken);
}

Shape turned(const Shape& shape) {
    Shape out{};
    for (int x = 0; x < rules::SHAPE_SIZE; ++x)
        for (int y = 0; y < rules::SHAPE_SIZE; ++y) out[y][rules::SHAPE_SIZE - 1 - x] = shape[x][y];
    return out;
}

bool anyFits(const Taken& taken, const std::array<Offer, 3>& offers) {
    for (const Offer& offer : offers) {
        if (!offer.available) continue;
        for (int row = 0; row < BOARD_SIZE; ++row)
            for (int column = 0; column < BOARD_SIZE; ++column)
                if (rules::fits(taken, rules::squaresAt(offer.shape, column, row))) return true;
    }
    return false;
}

}  // namespace

int roominess(const Taken& taken) {
    int openSquares = 0;
    int lonely = 0;
    int edges = 0;
    for (int x = 0; x < BOARD_SIZE; ++x) {
        for (int y = 0; y < BOARD_SIZE; ++y) {
            const bool here = open(taken, x, y);
            // Ragged edges: a change between open and taken along a row or a column (the
            // board's border counts as taken).
            if (here != open(taken, x + 1, y)) ++edges;
            if (here != open(taken, x, y + 1)) ++edges;
            if (x == 0 && here) ++edges;
            if (y == 0 && here) ++edges;
            if (!here) continue;
            ++openSquares;
            const int neighbours = int(open(taken, x - 1, y)) + int(open(taken, x + 1, y)) +
                                   int(open(taken, x, y - 1)) + int(open(taken, x, y + 1));
            if (neighbours == 0) ++lonely;
        }
    }
    int value = 10 * openSquares - 5 * edges - 60 * lonely;
    // Space for the largest pieces: the 3 x 3 square and the lines of five.
    if (!roomFor(taken, 3, 3)) value -= 300;
    if (!roomFor(taken, 5, 1)) value -= 150;
    if (!roomFor(taken, 1, 5)) value -= 150;
    return value;
}

Taken afterPlacing(Taken taken, const std::vector<Square>& squares) {
    for (const Square& s : squares) taken[s.x][s.y] = true;
    const rules::Lines lines = rules::fullLines(taken);
    for (int i = 0; i < BOARD_SIZE; ++i) {
        for (int k = 0; k < BOARD_SIZE; ++k) {
            if (lines.rows[i]) taken[k][i] = false;
            if (lines.columns[i]) taken[i][k] = false;
        }
    }
    return taken;
}

std::optional<Placement> choosePlacement(const Taken& taken, const std::array<Offer, 3>& offers) {
    std::optional<Placement> chosen;
    int best = INT_MIN;
    for (int slot = 0; slot < 3; ++slot) {
        auto first = placementsOf(taken, offers[slot], slot);
        if (first.size() > kBranching) first.resize(kBranching);
        std::array<bool, 3> used{};
        used[slot] = true;
        for (const Candidate& c : first) {
            const int value = bestSequence(c.after, offers, used);
            if (!chosen || value > best) {
                best = value;
                chosen = c.placement;
            }
        }
    }
    return chosen;
}

std::optional<Item> chooseItem(const Taken& taken, const std::array<Offer, 3>& offers,
                               const std::array<bool, 3>& held) {
    if (held[int(Item::Rotate)]) {
        // The turn goes either way, so it helps when a piece fits after a turn each way.
        std::array<Offer, 3> once = offers;
        std::array<Offer, 3> thrice = offers;
        for (Offer& offer : once) offer.shape = turned(offer.shape);
        for (Offer& offer : thrice) offer.shape = turned(turned(turned(offer.shape)));
        if (anyFits(taken, once) && anyFits(taken, thrice)) return Item::Rotate;
    }
    bool anyOpen = false;
    for (int x = 0; x < BOARD_SIZE; ++x)
        for (int y = 0; y < BOARD_SIZE; ++y) anyOpen = anyOpen || open(taken, x, y);
    if (held[int(Item::Single)] && anyOpen) return Item::Single;
    if (held[int(Item::Bomb)]) return Item::Bomb;
    if (held[int(Item::Rotate)]) return Item::Rotate;
    return std::nullopt;
}

}  // namespace launcher::strong
