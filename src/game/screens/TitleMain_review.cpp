// TitleMain: the review request, the rewards of 5 jewels (video and review), the daily check and
// the two links.
#include <string>

#include "blocks_settings.h"
#include "data/SaveKeys.h"
#include "game/TitleMain.h"
#include "platform/AdmobHelper.h"
#include "platform/Ads.h"

namespace {

// Without an application object the call does nothing, so callers need no check of their own.
void openLink(const char* url) {
    if (ox::Application* app = ox::Application::getInstance()) app->openURL(url);
}

}  // namespace

// ============================================================================
// TitleMain::reviewInit
// ============================================================================
void TitleMain::reviewInit() {
    // The two buttons here are plain sprites, not menus: they react only through _reviewEventCheck
    // and _reviewEventCheckEnded, which is why their pointers are kept in members.
    reviewWindow = makeWindow(5);
    const ox::Vec2 centred(0.5f, 0.5f);

    reviewTitleBar = addSprite(reviewWindow, "review/menu_namebar.png", ox::Vec2(Xm(), Y(7)), 1);
    const ox::Size bar = reviewTitleBar->getContentSize();
    // The label is a child of the bar, so its position is in the bar's own coordinates, and half
    // the size is the centre. For a 400 by 60 bar that is (200, 30).
    addLabel(reviewTitleBar, ox::Label::createWithSystemFont(text(13), SYSTEM_FONT, 42), ox::Color3B::WHITE,
             centred, ox::Vec2(bar.width / 2.f, bar.height / 2.f), 2);
    addSprite(reviewWindow, "review/text_bar.png", ox::Vec2(Xm(), Y(5)), 1);

    reviewCloseButton = addSprite(reviewWindow, "review/bt_review_01.png", ox::Vec2(X(3), Y(3)), 1);
    const ox::Size close = reviewCloseButton->getContentSize();
    // As a child of the button the text follows it when pressButton shrinks it.
    addLabel(reviewCloseButton, ox::Label::createWithSystemFont(text(15), SYSTEM_FONT, 30), TEXT_COLOUR,
             centred, ox::Vec2(close.width / 2.f, close.height / 2.f), 2);
    reviewButton = addSprite(reviewWindow, "review/bt_review_02.png", ox::Vec2(X(6), Y(3)), 1);
}

// ============================================================================
// TitleMain::_reviewEventCheck, TitleMain::_reviewEventCheckEnded
// ============================================================================
void TitleMain::_reviewEventCheck(ox::Vec2 point) {
    for (ox::Sprite* button : {reviewButton, reviewCloseButton}) {
        if (!button->getBoundingBox().containsPoint(point)) continue;
        // Remembered so that the release can tell whether it ends on the button where the press
        // began.
        pressedButton = button;
        pressButton(button);
    }
}

void TitleMain::_reviewEventCheckEnded(ox::Vec2 point) {
    // Runs wherever the finger lifts, because the press left the button shrunk and grey even if
    // the release does not count.
    if (pressedButton != nullptr) runReleaseAnimation(pressedButton);

    // Only a release on the pressed button acts; the close button is examined first.
    if (reviewCloseButton->getBoundingBox().containsPoint(point)) {
        if (pressedButton == reviewCloseButton) {
            // Closing pays no jewels and does not mark the game as reviewed; it only restarts the
            // counter and goes back to the game-over window.
            game_.setReviewCounter(0);
            reviewWindow->setVisible(false);
            gameOverWindow->setVisible(true);
            game_.setPhase(STATE_GAME_OVER);
        }
    } else if (reviewButton->getBoundingBox().containsPoint(point)) {
        if (pressedButton == reviewButton) {
            // The host reports the finished rating through reviewJewel.
            AdmobHelper::changeReview();
            // The phase stays STATE_REVIEW and the window stays open, so that a later reviewJewel
            // reaches the review case of actionVJewel.
            AdmobHelper::openURL(settings::STORE_PAGE_URL);
        }
    }
    // Cleared after every release, so a later one cannot be matched with an old press.
    pressedButton = nullptr;
}

