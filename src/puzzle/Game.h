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
#include <functional>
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

// The phases of a game being played on the board, from the first deal to its end: a piece
// or an item may be in play, or the board may be settling. Windows, the title, the tutorial
// and a board with no move left are not among them.
[[nodiscard]] constexpr bool isBoardPlay(Phase phase) {
    switch (phase) {
        case Phase::Play:
        case Phase::Drag:
        case Phase::Deal:
        case Phase::Check:
        case Phase::Item:
        case Phase::Settle:
        case Phase::ItemSettle:
            return true;
        default:
            return false;
    }
}

inline constexpr int ITEM_KINDS = 3;
inline constexpr int TURN_ITEM = 0;    // Turns every offered piece a quarter
inline constexpr int BOMB_ITEM = 1;    // Clears a cross of the board
inline constexpr int SINGLE_ITEM = 2;  // Makes every offered piece a single cell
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
    int kind = 0;            // The block kind its cells give the squares they take
    int cellCount = 0;       // Cells the move test needs on open squares (0 once the game is over)
    rules::Shape cells{};    // Where the piece has cells, [x][y] as its matrix
};

// One point scored: whether it reached or held the record (the record is then the score).
struct PointOutcome {
    bool scored = false;
    bool atRecord = false;
    int record = 0;  // The record once the point is counted
};

// A pickup placed on the board.
struct PickupOutcome {
    int index = 0;  // 0..2 an item kind, 3 the jewel
    rules::Square square;
};

// The kinds the squares held before a clearing's vanishing began ([x][y]); a pickup kind
// among them is collected when its cell's animation reaches it.
using Kinds = std::array<std::array<int, rules::BOARD_SIZE>, rules::BOARD_SIZE>;

// A clearing's animation has begun (a placement's, the bomb's, the board emptied for the
// title): what the phase does next.
struct ClearingStart {
    bool startsGame = false;  // A drop on the title: the game, or the tutorial, begins
    bool toTitle = false;     // The board was emptied for the title, which is now shown
    Phase phase = Phase::Title;
};

// How the move test ended.
enum class MoveEnd {
    Moves,      // Some piece fits, or the tray is empty: play goes on
    ItemsHeld,  // No piece fits, but held items may make room: they are offered
    GameOver,   // No piece fits and no item is held: the game is over
};

// The move test's outcome, and at the game's end what ended with it.
struct MoveTest {
    MoveEnd end = MoveEnd::Moves;
    int finalScore = 0;  // At game over: the score reached (the score is then 0)
};

// Which set a deal offered.
enum class DealKind {
    Title,     // The title piece alone, in the middle slot
    Tutorial,  // The tutorial's three fixed pieces
    Normal,    // Three pieces drawn by the level's weights
};

struct DealOutcome {
    DealKind kind = DealKind::Normal;
    Phase phase = Phase::Title;
};

// Where a clearing's pickup chance is drawn from (0..100, outside the game's generator);
// called only when lines were cleared. Empty: the move has no pickup chance.
using OutsideDraw = std::function<int()>;

// What a placement did, in the order it did it.
struct PlaceOutcome {
    bool placed = false;                    // False: no such slot or no piece in it; nothing changed
    std::vector<rules::Square> taken;       // The squares the piece's cells took, in matrix order
    int kind = 0;                           // The kind they took
    std::vector<PointOutcome> cellPoints;   // The point of each cell as it was placed (taken's order)
    rules::ClearPlan clear;                 // The lines completed and the squares listed to vanish
    std::vector<PointOutcome> clearPoints;  // The clearing's points, in order
    int score = 0;                          // The score and the record once they are counted
    int record = 0;
    Kinds kindsBefore{};  // The squares' kinds before the vanishing began
    // The pickups on the vanishing squares, x-major: each is collected (an item to its
    // stock, a jewel to the balance) when its icon's flight ends (`collectItem`, `addJewels`)
    std::vector<PickupOutcome> collected;
    ClearingStart clearing;               // Where the clearing leads
    std::optional<MoveTest> moveTest;     // When nothing cleared: the move test at once
    std::optional<DealOutcome> deal;      // The tray emptied: the next set
    std::optional<PickupOutcome> pickup;  // A pending pickup placed on a block
    Phase phase = Phase::Title;           // The phase the placement leaves
};

// The animations a phase waited for have settled.
struct SettleOutcome {
    bool tested = false;  // The move test ran (moveTest holds its outcome)
    MoveTest moveTest;
    Phase phase = Phase::Title;
};

// An item used from its button.
struct ItemOutcome {
    bool used = false;
    int item = 0;
    std::optional<rules::Square> bombCentre;  // The bomb: the cross's centre
    rules::ClearPlan clear;                   // The bomb: the squares of its cross
    std::vector<PointOutcome> points;         // The bomb: its points, in order
    Kinds kindsBefore{};                      // The squares' kinds before the vanishing began
    std::vector<PickupOutcome> collected;     // The pickups on the cross, as a placement's
    ClearingStart clearing;                   // Where the bomb's clearing led
    int stock = 0;                            // What remains of the item
    Phase phase = Phase::Title;
};

