// GameOverScreen: the game-over window and its buttons.
#include "game/screens/GameOverScreen.h"

#include <string>

#include "game/TitleMain.h"
#include "game/screens/ScreenKit.h"
#include "platform/Ads.h"

using screens::addLabel;
using screens::addSprite;

// ============================================================================
// GameOverScreen::GameOverInit
// ============================================================================
void GameOverScreen::GameOverInit() {
    const TitleMain& layer = layer_;
    ox::Node* window = screens::makeWindow(layer_, 8);
    nodes_.window = window;
    addSprite(window, "menu_UI/menu_namebar.png", ox::Vec2(layer.Xm(), layer.Y(9)), 1);
    addSprite(window, "menu_UI/menu_namebar_score2.png", ox::Vec2(layer.Xm(), layer.Y(8)), 1);
    addSprite(window, "menu_UI/menu_namebar_score2.png", ox::Vec2(layer.Xm(), layer.Y(7)), 1);

    const ox::Vec2 left(0.f, 0.5f);
    // Both captions start 9.3 left of the title text. Each shares a row with its number, the
    // caption 15.5 above the row's centre and the number 9.3 below it, so the two lines lie 24.8
    // apart.
    const float captionX = layer.X(2) - 9.3f;
    addLabel(window, ox::Label::createWithSystemFont(layer.text(7), "ZawgyiOne2008.ttf", 48),
             ox::Color3B::WHITE, left, ox::Vec2(layer.X(2), layer.Y(9)), 2);
    addLabel(window, ox::Label::createWithSystemFont(layer.text(3), screens::SYSTEM_FONT, 24),
             TitleMain::TEXT_COLOUR, left, ox::Vec2(captionX, layer.Y(8) + 15.5f), 2);
    addLabel(window, ox::Label::createWithSystemFont(layer.text(4), "ZawgyiOne2008.ttf", 24),
             TitleMain::TEXT_COLOUR, left, ox::Vec2(captionX, layer.Y(7) + 15.5f), 2);

    // The numbers are anchored at their right edge, so a longer score grows to the left and the
    // last digits stay aligned.
    const ox::Vec2 right(1.f, 0.5f);
    nodes_.bestLabel = addLabel(window, ox::Label::createWithTTF("0", "ZawgyiOne2008.ttf", 30),
                                TitleMain::TEXT_COLOUR, right, ox::Vec2(layer.X(7), layer.Y(8) - 9.3f), 2);
    nodes_.scoreLabel = addLabel(window, ox::Label::createWithTTF("0", "ZawgyiOne2008.ttf", 30),
                                 TitleMain::TEXT_COLOUR, right, ox::Vec2(layer.X(7), layer.Y(7) - 9.3f), 2);

    // The four buttons, two by two on the board's grid
    struct Button {
        const char* normal;
        const char* pressed;
        // The handlers capture this as a plain pointer, so the screen has to live as long as the
        // buttons that can call them.
        std::function<void()> handler;
        int column;
        int row;
    };
    const Button buttons[] = {
        {"menu_UI/bt_ranking.png", "menu_UI/bt_ranking_t.png", [this] { layer_.title_.menuRanking(); }, 3, 5},
        {"menu_UI/bt_store.png", "menu_UI/bt_store_t.png", [this] { menuStoreGameOver(); }, 6, 5},
        {"menu_UI/bt_home.png", "menu_UI/bt_home_t.png", [this] { menugoTitleGameOver(); }, 3, 2},
        {"menu_UI/bt_retry.png", "menu_UI/bt_retry_t.png", [this] { menuRetry(); }, 6, 2},
    };
    for (const Button& b : buttons) {
        const ox::Vec2 at(layer.X(b.column), layer.Y(b.row));
        window->addChild(screens::buttonMenu(b.normal, b.pressed, b.handler, at), 1);
    }
}

// Needs the labels made by GameOverInit. TitleMain::executeGameOver passes in the score bar's
// texts before it calls UpdateScore, so the window keeps the score reached after the bar has
// changed.
void GameOverScreen::showScores(const std::string& score, const std::string& best) {
    nodes_.scoreLabel->setString(score);
    nodes_.bestLabel->setString(best);
}

// ============================================================================
// GameOverScreen::menuRetry
// ============================================================================
void GameOverScreen::menuRetry() {
    puzzle::Game& game = layer_.model();
    // A tap counts only while the game is over; in any other phase no retry is counted, no ad is
    // asked for and nothing is saved.
    if (game.phase() != STATE_GAME_OVER) return;
    layer_.touchLock = 0;

    // Ads rotate over the retries: a video, then an interstitial offer. Neither grants anything.
    layer_.retryCount += 1;
    // The count runs 1, 2 and back to 0, so the first retry tries the video, the second the
    // interstitial and the third the video again. A video that is not ready still uses up its
    // turn, and the retry goes on without it.
    if (layer_.retryCount == 1) {
        VLUnityAds* ads = VLUnityAds::getInstance();
        if (ads->checkUnityAds("rewardedVideo")) {
            ads->setVideoCallback([](const std::string&, bool) {});
            ads->showUnityAds("rewardedVideo");
        }
    } else if (layer_.retryCount == 2) {
        // Neither callback captures anything, so they do not depend on this screen whenever they
        // run.
        checkFrontAd([](bool ready) {
            if (ready) showFrontAd([](int, const std::string&) {});
        });
        layer_.retryCount = 0;
    }

    // Saved before retry() changes the model, so the save is taken from the finished game. The
    // board is then shown emptied before the new pieces are dealt.
    layer_.SaveInfo();
    const puzzle::RetryOutcome retried = game.retry();
    layer_.showEmptying(retried.emptied);
    layer_.showDeal(retried.deal);
    hide();
}

// ============================================================================
// GameOverScreen::menugoTitleGameOver, GameOverScreen::menuStoreGameOver
// ============================================================================
void GameOverScreen::menugoTitleGameOver() {
    puzzle::Game& game = layer_.model();
    if (game.phase() != STATE_GAME_OVER) return;
    hide();
    // Once the phase has left STATE_GAME_OVER, the phase checks turn away a further tap on retry,
    // home or store.
    game.setPhase(STATE_TO_TITLE);
    layer_.returnToTitle(true);
    game.setPickupPending(false);
}

void GameOverScreen::menuStoreGameOver() {
    if (layer_.model().phase() != STATE_GAME_OVER) return;
    hide();
    layer_.store_.open(STATE_GAME_OVER);
}
