// TitleMain: the game-over window - final and best score, home, retry, ranking and store.
#include <string>

#include "game/TitleMain.h"
#include "platform/Ads.h"

// ============================================================================
// TitleMain::GameOverInit
// ============================================================================
void TitleMain::GameOverInit() {
    // makeWindow hands the window back hidden at z 8. The pointer is kept because the handlers
    // below, storeClose and the review code show and hide this one node rather than rebuild it.
    gameOverWindow = makeWindow(8);
    addSprite(gameOverWindow, "menu_UI/menu_namebar.png", ox::Vec2(Xm(), Y(9)), 1);
    addSprite(gameOverWindow, "menu_UI/menu_namebar_score2.png", ox::Vec2(Xm(), Y(8)), 1);
    addSprite(gameOverWindow, "menu_UI/menu_namebar_score2.png", ox::Vec2(Xm(), Y(7)), 1);

    // Anchoring at the left edge fixes where the captions start, so a longer text grows to the
    // right and the column stays aligned.
    const ox::Vec2 left(0.f, 0.5f);
    addLabel(gameOverWindow, ox::Label::createWithSystemFont(text(7), "ZawgyiOne2008.ttf", 48),
             ox::Color3B::WHITE, left, ox::Vec2(X(2), Y(9)), 2);
    addLabel(gameOverWindow, ox::Label::createWithSystemFont(text(3), SYSTEM_FONT, 24), TEXT_COLOUR, left,
             ox::Vec2(X(2) - 9.3f, Y(8) + 15.5f), 2);
    addLabel(gameOverWindow, ox::Label::createWithSystemFont(text(4), "ZawgyiOne2008.ttf", 24), TEXT_COLOUR,
             left, ox::Vec2(X(2) - 9.3f, Y(7) + 15.5f), 2);

    // The numbers are anchored at their right edge, so extra digits extend to the left. Both start
    // as "0" and are kept in members so that they can be changed later. Each sits 24.8 below its
    // caption: 15.5 above the row line against 9.3 below it.
    const ox::Vec2 right(1.f, 0.5f);
    gameOverBestLabel = addLabel(gameOverWindow, ox::Label::createWithTTF("0", "ZawgyiOne2008.ttf", 30),
                                 TEXT_COLOUR, right, ox::Vec2(X(7), Y(8) - 9.3f), 2);
    gameOverScoreLabel = addLabel(gameOverWindow, ox::Label::createWithTTF("0", "ZawgyiOne2008.ttf", 30),
                                  TEXT_COLOUR, right, ox::Vec2(X(7), Y(7) - 9.3f), 2);

    // The four buttons, two by two on the board's grid
    struct Button {
        const char* normal;
        const char* pressed;
        void (TitleMain::*handler)();
        int column;
        int row;
    };
    // menuRanking also serves the title's bottom row, which is why it accepts two phases. The
    // store and home buttons have their own game-over handlers, since each has to hide this window
    // first.
    const Button buttons[] = {
        {"menu_UI/bt_ranking.png", "menu_UI/bt_ranking_t.png", &TitleMain::menuRanking, 3, 5},
        {"menu_UI/bt_store.png", "menu_UI/bt_store_t.png", &TitleMain::menuStoreGameOver, 6, 5},
        {"menu_UI/bt_home.png", "menu_UI/bt_home_t.png", &TitleMain::menugoTitleGameOver, 3, 2},
        {"menu_UI/bt_retry.png", "menu_UI/bt_retry_t.png", &TitleMain::menuRetry, 6, 2},
    };
    for (const Button& b : buttons)
        gameOverWindow->addChild(buttonMenu(b.normal, b.pressed, b.handler, ox::Vec2(X(b.column), Y(b.row))),
                                 1);
}

// ============================================================================
// TitleMain::menuRetry
// ============================================================================
void TitleMain::menuRetry() {
    if (game_.phase() != STATE_GAME_OVER) return;
    touchLock = 0;

    // Ads rotate over the retries: a video, then an interstitial offer. Neither grants anything.
    retryCount += 1;
    if (retryCount == 1) {
        VLUnityAds* ads = VLUnityAds::getInstance();
        // With no video loaded the retry simply goes on without one; the count has moved on all
        // the same.
        if (ads->checkUnityAds("rewardedVideo")) {
            // The ad layer keeps its last handler, so without this empty one a handler left by
            // showvideo would pay jewels for this video.
            ads->setVideoCallback([](const std::string&, bool) {});
            ads->showUnityAds("rewardedVideo");
        }
    } else if (retryCount == 2) {
        checkFrontAd([](bool ready) {
            if (ready) showFrontAd([](int, const std::string&) {});
        });
        // Counting retries alone from 0, the first gives 1 (video), the second gives 2
        // (interstitial) and returns to 0, so the third is a video again.
        retryCount = 0;
    }

    // Runs before retry() changes the model, so it still sees the finished game.
    SaveInfo();
    const puzzle::RetryOutcome retried = game_.retry();
    showEmptying(retried.emptied);
    showDeal(retried.deal);
    gameOverWindow->setVisible(false);
}

// ============================================================================
// TitleMain::menugoTitleGameOver, TitleMain::menuStoreGameOver
// ============================================================================
void TitleMain::menugoTitleGameOver() {
    if (game_.phase() != STATE_GAME_OVER) return;
    gameOverWindow->setVisible(false);
    // Leaving STATE_GAME_OVER before the animation starts makes a second tap on any of this
    // window's buttons fail its phase check.
    game_.setPhase(STATE_TO_TITLE);
    returnToTitle(true);
    game_.setPickupPending(false);
}

void TitleMain::menuStoreGameOver() {
    if (game_.phase() != STATE_GAME_OVER) return;
    gameOverWindow->setVisible(false);
    storeWindow->setVisible(true);
    // storeClose restores this saved phase and, finding STATE_GAME_OVER, shows the game-over
    // window again.
    game_.setSavedPhase(STATE_GAME_OVER);
    game_.setPhase(STATE_STORE);
}
