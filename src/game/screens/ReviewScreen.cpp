// ReviewScreen: the review window, the jewel rewards, the daily check and the links.
#include "game/screens/ReviewScreen.h"

#include <string>

#include "blocks_settings.h"
#include "data/SaveKeys.h"
#include "game/TitleMain.h"
#include "platform/AdmobHelper.h"
#include "platform/Ads.h"

namespace {

// Without an application instance the link is dropped silently. Callers test the phase before they
// come here.
void openLink(const char* url) {
    if (ox::Application* app = ox::Application::getInstance()) app->openURL(url);
}

}  // namespace

using screens::addLabel;
using screens::addSprite;

// ============================================================================
// ReviewScreen::reviewInit
// ============================================================================
void ReviewScreen::reviewInit() {
    const TitleMain& layer = layer_;
    // The parts below are added to this node, so showing or hiding it moves them all together. Its
    // z of 5 is under the game-over window's 8, which is why standInForGameOver hides that window
    // first.
    nodes_.window = screens::makeWindow(layer_, 5);
    const ox::Vec2 centred(0.5f, 0.5f);

    nodes_.titleBar =
        addSprite(nodes_.window, "review/menu_namebar.png", ox::Vec2(layer.Xm(), layer.Y(7)), 1);
    // The label is a child of the bar, so its position is measured inside the bar: half the width
    // and half the height, with a centred anchor, put the text in the middle whatever the
    // picture's size.
    const ox::Size bar = nodes_.titleBar->getContentSize();
    addLabel(nodes_.titleBar, ox::Label::createWithSystemFont(layer.text(13), screens::SYSTEM_FONT, 42),
             ox::Color3B::WHITE, centred, ox::Vec2(bar.width / 2.f, bar.height / 2.f), 2);
    addSprite(nodes_.window, "review/text_bar.png", ox::Vec2(layer.Xm(), layer.Y(5)), 1);

    nodes_.closeButton =
        addSprite(nodes_.window, "review/bt_review_01.png", ox::Vec2(layer.X(3), layer.Y(3)), 1);
    const ox::Size close = nodes_.closeButton->getContentSize();
    addLabel(nodes_.closeButton, ox::Label::createWithSystemFont(layer.text(15), screens::SYSTEM_FONT, 30),
             TitleMain::TEXT_COLOUR, centred, ox::Vec2(close.width / 2.f, close.height / 2.f), 2);
    nodes_.reviewButton =
        addSprite(nodes_.window, "review/bt_review_02.png", ox::Vec2(layer.X(6), layer.Y(3)), 1);
}

// The counter starts at 5, so five calls bring it to 10 and answer false; the sixth makes 11,
// passes the limit and resets it to 0. From 0 it takes eleven calls to reach 11 again. Once
// reviewed_ is set, the counter no longer moves.
bool ReviewScreen::standInForGameOver() {
    if (reviewed_) return false;
    reviewCounter_ += 1;
    if (reviewCounter_ <= 10) return false;
    reviewCounter_ = 0;
    layer_.gameOver_.hide();
    show();
    layer_.model().setPhase(STATE_REVIEW);
    return true;
}

// The reverse of the swap in standInForGameOver: window and phase change together, so touches and
// the visible window stay in step. Both the close button and a finished rating end here.
void ReviewScreen::close() {
    nodes_.window->setVisible(false);
    layer_.gameOver_.show();
    layer_.model().setPhase(STATE_GAME_OVER);
}

// ============================================================================
// ReviewScreen::_reviewEventCheck, ReviewScreen::_reviewEventCheckEnded
// ============================================================================
void ReviewScreen::_reviewEventCheck(ox::Vec2 point) {
    // Only the press is recorded here, with its look; nothing is carried out until
    // _reviewEventCheckEnded compares the release with it.
    for (ox::Sprite* button : {nodes_.reviewButton, nodes_.closeButton}) {
        if (button->getBoundingBox().containsPoint(point)) buttons_.press(button);
    }
}

void ReviewScreen::_reviewEventCheckEnded(ox::Vec2 point) {
    // Taken before any test, so the button regains its rest look and the press is forgotten even
    // when the finger lifts elsewhere. The local copy is what the tests below compare with.
    const ox::Node* pressed = buttons_.release();

    // Only a release on the pressed button acts; the close button is examined first.
    if (nodes_.closeButton->getBoundingBox().containsPoint(point)) {
        if (pressed == nodes_.closeButton) {
            // Counting starts afresh, and reviewed_ stays false, so the request comes back at the
            // eleventh game over from here.
            reviewCounter_ = 0;
            close();
        }
    } else if (nodes_.reviewButton->getBoundingBox().containsPoint(point)) {
        if (pressed == nodes_.reviewButton) {
            // The host reports the finished rating through reviewJewel.
            AdmobHelper::changeReview();
            // Opening the page does not set reviewed_ or close the window. Both wait for
            // actionVJewel, so a player who comes back without a reported rating still finds the
            // request open.
            AdmobHelper::openURL(settings::STORE_PAGE_URL);
        }
    }
}

