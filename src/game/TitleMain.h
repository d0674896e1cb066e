// TitleMain: the one game layer: the play view and the glue between the screens. The
// screens (title, pause, options, store, game over, review request, tutorial, and the
// community panel; game/screens/) are small classes it holds, each with its nodes, its
// state and its handlers; the layer routes touches and the Back key to them by the
// model's phase. They are part of the view and reach the play view through friendship.
// The class is split over files by concern; each .cpp says what it owns:
//   game/TitleMain_scene.cpp      creation, per-frame state machine, touch and key routing
//   game/TitleMain_layout.cpp     layout values, heads-up display, GameInit
//   game/TitleMain_title.cpp      the title's board: starting a game, the return to the title
//   game/TitleMain_save.cpp       saved progress and Play Games records
//   game/TitleMain_text.cpp       the localised text table
//   game/play/TitleMain_board.cpp    board squares and emptying the board
//   game/play/TitleMain_deal.cpp     shape catalogue, dealing weights, generator, deals
//   game/play/TitleMain_drag.cpp     pick-up, dragging, fit test, placement commit
//   game/play/TitleMain_clear.cpp    line clearing, waves, scoring, score bar
//   game/play/TitleMain_gameover.cpp move test and game-over step
//   game/play/TitleMain_items.cpp    item buttons, stock, press and release
//   game/play/TitleMain_itemEffects.cpp  turning, single cells, the bomb
//   game/play/TitleMain_pickups.cpp  board pickups and jewels
// The cells, pieces and item buttons it draws are in game/play/ (C_Block, C_BlockManager,
// C_Item); the rules they follow in puzzle/, the saved data's keys and readers in data/.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "game/play/C_Block.h"
#include "game/play/C_BlockManager.h"
#include "game/play/C_Item.h"
#include "game/screens/CommunityPanel.h"
#include "game/screens/GameOverScreen.h"
#include "game/screens/OptionsScreen.h"
#include "game/screens/PauseScreen.h"
#include "game/screens/ReviewScreen.h"
#include "game/screens/StoreScreen.h"
#include "game/screens/TitleScreen.h"
#include "game/screens/TutorialScreen.h"
#include "ox/ox.h"
#include "puzzle/Game.h"
#include "puzzle/Rules.h"
#include "puzzle/SavedGame.h"

// The phases by the names the game's code uses (the model's puzzle::Phase; 5 is never set).
inline constexpr puzzle::Phase STATE_TITLE = puzzle::Phase::Title;
inline constexpr puzzle::Phase STATE_STORE = puzzle::Phase::Store;
inline constexpr puzzle::Phase STATE_PLAY = puzzle::Phase::Play;
inline constexpr puzzle::Phase STATE_DRAG = puzzle::Phase::Drag;
inline constexpr puzzle::Phase STATE_DEAL = puzzle::Phase::Deal;
inline constexpr puzzle::Phase STATE_CHECK = puzzle::Phase::Check;
inline constexpr puzzle::Phase STATE_ITEM = puzzle::Phase::Item;
inline constexpr puzzle::Phase STATE_GAME_OVER = puzzle::Phase::GameOver;
inline constexpr puzzle::Phase STATE_SETTLE = puzzle::Phase::Settle;
inline constexpr puzzle::Phase STATE_PAUSE = puzzle::Phase::Pause;
inline constexpr puzzle::Phase STATE_OPTION = puzzle::Phase::Option;
inline constexpr puzzle::Phase STATE_TO_TITLE = puzzle::Phase::ToTitle;
inline constexpr puzzle::Phase STATE_ITEM_SETTLE = puzzle::Phase::ItemSettle;
inline constexpr puzzle::Phase STATE_REVIEW = puzzle::Phase::Review;
inline constexpr puzzle::Phase STATE_NO_MOVE = puzzle::Phase::NoMove;
inline constexpr puzzle::Phase STATE_TUTORIAL = puzzle::Phase::Tutorial;
inline constexpr puzzle::Phase STATE_TUTORIAL_STEP = puzzle::Phase::TutorialStep;

// Item kinds, by button position.
enum ItemKind : int { ITEM_ROTATE = 0, ITEM_BOMB = 1, ITEM_SINGLE = 2 };

class KeyPlay;

class TitleMain : public ox::Layer {
  public:
    static ox::Scene* createScene();
    static TitleMain* create();  // Construction, then the creation-time set-up; autoreleased

