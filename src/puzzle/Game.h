// The game's state as plain data, and the commands that change it: the board's squares,
// score and record, item stocks and jewels, the deal state with the game's own generator,
// and the phase. No engine type goes in or out; the game layer (`TitleMain`) is its view
// and controller: it runs a command, turns the outcome into sprites, actions, sounds and
// host calls, and tells the model when an animation has settled (`settleSquare`).
//
// Guarantees:
//  - The generator is the game's only source of chance here; every command draws from it
//    in the same order the game always has, so a seed and a list of commands give the same
//    game every time.
//  - A square's two emptiness tests are kept apart (see `BoardSquare`): by kind a cleared
//    square is empty at once, by vacancy only once its animation has settled.
//  - Counts (stocks, jewels, the collected-jewel count) never leave 0..counts::MAX.
//
// Failure modes: none. Out-of-range squares, slots and item kinds are refused (the
// command does nothing and reports nothing done); a missing or short table deals from
// zeros, as the loaders leave them.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "puzzle/Rules.h"

namespace puzzle {

// What the game is doing; the values are those the scripted mode's dump shows.
enum class Phase : int {
    Title = 0,          // title screen, the title piece waits in the middle slot
    Store = 1,          // item store window open
    Play = 2,           // waiting for the player to take a piece or an item
    Drag = 3,           // a tray piece is held and follows the finger
    Deal = 4,           // a new set was dealt; wait for its animations
    Check = 6,          // deal finished: is there a move?
    Item = 7,           // an item button is held
    GameOver = 8,       // game-over window shown
    Settle = 9,         // a piece was placed; wait for the board animations
    Pause = 10,         // pause window shown
    Option = 11,        // option window shown
    ToTitle = 12,       // returning to the title
    ItemSettle = 13,    // an item was used; wait for the animations
    Review = 14,        // review-request window shown
    NoMove = 15,        // no piece fits but items are held: they pulse and wait
    Tutorial = 16,      // tutorial: waiting for the player's tutorial move
    TutorialStep = 17,  // tutorial move made; wait, then next step
};

inline constexpr int ITEM_KINDS = 3;
inline constexpr int SHAPE_COUNT = 32;
inline constexpr int LEVEL_COUNT = 21;
inline constexpr int WEIGHT_COUNT = 6;

// One board square.
struct BoardSquare {
    int kind = rules::EMPTY_KIND;  // 0..8 a colour, EMPTY_KIND nothing, 10..13 a pickup on a block
    bool vacant = true;            // No block: false from placement until the vanishing has settled
    bool scheduled = false;        // In the clearing under way
    int clearOrder = 1;            // Wave of the clearing under way (1 first)
    // Cleared (empty by kind) while its vanishing animation still runs (taken by vacancy).
    [[nodiscard]] bool stillClearing() const { return rules::emptyByKind(kind) && !vacant; }
};
using Board = std::array<std::array<BoardSquare, rules::BOARD_SIZE>, rules::BOARD_SIZE>;

// The shape catalogue: shapes[s][x][y] is 1 where shape s has a cell.
using ShapeTable = std::array<std::array<std::array<int, rules::SHAPE_SIZE>, rules::SHAPE_SIZE>, SHAPE_COUNT>;

// The game's own linear congruential generator (32-bit wrap-around).
class Generator {
  public:
    void seed(int value);               // Seed and state both set
    void restore(int seed, int state);  // As saved
    int next(int a, int b);             // Uniform in [min(a, b), max(a, b)]
    [[nodiscard]] int seedValue() const { return seed_; }
    [[nodiscard]] int state() const { return state_; }

