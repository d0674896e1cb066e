// The game's state and its commands; see Game.h for what they promise.
#include "puzzle/Game.h"

#include <algorithm>
#include <cstdint>

#include "data/Counts.h"

namespace puzzle {

namespace {

// Shape index ranges of the size classes 1..5 (class 6 has none).
struct ShapeRange {
    int lo;
    int hi;
};
constexpr ShapeRange kClassShapes[] = {{0, 0}, {1, 3}, {4, 8}, {9, 13}, {14, 18}};

}  // namespace

// [SECTION] Generator

void Generator::seed(int value) {
    seed_ = value;
    state_ = value;
}

void Generator::restore(int seed, int state) {
    seed_ = seed;
    state_ = state;
}

int Generator::next(int a, int b) {
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    const uint32_t n = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
    // The classic linear congruential step, in 32-bit wrap-around arithmetic
    state_ = static_cast<int>(static_cast<uint32_t>(state_) * 1103515245u + 12345u);
    const int32_t q = state_ / 65536;  // Signed, truncating toward zero
    // Only the full 32-bit range gives n = 0
    if (n == 0) return 0;
    return static_cast<int>(static_cast<uint32_t>(lo) + static_cast<uint32_t>(q) % n);
}

// [SECTION] Reading

rules::Taken Game::takenByKind() const {
    rules::Taken taken{};
    for (int x = 0; x < rules::BOARD_SIZE; ++x) {
        for (int y = 0; y < rules::BOARD_SIZE; ++y) taken[x][y] = !rules::emptyByKind(board_[x][y].kind);
    }
    return taken;
}

rules::Taken Game::takenByVacancy() const {
    rules::Taken taken{};
    for (int x = 0; x < rules::BOARD_SIZE; ++x) {
        for (int y = 0; y < rules::BOARD_SIZE; ++y) taken[x][y] = !rules::emptyByVacancy(board_[x][y].vacant);
    }
    return taken;
}

bool Game::emptyByKind() const {
    for (const auto& column : board_) {
        for (const BoardSquare& s : column) {
            if (!rules::emptyByKind(s.kind)) return false;
        }
    }
    return true;
}

rules::ClearBoard Game::clearBoard() const {
    rules::ClearBoard board;
    for (int x = 0; x < rules::BOARD_SIZE; ++x) {
        for (int y = 0; y < rules::BOARD_SIZE; ++y) {
            const BoardSquare& s = board_[x][y];
            board[x][y] = {s.kind, s.scheduled, s.clearOrder};
        }
    }
    return board;
}

bool Game::trayEmpty() const {
    return std::none_of(offers_.begin(), offers_.end(), [](const Offer& o) { return o.available; });
}

std::array<rules::Offer, 3> Game::ruleOffers() const {
    std::array<rules::Offer, 3> offers;
    for (size_t p = 0; p < offers.size(); ++p) {
        offers[p].available = offers_[p].available;
        offers[p].cellsNeeded = offers_[p].cellCount;
        offers[p].shape = offers_[p].cells;
    }
    return offers;
}

bool Game::anyMove() const {
    // The move test goes by vacancy: a square still being cleared does not count as free
    return rules::anyMove(takenByVacancy(), ruleOffers());
}

int Game::stock(int item) const {
    return isItem(item) ? stocks_[size_t(item)] : 0;
}

int Game::level() const {
    return std::min(score_ / 200 + 1, LEVEL_COUNT);
}

bool Game::scoringAllowed() const {
    return phase_ != Phase::Title && phase_ != Phase::Tutorial && phase_ != Phase::TutorialStep;
}

// [SECTION] Board

void Game::putBlock(int x, int y, int kind) {
    if (!onBoard(x, y)) return;
    board_[x][y] = {kind, rules::emptyByKind(kind), false, 1};
}

void Game::clearSquare(int x, int y) {
    putBlock(x, y, rules::EMPTY_KIND);
}

void Game::commitSquares(const std::vector<rules::Square>& squares, int kind) {
    for (const rules::Square& s : squares) {
        if (!onBoard(s.x, s.y)) continue;
        board_[s.x][s.y].kind = kind;
        board_[s.x][s.y].vacant = false;
    }
}

namespace {

void applyPlan(Board& board, const rules::ClearBoard& cleared) {
    for (int x = 0; x < rules::BOARD_SIZE; ++x) {
        for (int y = 0; y < rules::BOARD_SIZE; ++y) {
            board[x][y].scheduled = cleared[x][y].scheduled;
            board[x][y].clearOrder = cleared[x][y].order;
        }
    }
}

}  // namespace

rules::ClearPlan Game::clearLines(const std::vector<rules::Square>& committed) {
    rules::ClearBoard cleared = clearBoard();
    rules::ClearPlan plan = rules::clearLines(cleared, committed);
    applyPlan(board_, cleared);
    return plan;
}

rules::ClearPlan Game::bombCross(int x, int y) {
    if (!onBoard(x, y)) return {};
    for (int i = 0; i < rules::BOARD_SIZE; ++i) {
        board_[i][y].vacant = false;
        board_[x][i].vacant = false;
    }
    rules::ClearBoard cleared = clearBoard();
    rules::ClearPlan plan = rules::clearCross(cleared, x, y);
    applyPlan(board_, cleared);
    return plan;
}

std::vector<rules::Square> Game::scheduleWholeBoard() {
    std::vector<rules::Square> listed;
    for (int x = 0; x < rules::BOARD_SIZE; ++x) {
        for (int y = 0; y < rules::BOARD_SIZE; ++y) {
            BoardSquare& s = board_[x][y];
            if (rules::emptyByKind(s.kind)) continue;
            s = {1, false, true, 1};
            listed.push_back({x, y});
        }
    }
    return listed;
}

int Game::vanishSquare(int x, int y) {
    if (!onBoard(x, y)) return rules::EMPTY_KIND;
    const int kind = board_[x][y].kind;
    board_[x][y].kind = rules::EMPTY_KIND;
    return kind;
}

void Game::settleSquare(int x, int y) {
    if (!onBoard(x, y)) return;
    BoardSquare& s = board_[x][y];
    s.clearOrder = 1;
    s.scheduled = false;
    s.vacant = true;
}

// [SECTION] Offers

void Game::resetOfferCounts() {
    for (Offer& o : offers_) o.cellCount = 0;
}

void Game::offerShape(int slot, int shape, int turns, int colour) {
    if (!isSlot(slot)) return;
    Offer& o = offers_[size_t(slot)];
    o.shape = shape;
    o.turns = turns;
    o.colour = colour;
}

void Game::turnOffer(int slot, bool clockwise) {
    if (isSlot(slot)) offers_[size_t(slot)].turns = (offers_[size_t(slot)].turns + (clockwise ? 1 : 3)) % 4;
}

void Game::dealPiece(int slot, int shape, int turns, int colour) {
    if (!isSlot(slot) || shape < 0 || shape >= SHAPE_COUNT) return;
    rules::Shape cells{};
    for (int x = 0; x < rules::SHAPE_SIZE; ++x) {
        for (int y = 0; y < rules::SHAPE_SIZE; ++y)
            cells[x][y] = shapes_[size_t(shape)][size_t(x)][size_t(y)] == 1;
    }
    for (int t = 0; t < turns; ++t) {
        // Clockwise on screen: column x, row y moves to column y, row 4 - x
        rules::Shape turned{};
        for (int x = 0; x < rules::SHAPE_SIZE; ++x) {
            for (int y = 0; y < rules::SHAPE_SIZE; ++y) turned[y][rules::SHAPE_SIZE - 1 - x] = cells[x][y];
        }
        cells = turned;
    }
    offerShape(slot, shape, turns, colour);
    offerCells(slot, cells, int(rules::cellsOf(cells).size()));
    setOfferAvailable(slot, true);
}

void Game::offerCells(int slot, const rules::Shape& cells, int cellCount) {
    if (!isSlot(slot)) return;
    offers_[size_t(slot)].cells = cells;
    offers_[size_t(slot)].cellCount = cellCount;
}

void Game::setOfferAvailable(int slot, bool available) {
    if (isSlot(slot)) offers_[size_t(slot)].available = available;
}

void Game::setOfferCellCount(int slot, int cellCount) {
    if (isSlot(slot)) offers_[size_t(slot)].cellCount = cellCount;
}

void Game::placeOfferCell(int slot) {
    if (!isSlot(slot)) return;
    offers_[size_t(slot)].cellCount -= 1;
}

void Game::endOffers() {
    for (Offer& o : offers_) o.cellCount = 0;
}

// [SECTION] Score

PointOutcome Game::awardPoint() {
    if (!scoringAllowed()) return {};
    score_ += 1;
    // Equality counts: the record follows on every point while the score holds it
    if (score_ < highScore_) return {true, false};
    highScore_ = score_;
    return {true, true};
}

void Game::changeLevel() {
    rates_ = levels_[level()];
}

// [SECTION] Items and jewels

void Game::setStock(int item, int count) {
    if (isItem(item)) stocks_[size_t(item)] = counts::loaded(count);
}

void Game::addStock(int item, int count) {
    if (isItem(item)) stocks_[size_t(item)] = counts::added(stocks_[size_t(item)], count);
}

void Game::setJewels(int jewels) {
    jewels_ = counts::loaded(jewels);
}

void Game::addJewels(int count) {
    jewels_ = counts::added(jewels_, count);
}

bool Game::buy(int item, int price) {
    // The balance never goes below 0
    if (!isItem(item) || jewels_ < price) return false;
    jewels_ -= price;
    addStock(item, 1);
    return true;
}

bool Game::useItem(int item) {
    if (!isItem(item)) return false;
    int& held = stocks_[size_t(item)];
    held = std::max(held - 1, 0);
    return true;
}

bool Game::holdsItems() const {
    return std::any_of(stocks_.begin(), stocks_.end(), [](int held) { return held > 0; });
}

void Game::setCollectedJewels(int count) {
    collectedJewels_ = counts::loaded(count);
}

int Game::collectJewel() {
    collectedJewels_ = counts::added(collectedJewels_, 1);
    return collectedJewels_;
}

// [SECTION] Pickups

void Game::pickupChance(int lines, int draw) {
    if (lines > 0 && draw < 5 * lines) pickupPending_ = true;
}

std::optional<PickupOutcome> Game::placePendingPickup() {
    pickupPending_ = false;
    const int index = pickupIndex(rand(0, 100));
    // Nothing on the board can carry it: drop this draw and try after the next commit.
    // When every block already carries a pickup there is no square to draw either.
    bool anyPlain = false;
    for (const auto& column : board_) {
        for (const BoardSquare& s : column) anyPlain = anyPlain || rules::isColourKind(s.kind);
    }
    if (emptyByKind() || !anyPlain) {
        pickupPending_ = true;
        return std::nullopt;
    }
    int x = 0;
    int y = 0;
    do {
        x = rand(0, 9);
        y = rand(0, 9);
    } while (!rules::isColourKind(board_[x][y].kind));
    board_[x][y].kind = rules::FIRST_PICKUP_KIND + index;
    return PickupOutcome{index, {x, y}};
}

// [SECTION] Dealing

void Game::setShapeCell(int shape, int x, int y, int value) {
    if (shape < 0 || shape >= SHAPE_COUNT || x < 0 || x >= rules::SHAPE_SIZE || y < 0 ||
        y >= rules::SHAPE_SIZE)
        return;
    shapes_[size_t(shape)][size_t(x)][size_t(y)] = value;
}

NormalDraw Game::drawNormal() {
    NormalDraw draw;
    // Draw a class; class 5 needs five deals since the last one, class 6 has no shapes
    int drawn = 6;
    do {
        drawn = sizeClass(rand(0, 100), rates_);
    } while ((drawn == 5 && dealCount_ <= 4) || drawn == 6);
    draw.sizeClass = drawn;
    // Turns, then the shape within the class
    draw.turns = rand(0, 3);
    draw.shape = rand(kClassShapes[drawn - 1].lo, kClassShapes[drawn - 1].hi);
    // A large piece restarts the count
    if (drawn == 5) dealCount_ = 0;
    draw.colour = rand(0, 8);
    return draw;
}

int Game::sizeClass(int u, const std::vector<int>& rates) {
    // Cumulative weights c1..c5; a missing or negative weight counts as 0
    int cumulative = 0;
    for (size_t i = 0; i < 5; ++i) {
        cumulative += i < rates.size() ? std::max(rates[i], 0) : 0;
        if (u <= cumulative) return int(i) + 1;
    }
    return 6;
}

int Game::kindOfShape(int shape) {
    // First shape index of kinds 1..8; kind 0 is shape 0 alone
    constexpr int kFirstShapeOfKind[] = {1, 2, 4, 7, 12, 17, 22, 29};
    int kind = 0;
    for (int first : kFirstShapeOfKind) {
        if (shape >= first) ++kind;
    }
    return kind;
}

int Game::pickupIndex(int r) {
    // Chances 20, 15, 10 and 56 out of 101 for the three items and the jewel.
    if (r <= 19) return 0;
    if (r <= 34) return 1;
    if (r <= 44) return 2;
    return 3;
}

}  // namespace puzzle