    // [SECTION] Engine overrides
    ~TitleMain() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool init() override;
    bool onTouchBegan(ox::Touch* touch, ox::Event* event) override;
    void onTouchMoved(ox::Touch* touch, ox::Event* event) override;
    void onTouchEnded(ox::Touch* touch, ox::Event* event) override;
    void onTouchCancelled(ox::Touch* touch, ox::Event* event) override;
    void onKeyReleased(ox::KeyCode code, ox::Event* event) override;

    // [SECTION] Scene controller (game/TitleMain_scene.cpp)
    TitleMain();
    void CreateGameScene();
    int runningActionsOn(bool layer, bool itemButtons, bool board, bool pieces) const;
    [[nodiscard]] bool anyRunningActionOn(bool layer, bool itemButtons, bool board, bool pieces) const;
    // The window lost the focus: a held touch is cancelled and a game in progress pauses,
    // as with the pause button.
    void pauseForInterruption();
    float X(int column) const;  // Centre x of board column
    float Y(int row) const;     // Centre y of board row
    float Xm() const;           // (X(0) + X(9)) / 2

    // [SECTION] Layout (game/TitleMain_layout.cpp)
    void SetInitMidPos();
    // The game stands in a portrait frame no wider than 3:4, centred on a wider screen:
    // the part of the visible area it lays itself out in.
    static ox::Size portraitFrame(ox::Size visible);
    [[nodiscard]] ox::Rect screenInLayer() const;  // The whole screen in the layer's coordinates
    static ox::Action* blinkForever();             // Fade in 0.5 s, fade out 0.5 s, repeated forever
    // The visible height on screens at least as wide as the design's aspect.
    static constexpr float DESIGN_HEIGHT = 1439.f;

    // [SECTION] Board (game/play/TitleMain_board.cpp)
    ox::Vec2 squareCentre(int x, int y) const;
    static C_Block* newCell(const char* path);  // spriteURL, or a bare cell when the picture is missing
    static std::string blockImage(int colour);  // "Block/B%d.png" with colour + 1

    // [SECTION] Deal (game/play/TitleMain_deal.cpp)
    void GetBlockData();
    void initRate();
    void changeLevel();
    int Rand(int a, int b);
    void CreateNewBlock();                                  // The model deals the next set; the tray shows it
    void placePieceInSlot(int p, int zOrder);               // Extents, centre, then into the tray slot
    void setPieceCell(int p, int x, int y, C_Block* cell);  // The old cell leaves the layer
    std::vector<C_Block*> shapeCells(int p) const;          // Cells of slot p with kind other than 9
    std::vector<C_Block*> occupiedCells(int p) const;       // The same while the piece is available

    // [SECTION] Dragging and placing (game/play/TitleMain_drag.cpp)
    void FullBlock();

    // [SECTION] Line clearing and scoring (game/play/TitleMain_clear.cpp)
    void UpdateScore();
    void SetScore();

    // [SECTION] Game over (game/play/TitleMain_gameover.cpp)
    bool GameOverCheck();

    // [SECTION] Items (game/play/TitleMain_items.cpp)
    void updateItem();
    void showStock(int i);  // Button i (enabled, picture, counts) as the model's stock calls for
    void UpdateUiCnt();
    static std::string itemImage(const char* pattern, int index);  // pattern with index + 1

    // [SECTION] Item effects (game/play/TitleMain_itemEffects.cpp)
    void rotateArray();
    void changeOneBlock();
    void deleteRandSix();

    // [SECTION] Pickups and jewels (game/play/TitleMain_pickups.cpp)
    void createBoardItem();
    void attachItem(int index, rules::Square square);  // Pickup index's icon grows on the square's cell
    void plusItem(ox::Node* node, int index);
    void plusJewel();
    void plusJewelEvent();

    // [SECTION] Saved progress (game/TitleMain_save.cpp)
    void SaveInfo();

    // [SECTION] Text table (game/TitleMain_text.cpp)
    std::string text(int entry) const;  // Entry of the text table, or "" when absent

