// Play with keys and a game controller. Every key becomes what a finger would do, through
// the same touch dispatch a finger's touches take, so the game's own routing decides
// everything and the rules see no difference:
// - a piece key (1 2 3, Tab, the shoulder buttons) puts a finger down on that tray slot;
//   a piece taken that way rides over the board one square per arrow key (WASD, the
//   d-pad or the left stick), its landing shadow shown as the game shows it under a
//   finger; Enter, Space or A lifts the finger there (the drop); Escape or B cancels the
//   touch (the piece goes back) instead of being the Back key;
// - an item key (Q W E, X Y and the right trigger) is a finger on that item button for as
//   long as the key is held, P or Start presses the pause button;
// - on the title and in every window the arrows and Tab move a focus ring over the
//   buttons and Enter presses the one it marks, as a tap on it would.
// The node itself draws the focus ring; it is shown while keys are in use and hidden
// again when a finger touches the screen.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ox/ox.h"

class TitleMain;

class KeyPlay : public ox::Node {
  public:
    // What a key does, whichever key or button it is (the help lists these).
    enum class Action {
        None,
        Piece1,
        Piece2,
        Piece3,
        NextPiece,
        PreviousPiece,
        Left,
        Right,
        Up,
        Down,
        Drop,  // Also presses the focused button
        Item1,
        Item2,
        Item3,
        Pause,
    };
    struct Binding {
        ox::KeyCode key;
        Action action;
    };
    // Every key and button with its action, keyboard first (the Back key is the game's own).
    static const std::vector<Binding>& bindings();
    // The keys and buttons of the help, as "KEYS", "what they do" rows, one per action.
    static std::vector<std::pair<std::string, std::string>> helpRows();

    // Where a finger goes down on a tray slot to take its piece, and where it must be for
    // the bottom-left corner of the piece's occupied cells to land on board square
    // (column, row), in the layer's coordinates; columns and rows are the piece's
    // extent in squares. nullopt when the slot holds no piece.
    struct Aim {
        ox::Vec2 slotCentre;
        ox::Vec2 finger;
        int columns = 0;
        int rows = 0;
    };
    static std::optional<Aim> aim(const TitleMain& game, int slot, int column, int row);

    static KeyPlay* create(TitleMain& game);  // Autoreleased; add it to the game layer

    // The Back key: true when it put a piece taken with keys back (and so is not Back).
    bool backKeyPutsBack();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

  private:
    explicit KeyPlay(TitleMain& game);

    // One button the focus ring can mark: a node to tap, or the title's piece.
    struct Target {
        ox::Node* node = nullptr;
        int slot = -1;
    };

    void pressed(ox::KeyCode key);
    void released(ox::KeyCode key);
    [[nodiscard]] Action actionOf(ox::KeyCode key) const;

    // The finger of the keys (a touch id of its own).
    void fingerDown(ox::Vec2 layerPoint);
    void fingerMove(ox::Vec2 layerPoint);
    void fingerUp();
    void fingerCancel();

    void takePiece(int slot);
    void cyclePiece(int step);
    void movePiece(int dx, int dy);
    void dropPiece();
    void pressItem(int item, ox::KeyCode key);
    void pause();
    [[nodiscard]] bool holdsPiece() const;  // The game still holds the piece the keys took

    // The focus ring.
    [[nodiscard]] std::vector<Target> targets() const;  // Of the screen in charge, in reading order
    [[nodiscard]] int screen() const;                   // Which screen the targets belong to; -1 none
    [[nodiscard]] ox::Rect targetRect(const Target& target) const;  // In the layer's coordinates
    void refreshTargets();
    void moveFocus(int dx, int dy);
    void stepFocus(int step);
    void pressFocus(ox::KeyCode key);
    void drawRing();

    TitleMain& game_;
    std::set<int> down_;  // Keys held now: a second press of one is the keyboard's repeat
    bool fingerIsDown_ = false;
    int heldSlot_ = -1;                          // The piece the keys hold, or -1
    ox::KeyCode fingerKey_ = ox::KeyCode::NONE;  // The key whose release lifts a button's finger
    ox::Vec2 fingerAt_;                          // In the layer's coordinates
    int column_ = 0;
    int row_ = 0;
    int columns_ = 1;
    int rows_ = 1;

    bool ringWanted_ = false;  // Keys are in use
    int ringScreen_ = -1;
    std::vector<Target> targets_;
    size_t focus_ = 0;
    ox::LayerColor* edges_[4] = {nullptr, nullptr, nullptr, nullptr};
    ox::EventListenerKeyboard* keys_ = nullptr;
    ox::EventListenerTouchOneByOne* fingers_ = nullptr;
};