// A purchase in the store.
struct BuyOutcome {
    bool bought = false;
    int stock = 0;
    int jewels = 0;
};

// The board emptied for the title or a new game.
struct EmptyOutcome {
    std::vector<rules::Square> emptied;  // The squares scheduled to vanish, x-major
    std::array<bool, 3> withdrawn{};     // The slots whose pieces leave the tray
    Kinds kindsBefore{};
    ClearingStart clearing;
    int score = 0;  // The score and the record as the vanishing begins
    int record = 0;
};

// A new game after game over: the board emptied, then a new set.
struct RetryOutcome {
    EmptyOutcome emptied;
    DealOutcome deal;
    Phase phase = Phase::Deal;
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
    // Whether the player has finished the tutorial: a drop on the title then starts a game.
    [[nodiscard]] bool tutorialDone() const { return tutorialDone_; }
    void setTutorialDone(bool done) { tutorialDone_ = done; }

    // [SECTION] Commands
    // Each does a whole step of play and says what it did; the view shows it in that order.
    //
    // The finger's steps: a tray piece taken in play (the drag begins), a drag ended with
    // no placement (play again), an item button held in play (in the no-move prompt the
    // phase stays), its touch cancelled (play again).
    void takePiece();
    void putPieceBack();
    void armItem();
    void disarmItem();
    //
    // The piece of `slot` put on `squares` (its cells in matrix order, already tested to
    // fit): a point per cell, the lines it completes scheduled with their points, the
    // pickup chance, the vanishing begun, the move test when nothing cleared, a new set
    // when the tray is empty (`tutorialPieces`: the tutorial's set, while it is not done),
    // and a pending pickup placed.
    PlaceOutcome place(int slot, const std::vector<rules::Square>& squares, const OutsideDraw& pickupDraw,
                       bool tutorialPieces = false);
    // A new set for the tray: the title piece until the title deal is done, then the
    // tutorial's set (`tutorialPieces`, while the tutorial is not done) or a drawn one.
    DealOutcome deal(bool tutorialPieces = false);
    // The scheduled squares begin to vanish (empty by kind); the kinds they held before.
    Kinds vanishScheduled();
    // The pickups among the squares that held `before` and are now vanishing, x-major.
    [[nodiscard]] std::vector<PickupOutcome> pickupsVanishing(const Kinds& before) const;
    // The clearing's animation has begun: the phase it leads to.
    ClearingStart startClearing();
    // The animations the current phase waits for have settled: a deal goes to its check,
    // the check and a settling placement run the move test, a settling item plays on and
    // then runs it. Other phases are left as they are.
    SettleOutcome settle();
    // The move test now: play goes on, held items are offered, or the game is over.
    MoveTest moveTest();
    // The item of button `item` used (the bomb clears its cross at once; the turn and the
    // single cells change the offers when the view's shrinking is done: `turnOffers`,
    // `singleCells`). Leaves the phase settling.
    ItemOutcome useItem(int item);
    // The bomb's cross: its centre drawn (the tutorial's is (4, 5)), scheduled, its points.
    ItemOutcome bomb();
    // Every available offer turned a quarter, clockwise on a draw of 0 of three (slot 2
    // always clockwise in the tutorial's step); true where a slot turned clockwise.
    std::array<bool, 3> turnOffers();
    void singleCells();                   // Every available offer becomes a single cell, needing one square
    BuyOutcome buy(int item, int price);  // One of `item` for `price` jewels when the balance allows
    // Every block scheduled to vanish as a plain colour (no pickup is collected) and the
    // pieces taken out of the tray (on the title only the middle slot holds one, and it
    // must not be dropped while the title deal is still to come), the vanishing begun.
    EmptyOutcome emptyBoard();
    RetryOutcome retry();  // After game over: the board emptied, the score 0, a new set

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
    // clockwise, in `colour`, available; its cells of `kind` (-1: the shape's own kind).
    void dealPiece(int slot, int shape, int turns, int colour, int kind = -1);
    void setOfferKind(int slot, int kind);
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

    // The shape a quarter turn on screen gives (matrices [column][row], row 0 at the bottom):
    // clockwise, column x, row y moves to column y, row 4 - x.
    static rules::Shape quarterTurn(const rules::Shape& shape, bool clockwise);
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
    bool tutorialDone_ = false;

    ShapeTable shapes_{};
    std::vector<int> rates_;
    std::map<int, std::vector<int>> levels_;
    int dealCount_ = 0;
    bool titleDealDone_ = false;
    Generator generator_;
};

}  // namespace puzzle