    // [SECTION] Screens (game/screens/)
    static constexpr ox::Color3B TEXT_COLOUR{62, 77, 93};  // Dark text on light bars
    // The sound switch of the pause and options windows: the setting flipped, both windows
    // showing it; the click is heard only when the sound is being switched on.
    void soundChange();
    [[nodiscard]] const TitleScreen& title() const { return title_; }
    [[nodiscard]] const PauseScreen& pause() const { return pause_; }
    [[nodiscard]] const OptionsScreen& options() const { return options_; }
    [[nodiscard]] const GameOverScreen& gameOver() const { return gameOver_; }
    [[nodiscard]] const StoreScreen& store() const { return store_; }
    [[nodiscard]] const ReviewScreen& review() const { return review_; }
    [[nodiscard]] const TutorialScreen& tutorial() const { return tutorial_; }
    // The tests that drive a screen's handlers directly.
    [[nodiscard]] GameOverScreen& gameOver() { return gameOver_; }
    [[nodiscard]] StoreScreen& store() { return store_; }

    // [SECTION] What the launcher and the tests read
    // The layer's own flags, as the dump shows them.
    struct Flags {
        bool tutorialDone, reviewed, soundOff, bestPulsed, allSlotsOpen, bombClear;
        int tutorialStep, retryCount, reviewCounter, selectedPiece, touchLock;
    };
    [[nodiscard]] Flags flags() const {
        return {tutorial_.done(),  review_.reviewed(), soundOff,         bestPulsed,
                allSlotsOpen,      bombClear,          tutorial_.step(), retryCount,
                review_.counter(), selectedPiece,      touchLock};
    }
    [[nodiscard]] const C_Item* itemButton(int i) const { return items[i]; }  // i 0..2
    [[nodiscard]] const C_Block* boardCell(int x, int y) const { return boardCells[x][y]; }
    [[nodiscard]] const C_Block* shadowCell(int x, int y) const { return shadowCells[x][y]; }
    [[nodiscard]] const C_Block* pieceCell(int p, int x, int y) const { return pieceCells[p][x][y].get(); }
    [[nodiscard]] const C_BlockManager& trayPiece(int p) const {
        return *tray[p];
    }  // Where slot p's piece lies
    [[nodiscard]] const ox::RefArray& clearing() const {
        return *clearList;
    }  // The clearing's cells, in order

    // Set-up for the scripted mode and the tests, each as the game itself would do it.
    void setTutorialDone(bool done) { tutorial_.setDone(done); }  // As the end of the tutorial
    void openAllSlots() { allSlotsOpen = true; }                  // As the first fitting drop
    // Slot p's piece committed with its matrix cell (0, 0) on square (column, row), as a
    // drop there would commit it.
    void placePieceAt(int p, int column, int row);
    // Slot p shows the model's offer at rest (nothing when it is not available), as a deal
    // builds it but without the slide in.
    void showOffer(int p);

    // The play view's nodes, in the order they are built; the launcher reads them (the
    // dump, the node table, the self-play), the screens' own through the screens.
    struct Nodes {
        ox::Sprite* topScorePanel = nullptr;
        ox::Menu* pauseMenu = nullptr;
        ox::MenuItemImage* pauseButton = nullptr;
        ox::Sprite* tileGuide = nullptr;
        ox::Sprite* titleGuide = nullptr;
        ox::Label* scoreLabel = nullptr;
        ox::Label* bestLabel = nullptr;
        ox::Label* jewelLabel = nullptr;
        ox::Label* itemCountLabels[3] = {nullptr, nullptr, nullptr};
    };
    [[nodiscard]] const Nodes& nodes() const { return nodes_; }

    // The layout values the launcher aims its touches by and the dump shows.
    struct Layout {
        ox::Size visibleSize;
        float boardOriginX = 0.f;
        float boardOriginY = 0.f;
        float itemBarY = 0.f;
        float trayY = 0.f;
        float slotSpacing = 0.f;
    };
    [[nodiscard]] const Layout& layout() const { return layout_; }
    [[nodiscard]] const std::vector<std::string>& texts() const { return textTable; }  // The text table

    // The game's state. The launcher's set-up commands change it and then ask the view to
    // show it (showBoard, showStock, UpdateUiCnt, UpdateScore).
    [[nodiscard]] const puzzle::Game& model() const { return game_; }
    [[nodiscard]] puzzle::Game& model() { return game_; }
    void showBoard();  // Every board square's sprite from the model, at rest

  private:
    // Keys and controllers play through the game's own touch routing (game/KeyPlay.cpp).
    friend class KeyPlay;
    KeyPlay* keyPlay = nullptr;
    // The screens are part of the view.
    friend class TitleScreen;
    friend class PauseScreen;
    friend class OptionsScreen;
    friend class SoundWindow;
    friend class GameOverScreen;
    friend class StoreScreen;
    friend class ReviewScreen;
    friend class TutorialScreen;

