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

// The title piece, and the tutorial's three pieces (the middle one turned once).
constexpr int kTitleShape = 20;
constexpr int kTitleColour = 7;
constexpr int kTutorialShapes[3] = {2, 13, 6};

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

void Game::dealPiece(int slot, int shape, int turns, int colour, int kind) {
    if (!isSlot(slot) || shape < 0 || shape >= SHAPE_COUNT) return;
    rules::Shape cells{};
    for (int x = 0; x < rules::SHAPE_SIZE; ++x) {
        for (int y = 0; y < rules::SHAPE_SIZE; ++y)
            cells[x][y] = shapes_[size_t(shape)][size_t(x)][size_t(y)] == 1;
    }
    for (int t = 0; t < turns; ++t) cells = quarterTurn(cells, true);
    offerShape(slot, shape, turns, colour);
    offerCells(slot, cells, int(rules::cellsOf(cells).size()));
    setOfferKind(slot, kind < 0 ? kindOfShape(shape) : kind);
    setOfferAvailable(slot, true);
}

void Game::setOfferKind(int slot, int kind) {
    if (isSlot(slot)) offers_[size_t(slot)].kind = kind;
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
    if (score_ < highScore_) return {true, false, highScore_};
    highScore_ = score_;
    return {true, true, highScore_};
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

BuyOutcome Game::buy(int item, int price) {
    // The balance never goes below 0
    if (!isItem(item) || jewels_ < price) return {false, stock(item), jewels_};
    jewels_ -= price;
    addStock(item, 1);
    return {true, stock(item), jewels_};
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

// [SECTION] Commands

void Game::takePiece() {
    phase_ = Phase::Drag;
}

void Game::putPieceBack() {
    if (phase_ == Phase::Drag) phase_ = Phase::Play;
}

void Game::armItem() {
    if (phase_ == Phase::Play) phase_ = Phase::Item;
}

void Game::disarmItem() {
    if (phase_ == Phase::Item) phase_ = Phase::Play;
}

PlaceOutcome Game::place(int slot, const std::vector<rules::Square>& squares, const OutsideDraw& pickupDraw,
                         bool tutorialPieces) {
    PlaceOutcome out;
    if (!isSlot(slot)) return out;
    out.placed = true;
    out.taken = squares;
    out.kind = offers_[size_t(slot)].kind;
    // Cell by cell: its point (and the level the score reaches), then the square taken
    for (const rules::Square& s : squares) {
        PointOutcome point;
        if (scoringAllowed()) {
            point = awardPoint();
            changeLevel();
        }
        out.cellPoints.push_back(point);
        commitSquares({s}, out.kind);
        placeOfferCell(slot);
    }
    setOfferAvailable(slot, false);
    out.clear = clearLines(squares);
    for (int i = 0; i < out.clear.points; ++i) out.clearPoints.push_back(awardPoint());
    out.score = score_;
    out.record = highScore_;
    const int lines = out.clear.lines.count();
    if (pickupDraw && lines > 0) pickupChance(lines, pickupDraw());
    out.kindsBefore = vanishScheduled();
    out.collected = pickupsVanishing(out.kindsBefore);
    out.clearing = startClearing();
    // A move that clears nothing is tested at once; one that clears, once it has settled
    if (!out.clear.cleared()) out.moveTest = moveTest();
    if (trayEmpty()) out.deal = deal(tutorialPieces);
    if (pickupPending_) out.pickup = placePendingPickup();
    out.phase = phase_;
    return out;
}

DealOutcome Game::deal(bool tutorialPieces) {
    countDeal();
    resetOfferCounts();
    DealOutcome out;
    if (!titleDealDone_) {
        // The title piece waits in the middle slot; the title stays in charge
        dealPiece(1, kTitleShape, 1, kTitleColour, kTitleColour);
        setOfferAvailable(0, false);
        setOfferAvailable(2, false);
        titleDealDone_ = true;
        out.kind = DealKind::Title;
        out.phase = phase_;
        return out;
    }
    if (!tutorialDone_ && tutorialPieces) {
        // The tutorial's pieces take their kind from their colour
        out.kind = DealKind::Tutorial;
        for (int p = 0; p < 3; ++p) {
            const int colour = rand(0, 7);
            dealPiece(p, kTutorialShapes[p], p == 1 ? 1 : 0, colour, colour);
        }
    } else {
        out.kind = DealKind::Normal;
        for (int p = 0; p < 3; ++p) {
            const NormalDraw draw = drawNormal();
            dealPiece(p, draw.shape, draw.turns, draw.colour);
        }
    }
    if (tutorialDone_) phase_ = Phase::Deal;
    out.phase = phase_;
    return out;
}

Kinds Game::vanishScheduled() {
    Kinds before{};
    for (int x = 0; x < rules::BOARD_SIZE; ++x) {
        for (int y = 0; y < rules::BOARD_SIZE; ++y) {
            BoardSquare& s = board_[x][y];
            before[x][y] = s.kind;
            // Taken by vacancy until its animation settles; empty by kind from now on
            if (s.scheduled && !s.vacant) s.kind = rules::EMPTY_KIND;
        }
    }
    return before;
}

std::vector<PickupOutcome> Game::pickupsVanishing(const Kinds& before) const {
    std::vector<PickupOutcome> pickups;
    for (int x = 0; x < rules::BOARD_SIZE; ++x) {
        for (int y = 0; y < rules::BOARD_SIZE; ++y) {
            const BoardSquare& s = board_[x][y];
            if (s.scheduled && !s.vacant && rules::isPickupKind(before[x][y]))
                pickups.push_back({before[x][y] - rules::FIRST_PICKUP_KIND, {x, y}});
        }
    }
    return pickups;
}

ClearingStart Game::startClearing() {
    ClearingStart out;
    // A drop on the title starts the game (a finished tutorial's player scores from 0)
    if (phase_ == Phase::Title) {
        out.startsGame = true;
        phase_ = Phase::Settle;
        if (tutorialDone_) score_ = 0;
    }
    if (phase_ == Phase::ToTitle) {
        out.toTitle = true;
        phase_ = Phase::Title;
        out.phase = phase_;
        return out;
    }
    phase_ = tutorialDone_ ? Phase::Settle : Phase::TutorialStep;
    out.phase = phase_;
    return out;
}

MoveTest Game::moveTest() {
    MoveTest out;
    if (anyMove()) return out;
    // Held items keep the game going
    if (holdsItems()) {
        out.end = MoveEnd::ItemsHeld;
        phase_ = Phase::NoMove;
        return out;
    }
    out.end = MoveEnd::GameOver;
    out.finalScore = score_;
    // From now on only an empty tray counts as a move
    endOffers();
    score_ = 0;
    phase_ = Phase::GameOver;
    return out;
}

SettleOutcome Game::settle() {
    SettleOutcome out;
    switch (phase_) {
        case Phase::Deal:
            phase_ = Phase::Check;
            break;
        case Phase::Check:
        case Phase::Settle:
            out.tested = true;
            out.moveTest = moveTest();
            if (out.moveTest.end == MoveEnd::Moves) phase_ = Phase::Play;
            break;
        case Phase::ItemSettle:
            phase_ = Phase::Play;
            out.tested = true;
            out.moveTest = moveTest();
            break;
        default:
            break;
    }
    out.phase = phase_;
    return out;
}

ItemOutcome Game::bomb() {
    // The tutorial always bombs (4, 5); otherwise the centre keeps off the outer two lines
    int x = 4;
    int y = 5;
    if (phase_ != Phase::Tutorial) {
        x = rand(2, 7);
        y = rand(2, 7);
    }
    ItemOutcome out;
    out.item = BOMB_ITEM;
    out.bombCentre = rules::Square{x, y};
    out.clear = bombCross(x, y);
    for (int i = 0; i < out.clear.points; ++i) out.points.push_back(awardPoint());
    out.stock = stock(BOMB_ITEM);
    out.phase = phase_;
    return out;
}

ItemOutcome Game::useItem(int item) {
    ItemOutcome out;
    if (!isItem(item)) return out;
    if (item == BOMB_ITEM) out = bomb();
    out.kindsBefore = vanishScheduled();
    out.collected = pickupsVanishing(out.kindsBefore);
    out.clearing = startClearing();
    out.used = true;
    out.item = item;
    int& held = stocks_[size_t(item)];
    held = std::max(held - 1, 0);
    out.stock = held;
    // The bomb's cells vanish now; the view waits for every animation before play goes on
    phase_ = Phase::ItemSettle;
    out.phase = phase_;
    return out;
}

std::array<bool, 3> Game::turnOffers() {
    std::array<bool, 3> clockwise{};
    for (int p = 0; p < 3; ++p) {
        Offer& o = offers_[size_t(p)];
        if (!o.available) continue;
        const int d = rand(0, 2);
        clockwise[size_t(p)] = d == 0 || (phase_ == Phase::TutorialStep && p == 2);
        // A turned piece needs as many squares as before, and takes its shape's kind
        o.cells = quarterTurn(o.cells, clockwise[size_t(p)]);
        o.turns = (o.turns + (clockwise[size_t(p)] ? 1 : 3)) % 4;
        o.kind = kindOfShape(o.shape);
    }
    return clockwise;
}

void Game::singleCells() {
    for (Offer& o : offers_) {
        if (!o.available) continue;
        o.cellCount = 1;
        o.shape = 0;
        o.turns = 0;
        o.colour = 0;
        o.kind = 0;
        o.cells = {};
        o.cells[0][0] = true;
    }
}

EmptyOutcome Game::emptyBoard() {
    EmptyOutcome out;
    out.emptied = scheduleWholeBoard();
    for (int p = 0; p < 3; ++p) {
        if (phase_ == Phase::Title && p != 1) continue;
        out.withdrawn[size_t(p)] = true;
        setOfferAvailable(p, false);
    }
    out.kindsBefore = vanishScheduled();
    out.score = score_;
    out.record = highScore_;
    out.clearing = startClearing();
    return out;
}

RetryOutcome Game::retry() {
    RetryOutcome out;
    pickupPending_ = false;
    out.emptied = emptyBoard();
    // The tutorial's set were it not done: the tutorial starts over from its first step
    out.deal = deal(true);
    score_ = 0;
    phase_ = Phase::Deal;
    out.phase = phase_;
    return out;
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

rules::Shape Game::quarterTurn(const rules::Shape& shape, bool clockwise) {
    constexpr int last = rules::SHAPE_SIZE - 1;
    rules::Shape turned{};
    for (int x = 0; x < rules::SHAPE_SIZE; ++x) {
        for (int y = 0; y < rules::SHAPE_SIZE; ++y) {
            if (clockwise) {
                turned[y][last - x] = shape[x][y];
            } else {
                turned[last - y][x] = shape[x][y];
            }
        }
    }
    return turned;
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