// ============================================================================
// ReviewScreen::showvideo
// ============================================================================
void ReviewScreen::showvideo() {
    // The video button exists only in the pause and options windows, so a click that arrives in
    // another phase is ignored.
    const puzzle::Phase phase = layer_.model().phase();
    if (phase != STATE_PAUSE && phase != STATE_OPTION) return;
    VLUnityAds* ads = VLUnityAds::getInstance();
    // With no video ready the click ends here: no handler is set and no reward is given.
    if (!ads->checkUnityAds("rewardedVideo")) return;
    // The reward comes whatever the completed flag says. The layer is looked up when the
    // answer arrives, since the ad layer keeps the handler until another replaces it.
    ads->setVideoCallback([](const std::string&, bool) {
        // The captureless handler holds no pointer to this screen, so it can outlive the layer. If
        // no game layer is running when the answer arrives, the reward is dropped.
        if (TitleMain* layer = runningLayer()) layer->plusJewelEvent();
    });
    // Shown only after the handler is set, so this video's answer cannot reach an earlier handler.
    ads->showUnityAds("rewardedVideo");
}

// ============================================================================
// ReviewScreen::actionVJewel, ReviewScreen::flyRewardJewel
// ============================================================================
void ReviewScreen::actionVJewel() {
    // The phase at arrival picks the path. Pause sends the jewel flying from (0, 0), the review
    // window from its button; in any other phase the reward is credited at once, without a flight.
    switch (layer_.model().phase()) {
        case STATE_PAUSE:
            flyRewardJewel(ox::Vec2(0.f, 0.f));
            break;
        case STATE_REVIEW:
            flyRewardJewel(nodes_.reviewButton->getPosition());
            // The member stops further requests in this run, and the setting written next keeps
            // the answer in storage. Both are set before close returns to the game-over window.
            reviewed_ = true;
            ox::Settings::getInstance()->setBoolForKey(savekeys::REVIEW, true);
            close();
            break;
        default:
            layer_.plusJewelEvent();
            break;
    }
}

// plusJewelEvent is handed over as the flight's final step. The default case of actionVJewel calls
// the same method directly, so both paths credit the reward in one way.
void ReviewScreen::flyRewardJewel(ox::Vec2 from) {
    layer_.flyJewel(from, 10, 0.8f, &TitleMain::plusJewelEvent);
}

// ============================================================================
// Host entry points: ReviewScreen::videoPlusJewel, ReviewScreen::reviewJewel
// ============================================================================
TitleMain* ReviewScreen::runningLayer() {
    ox::Scene* scene = ox::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return nullptr;
    // The cast also gives null when the scene has no child with tag 0 or when that child is
    // another kind of node, so callers need a single null test. The game layer must keep tag 0 to
    // be found.
    return dynamic_cast<TitleMain*>(scene->getChildByTag(0));
}

// Static because the host has no screen object to call. It shares actionVJewel with reviewJewel,
// so the phase, not the entry point, decides what happens.
void ReviewScreen::videoPlusJewel() {
    if (TitleMain* layer = runningLayer()) layer->review_.actionVJewel();
}

void ReviewScreen::reviewJewel() {
    if (TitleMain* layer = runningLayer()) layer->review_.actionVJewel();
}

// ============================================================================
// ReviewScreen::getDayFunc
// ============================================================================
void ReviewScreen::getDayFunc() {
    auto* store = ox::Settings::getInstance();
    const int day = ox::Clock::localDayOfMonth();
    // A second call on the same day stops here and leaves the counter alone. With 14 stored and 15
    // today, the new day is stored and the counter goes back to 0.
    if (day == store->getIntegerForKey(savekeys::DIFFER_DAY)) return;
    store->setIntegerForKey(savekeys::DIFFER_DAY, day);
    store->setIntegerForKey(savekeys::SHOW_VIDEO_VIEW, 0);
}

// ============================================================================
// The links: ReviewScreen::reviewGame, ReviewScreen::menuLinkUrl
// ============================================================================
void ReviewScreen::reviewGame() {
    // The link belongs to the options window, so this test is narrower than the one in
    // menuLinkUrl, which serves the pause window too.
    if (layer_.model().phase() != STATE_OPTION) return;
    openLink(settings::STORE_PAGE_URL);
}

void ReviewScreen::menuLinkUrl() {
    const puzzle::Phase phase = layer_.model().phase();
    if (phase != STATE_PAUSE && phase != STATE_OPTION) return;
    openLink(settings::MORE_GAMES_URL);
}