    // What only the class's own files use, by the same concerns as above.

    // Scene controller (game/TitleMain_scene.cpp)
    void DataInit();
    void touchEndedAt(ox::Vec2 location);  // Touch ended, by state
    void backKey();                        // Back key, by state
    void liftFinger();                     // First on every touch end: lock released, title hints restored
    void cancelHeldTouch();                // The touch being handled ends as cancelled (an interruption)

    // Layout (game/TitleMain_layout.cpp)
    void setObjectPostion();
    void GameInit();
    void bottomUIChange();
    [[nodiscard]] ox::Vec2 fullScreenPicturePosition() const;  // Where BG.png and the tutorial pictures go
    void placeInFrame();  // The layer over the frame, centred on the screen
    // The screen beside the frame: the background carried on, and the tutorial's shade.
    void extendBackground(ox::Sprite* background);
    void extendShade(ox::Sprite* picture, ox::Color4B shade);

    // Board (game/play/TitleMain_board.cpp)
    void InitBlock(int x, int y);
    void removeAllBlock();                                   // The model empties the board
    void showEmptying(const puzzle::EmptyOutcome& emptied);  // Its cells spin away, the pieces go
    bool isEmptyBlock();

    // Deal (game/play/TitleMain_deal.cpp)
    void RandInit();
    void placeDealtPieces(int zOrder);                // placePieceInSlot for every slot
    void showDeal(const puzzle::DealOutcome& dealt);  // The set the model dealt, into the tray
    void showTitleDeal();                             // The title piece alone in the middle slot
    void replaceAllPieceCells();                      // Every piece cell becomes a new "Block/B1.png" cell
    // Slot p's 25 cells from the model's offer (its cells, kind and colour)
    void buildPieceCells(int p, const char* emptyImage, float pitchX);

    // Dragging and placing (game/play/TitleMain_drag.cpp)
    int slotAt(ox::Vec2 p) const;  // Tray slot under a point, or -1
    void trayPickUp();             // STATE_PLAY
    void titlePickUp();            // STATE_TITLE
    void dropPiece();              // Touch ended in STATE_DRAG or STATE_TITLE
    void BlockMoving();
    bool CheckBlock();
    void BackBlock();
    void actionUserBlock(int slot);

    // Line clearing and scoring (game/play/TitleMain_clear.cpp)
    // A clearing's squares onto clearList (the model holds their marks), its points' follow-up
    void showClearPlan(const rules::ClearPlan& plan, const std::vector<puzzle::PointOutcome>& points);
    [[nodiscard]] puzzle::OutsideDraw pickupDraw() const;   // The pickup chance of this move, if any
    void showClearing(const puzzle::PlaceOutcome& placed);  // Plan, achievements, animation, start
    void DeleteBlock();  // The model's scheduled squares vanish; animated, and where that leads
    void animateClearing(puzzle::Kinds before);  // The listed cells spin away; `before` their kinds
    void showClearingStart(const puzzle::ClearingStart& start, int score, int record);
    void showScore(int score, int record);
    void deleteSound(ox::Node* node, int n);
    void reverseScore();
    void scaleDown();
    bool scoringAllowed() const;
    void showPoint(const puzzle::PointOutcome& point);  // A point's best-score and record follow-up

    // Game over (game/play/TitleMain_gameover.cpp)
    void showMoveTest(const puzzle::MoveTest& test);  // Held items offered, or the game over shown
    void settledMoveTest();  // STATE_CHECK and STATE_SETTLE: the model's move test, shown
    void gameOverNotYetItem();
    void returnState();
    void executeGameOver();

    // Items (game/play/TitleMain_items.cpp)
    void CreateItem(int i);
    void MoveItem();
    void MoveItemOut();
    void actionitem(int i);
    void returNBombState();
    int itemAt(ox::Vec2 p) const;  // Enabled item button under a point (widened box), or -1
    bool itemPress();              // Touch began in STATE_PLAY or STATE_NO_MOVE; true on a hit
    void itemRelease();            // Touch ended in STATE_ITEM, or STATE_NO_MOVE with an item
    void createItemButton(int i);  // Button and count label of kind i (saved-progress load)
    [[nodiscard]] ox::Rect itemTouchArea(int i) const;  // Button i's box, 20 wider each side, 100 lower
    static ox::Action* doublePulse();                   // Scale to 1.5 in 0.1 s and back in 0.1 s, twice