  private:
    int seed_ = 0;
    int state_ = 0;
};

// What the dealing rules draw for one slot of a normal deal.
struct NormalDraw {
    int sizeClass = 1;  // 1..5
    int turns = 0;      // Quarter turns clockwise, 0..3
    int shape = 0;      // Index into the catalogue
    int colour = 0;     // Picture colour 0..8
};

// One offered piece in its tray slot (0 left, 1 middle, 2 right).
struct Offer {
    bool available = false;  // Still in the tray, not yet placed
    int shape = 0;           // Index into the catalogue (0 once turned into a single cell)
    int turns = 0;           // Quarter turns clockwise from the catalogue's shape, 0..3
    int colour = 0;          // Picture colour 0..8
    int cellCount = 0;       // Cells the move test needs on open squares (0 once the game is over)
    rules::Shape cells{};    // Where the piece has cells, [x][y] as its matrix
};

// One point scored: whether it reached or held the record (the record is then the score).
struct PointOutcome {
    bool scored = false;
    bool atRecord = false;
};

// A pickup placed on the board.
struct PickupOutcome {
    int index = 0;  // 0..2 an item kind, 3 the jewel
    rules::Square square;
};

class Game {
  public:
    // [SECTION] Reading
    [[nodiscard]] const BoardSquare& square(int x, int y) const { return board_[x][y]; }
    [[nodiscard]] const Board& board() const { return board_; }
    [[nodiscard]] rules::Taken takenByKind() const;  // The placement test's view
    [[nodiscard]] rules::Taken takenByVacancy()
        const;                               // The move test's view (still clearing counts as taken)
    [[nodiscard]] bool emptyByKind() const;  // No square holds a block by kind
    [[nodiscard]] rules::ClearBoard clearBoard() const;  // Kinds, scheduled flags and orders

    [[nodiscard]] Phase phase() const { return phase_; }
    [[nodiscard]] Phase savedPhase() const { return savedPhase_; }
    [[nodiscard]] int score() const { return score_; }
    [[nodiscard]] int highScore() const { return highScore_; }
    [[nodiscard]] int stock(int item) const;  // 0 for no such kind
    [[nodiscard]] int jewels() const { return jewels_; }
    [[nodiscard]] int collectedJewels() const { return collectedJewels_; }
    [[nodiscard]] bool pickupPending() const { return pickupPending_; }

    [[nodiscard]] const Offer& offer(int slot) const { return offers_[size_t(slot)]; }  // slot 0..2
    [[nodiscard]] bool trayEmpty() const;  // No offer available: a new set is due
    // The move test: some available offer fits somewhere by vacancy, or none is available.
    [[nodiscard]] bool anyMove() const;
    [[nodiscard]] std::array<rules::Offer, 3> ruleOffers() const;  // The offers as the rules take them

    [[nodiscard]] const ShapeTable& shapes() const { return shapes_; }
    [[nodiscard]] const std::vector<int>& rates() const { return rates_; }
    [[nodiscard]] int dealCount() const { return dealCount_; }
    [[nodiscard]] bool titleDealDone() const { return titleDealDone_; }
    [[nodiscard]] const Generator& generator() const { return generator_; }
    [[nodiscard]] int level() const;  // 1..21, from the score

    // [SECTION] Phase
    void setPhase(Phase phase) { phase_ = phase; }
    void setSavedPhase(Phase phase) { savedPhase_ = phase; }
    [[nodiscard]] bool scoringAllowed() const;  // Not on the title and not in the tutorial

    // [SECTION] Board
    void putBlock(int x, int y, int kind);  // A committed block (or pickup) on the square, at rest
    void clearSquare(int x, int y);         // The square empty and at rest
    // The committed squares taken by a piece of `kind`: each becomes a block, not vacant.
    void commitSquares(const std::vector<rules::Square>& squares, int kind);
    // The lines the committed squares complete, scheduled on the board (see rules::clearLines).
    rules::ClearPlan clearLines(const std::vector<rules::Square>& committed);
    // The bomb's cross through (x, y): every square of it is marked taken so that it animates,
    // then scheduled (see rules::clearCross).
    rules::ClearPlan bombCross(int x, int y);
    // Every square holding a block, scheduled to vanish as a plain colour (so that no pickup
    // is collected), in x-major order: the board emptied for the title.
    std::vector<rules::Square> scheduleWholeBoard();
    // The square's vanishing starts: empty by kind at once. Returns the kind it had (a
    // pickup kind is collected when its icon arrives: `collectItem`, `collectJewel`).
    int vanishSquare(int x, int y);
    // The square's vanishing animation has ended: vacant again, out of the clearing.
    void settleSquare(int x, int y);