// ============================================================================
// TitleMain::showvideo
// ============================================================================
void TitleMain::showvideo() {
    // The video button is part of both the pause and the options window, hence the two phases.
    if (game_.phase() != STATE_PAUSE && game_.phase() != STATE_OPTION) return;
    VLUnityAds* ads = VLUnityAds::getInstance();
    if (!ads->checkUnityAds("rewardedVideo")) return;
    // The reward comes whatever the completed flag says. The layer is looked up when the
    // answer arrives, since the ad layer keeps the handler until another replaces it.
    ads->setVideoCallback([](const std::string&, bool) {
        // The handler captures nothing, so it holds no layer pointer that could go stale; if no
        // layer is running, it does nothing.
        if (TitleMain* layer = runningLayer()) layer->plusJewelEvent();
    });
    ads->showUnityAds("rewardedVideo");
}

// ============================================================================
// TitleMain::actionVJewel, TitleMain::flyRewardJewel
// ============================================================================
void TitleMain::actionVJewel() {
    // The phase alone selects the effect, as the host's calls carry no details. In the pause the
    // jewel flies from the origin; in the review it flies from the button and the request is
    // closed for good; in other phases, such as the options, the jewels are added at once without
    // a flight.
    switch (game_.phase()) {
        case STATE_PAUSE:
            flyRewardJewel(ox::Vec2(0.f, 0.f));
            break;
        case STATE_REVIEW:
            flyRewardJewel(reviewButton->getPosition());
            reviewWindow->setVisible(false);
            gameOverWindow->setVisible(true);
            game_.setReviewed(true);
            // Stored under its own key at once, so the mark does not depend on a later SaveInfo.
            ox::Settings::getInstance()->setBoolForKey(savekeys::REVIEW, true);
            game_.setPhase(STATE_GAME_OVER);
            break;
        default:
            plusJewelEvent();
            break;
    }
}

void TitleMain::flyRewardJewel(ox::Vec2 from) {
    // plusJewelEvent is handed to flyJewel rather than called here, so this method itself adds no
    // jewels. Calling it here as well would pay twice.
    flyJewel(from, 10, 0.8f, &TitleMain::plusJewelEvent);
}

// ============================================================================
// Host entry points: TitleMain::videoPlusJewel, TitleMain::reviewJewel
// ============================================================================
TitleMain* TitleMain::runningLayer() {
    // Finds the layer as the child with tag 0 of the running scene. The result is null when there
    // is no scene, no such child, or a child of another type, so every caller has to test it.
    ox::Scene* scene = ox::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return nullptr;
    return dynamic_cast<TitleMain*>(scene->getChildByTag(0));
}

void TitleMain::videoPlusJewel() {
    if (TitleMain* layer = runningLayer()) layer->actionVJewel();
}

void TitleMain::reviewJewel() {
    if (TitleMain* layer = runningLayer()) layer->actionVJewel();
}

// ============================================================================
// TitleMain::getDayFunc
// ============================================================================
// A new day of the month resets the host's per-day video counter.
void TitleMain::getDayFunc() {
    auto* store = ox::Settings::getInstance();
    const int day = ox::Clock::localDayOfMonth();
    // Any difference counts, forwards or backwards. With 14 stored, a call on the 14th returns
    // here; on the 15th it stores 15 and sets the counter to 0, and further calls that day leave
    // the counter alone.
    if (day == store->getIntegerForKey(savekeys::DIFFER_DAY)) return;
    store->setIntegerForKey(savekeys::DIFFER_DAY, day);
    store->setIntegerForKey(savekeys::SHOW_VIDEO_VIEW, 0);
}

// ============================================================================
// The links: TitleMain::reviewGame, TitleMain::menuLinkUrl
// ============================================================================
void TitleMain::reviewGame() {
    // Opens the store page directly, without the changeReview call that the review window makes
    // first.
    if (game_.phase() != STATE_OPTION) return;
    openLink(settings::STORE_PAGE_URL);
}

void TitleMain::menuLinkUrl() {
    // buildSoundWindow puts this link into both windows, so both phases are accepted.
    if (game_.phase() != STATE_PAUSE && game_.phase() != STATE_OPTION) return;
    openLink(settings::MORE_GAMES_URL);
}