    // Item effects (game/play/TitleMain_itemEffects.cpp)
    void runDelayedPieceEffect(void (TitleMain::*effect)());  // scaleDown and 0.5 s, then effect
    void rebuildPiece(int p, float growTime);                 // New cells from the model's offer, in the slot
    void showBomb(const puzzle::ItemOutcome& bombed);         // The cross onto clearList, its points

    // Pickups and jewels (game/play/TitleMain_pickups.cpp)
    void getItem(ox::Node* node, int kind, ox::Vec2 position);
    ox::Sprite* addPickupIcon(C_Block* cell, int index);  // Pickup index's icon on the cell, at full size
    // A jewel flies from `from` (at z) to the counter in `seconds`, then `arrived` runs
    void flyJewel(ox::Vec2 from, int z, float seconds, void (TitleMain::*arrived)());
    void playCollectSound();  // "get.mp3" once per move

    // Saved progress (game/TitleMain_save.cpp)
    void InitInfo();
    void highScoreCheck();                   // With the record the model holds
    void highScoreCheck(int record);         // Score achievements and the leaderboard for `record`
    static std::string itemCountKey(int i);  // The stock key of item kind i ("" for no kind)
    // The record, jewels and stocks into the store when they differ from what it was last
    // given; run by the store before it writes (startKeepingProgress registers it).
    void keepShownProgress();
    void noteKept();  // The store now holds the current values
    void startKeepingProgress();
    void stopKeepingProgress();
    [[nodiscard]] bool gameInProgress() const;  // From the first deal to game over or Home, tutorial aside
    [[nodiscard]] saved::Game savedGame() const;
    void keepGameInProgress(
        bool now);          // Kept while in progress (now: written before returning), else removed
    bool resumeKeptGame();  // The kept game, paused; false when there is none to resume

    // Text table (game/TitleMain_text.cpp)
    void initStr();

    // The title's board (game/TitleMain_title.cpp)
    void startAction();
    void createTitleBlock();
    void basicChildRemove();
    void returnToTitle(bool scoreDisplayReturns);  // Board branch and interface branch together
    void slideToPlay();                            // The title leaves, the item row and the score bar come in

    // Shared data members, in declaration order

    // The model the layer shows.
    puzzle::Game game_;

    // The layer's own state, in declaration order.
    int retryCount = 0;
    bool soundOff = false;
    bool bestPulsed = false;
    ox::RefArray* clearList = nullptr;  // Retained by the layer
    C_Item* items[3] = {nullptr, nullptr, nullptr};
    bool allSlotsOpen = false;
    C_Block* boardCells[10][10] = {};         // [x][y]
    C_Block* shadowCells[10][10] = {};        // [x][y]
    ox::RefPtr<C_Block> pieceCells[3][5][5];  // Held by the layer; only occupied cells are on it
    C_BlockManager* tray[3] = {nullptr, nullptr, nullptr};  // Owned by the layer
    int selectedPiece = 0;
    int touchLock = 0;

    // Clearing.
    bool bombClear = false;

    // The frame's size (construction) and the layout values (setObjectPostion), read everywhere.
    Layout layout_;
    std::vector<std::string> textTable;  // Entry 0 the language code, 1..21 the file's lines

    Nodes nodes_;
    // The screens, each with its own nodes, in the order they are built.
    TitleScreen title_{*this};
    PauseScreen pause_{*this};
    GameOverScreen gameOver_{*this};
    OptionsScreen options_{*this};
    StoreScreen store_{*this};
    ReviewScreen review_{*this};
    TutorialScreen tutorial_{*this};
    CommunityPanel community_;

    // What only the layer's own files read: the moves of a touch, layout values no one
    // else positions by.
    bool pickupSoundPlayed = false;
    ox::Vec2 touchPoint;  // Where the current touch is
    float itemBaseX = 0.f;
    float itemPitch = 0.f;
    float trayBandStep = 0.f;
    float scoreBarY = 0.f;

    // Members of one concern
    // Saved progress: the values the store was last given.
    struct KeptProgress {
        int highScore = 0;
        int jewels = 0;
        int stocks[3] = {0, 0, 0};
    } kept;
    bool inSavePoint = false;  // SaveInfo is handing the store over
    // Items.
    bool firstItemStart = true;  // The next CreateItem round is the first game start of the run
    // Touch listener registered on scene entry.
    ox::EventListenerTouchOneByOne* touchListener = nullptr;
    int heldTouchId = 0;  // The id of the touch that holds touchLock
};