    // [SECTION] Offers
    void resetOfferCounts();                                      // A deal begins: no cell counted yet
    void offerShape(int slot, int shape, int turns, int colour);  // What the slot's piece is
    void turnOffer(int slot, bool clockwise);  // The piece's turn count after a quarter turn
    // A whole piece dealt into the slot: the catalogue's shape turned `turns` quarter turns
    // clockwise, in `colour`, available.
    void dealPiece(int slot, int shape, int turns, int colour);
    void offerCells(int slot, const rules::Shape& cells, int cellCount);  // Its cells, now available
    void setOfferAvailable(int slot, bool available);
    void setOfferCellCount(int slot, int cellCount);
    void placeOfferCell(int slot);  // One cell of the slot's piece went onto the board
    void endOffers();               // Game over: from now on only an empty tray counts as a move

    // [SECTION] Score
    void setScore(int score) { score_ = score; }
    void setHighScore(int highScore) { highScore_ = highScore; }
    // One point, when scoring is allowed; the record follows the score while it holds it.
    PointOutcome awardPoint();
    void changeLevel();  // The dealing weights of the level the score has reached

    // [SECTION] Items and jewels
    void setStock(int item, int count);  // Kept within 0..counts::MAX
    void addStock(int item, int count);
    void setJewels(int jewels);
    void addJewels(int count);
    // Pays the price of one item of `item` when the balance allows; true when bought.
    bool buy(int item, int price);
    // One item of `item` used; false (nothing used) when none is held.
    bool useItem(int item);
    [[nodiscard]] bool holdsItems() const;  // Some stock above 0
    void setCollectedJewels(int count);
    void collectItem(int item) { addStock(item, 1); }  // An item pickup arrived at its button
    int collectJewel();  // A jewel pickup was collected: the lifetime count after it

    // [SECTION] Pickups
    void setPickupPending(bool pending) { pickupPending_ = pending; }
    // The chance after a clearing: `draw` (0..100, from outside the game's generator) below
    // 5 per line sets a pickup pending.
    void pickupChance(int lines, int draw);
    // A pending pickup's placement at the end of a commit: its kind drawn, then a plain block
    // drawn to carry it. With no block on the board, or none without a pickup, it stays
    // pending and nothing is placed.
    std::optional<PickupOutcome> placePendingPickup();

    // [SECTION] Dealing
    void setShapes(const ShapeTable& shapes) { shapes_ = shapes; }
    void setShapeCell(int shape, int x, int y, int value);
    void setRates(std::vector<int> rates) { rates_ = std::move(rates); }
    void setLevels(std::map<int, std::vector<int>> levels) { levels_ = std::move(levels); }
    void setDealCount(int count) { dealCount_ = count; }
    void countDeal() { dealCount_ += 1; }
    void setTitleDealDone(bool done) { titleDealDone_ = done; }
    void seed(int value) { generator_.seed(value); }
    void restoreGenerator(int seed, int state) { generator_.restore(seed, state); }
    int rand(int a, int b) { return generator_.next(a, b); }  // The game's Rand
    // One slot of a normal deal: a size class by the weights (class 5 only from the fifth
    // deal since the last large piece, class 6 never), the turns, the shape, the colour.
    NormalDraw drawNormal();

    static int sizeClass(int u, const std::vector<int>& rates);  // Size class 1..6 of a draw u
    static int kindOfShape(int shape);                           // The block kind a shape's cells get
    static int pickupIndex(int r);                               // Pickup index 0..3 for a draw r of 0..100

  private:
    [[nodiscard]] static bool onBoard(int x, int y) { return rules::onBoard(x, y); }
    [[nodiscard]] static bool isItem(int item) { return item >= 0 && item < ITEM_KINDS; }

    [[nodiscard]] static bool isSlot(int slot) { return slot >= 0 && slot < 3; }

    Board board_{};
    std::array<Offer, 3> offers_{};
    Phase phase_ = Phase::Title;
    Phase savedPhase_ = Phase::Title;
    int score_ = 0;
    int highScore_ = 0;
    std::array<int, ITEM_KINDS> stocks_{};
    int jewels_ = 0;
    int collectedJewels_ = 0;
    bool pickupPending_ = false;

    ShapeTable shapes_{};
    std::vector<int> rates_;
    std::map<int, std::vector<int>> levels_;
    int dealCount_ = 0;
    bool titleDealDone_ = false;
    Generator generator_;
};

}  // namespace puzzle
