// ReviewScreen: the review request that now and then stands in for the game-over window
// (STATE_REVIEW), the two rewards of 5 jewels (a watched video, a finished rating), the
// daily check of the video counter and the two links of the sound windows.
#pragma once

#include "game/screens/ScreenKit.h"
#include "ox/ox.h"

class TitleMain;

class ReviewScreen {
  public:
    struct Nodes {
        ox::Node* window = nullptr;
        ox::Sprite* titleBar = nullptr;
        ox::Sprite* closeButton = nullptr;
        ox::Sprite* reviewButton = nullptr;
    };

    explicit ReviewScreen(TitleMain& layer) : layer_(layer) {}

    void reviewInit();  // The hidden window, at z 5
    void show() { nodes_.window->setVisible(true); }
    // At a game over, until the player has rated the game: the sixth game over of a run,
    // then every eleventh, shows this window in the game-over window's place (STATE_REVIEW)
    // and answers true.
    bool standInForGameOver();
    void close();                                 // Back to the game-over window
    void _reviewEventCheck(ox::Vec2 point);       // Touch began: a button pressed
    void _reviewEventCheckEnded(ox::Vec2 point);  // Touch ended: a release on the pressed button acts
    void touchCancelled() { buttons_.cancel(); }

    void showvideo();    // The sound windows' video button: 5 jewels when it has been watched
    void menuLinkUrl();  // The sound windows' "more games" link
    void reviewGame();   // The options window's store-page link
    // The host's two rewards, on the main thread: to the running game layer, if any.
    static void videoPlusJewel();
    static void reviewJewel();
    static void getDayFunc();  // A new day of the month resets the host's per-day video counter

    [[nodiscard]] bool reviewed() const { return reviewed_; }  // The player has rated the game
    void setReviewed(bool reviewed) { reviewed_ = reviewed; }
    [[nodiscard]] int counter() const { return reviewCounter_; }  // Game overs since the last request
    [[nodiscard]] const Nodes& nodes() const { return nodes_; }
    [[nodiscard]] const ox::Node* pressedButton() const { return buttons_.pressed(); }

  private:
    void actionVJewel();                 // A reward arrived: the jewel flies, by the phase it finds
    void flyRewardJewel(ox::Vec2 from);  // Jewel flies to the counter in 0.8 s, then plusJewelEvent
    static TitleMain* runningLayer();    // The running scene's child with tag 0 when it is the game layer

    TitleMain& layer_;
    Nodes nodes_;
    screens::SpriteButtons buttons_;
    bool reviewed_ = false;
    int reviewCounter_ = 5;
};
