// TitleMain: the pause window and the options window, with the sound switch.
#include "audio/SoundPlay.h"
#include "data/SaveKeys.h"
#include "game/TitleMain.h"

namespace {

// What both windows share, in drawing order: link button, title bar and text, video
// button and the two sound menus (only the one matching the switch visible).
ox::Node* buildSoundWindow(TitleMain& layer, int titleEntry, ox::Menu*& soundOn, ox::Menu*& soundOff) {
    ox::Node* window = layer.makeWindow(8);
    window->addChild(layer.buttonMenu("menu_UI/company_logo_bar_b2.png", "menu_UI/company_logo_bar_b2_t.png",
                                      &TitleMain::menuLinkUrl, ox::Vec2(layer.Xm(), layer.Y(0) - 15.5f)),
                     1);
    TitleMain::addSprite(window, "menu_UI/menu_namebar.png", ox::Vec2(layer.Xm(), layer.Y(7)), 1);
    TitleMain::addLabel(window,
                        ox::Label::createWithSystemFont(layer.text(titleEntry), TitleMain::SYSTEM_FONT, 48),
                        ox::Color3B::WHITE, ox::Vec2(0.f, 0.5f), ox::Vec2(layer.X(2), layer.Y(7)), 2);
    window->addChild(layer.buttonMenu("menu_UI/bt_ads.png", "menu_UI/bt_ads_t.png", &TitleMain::showvideo,
                                      ox::Vec2(layer.X(6), layer.Y(5))),
                     0);
    const ox::Vec2 soundAt(layer.X(3), layer.Y(5));
    soundOn = layer.buttonMenu("menu_UI/bt_sound_on.png", "menu_UI/bt_sound_on_t.png",
                               &TitleMain::soundChange, soundAt);
    window->addChild(soundOn, 1);
    soundOff = layer.buttonMenu("menu_UI/bt_sound_off.png", "menu_UI/bt_sound_off_t.png",
                                &TitleMain::soundChange, soundAt);
    window->addChild(soundOff, 1);
    soundOn->setVisible(!layer.flags().soundOff);
    soundOff->setVisible(layer.flags().soundOff);
    return window;
}

}  // namespace

// ============================================================================
// TitleMain::PauseInit, TitleMain::optionInit
// ============================================================================
void TitleMain::PauseInit() {
    pauseWindow = buildSoundWindow(*this, 6, pauseSoundOnMenu, pauseSoundOffMenu);
    pauseWindow->addChild(buttonMenu("menu_UI/bt_home.png", "menu_UI/bt_home_t.png",
                                     &TitleMain::menuGoTitlePause, ox::Vec2(X(3), Y(2))),
                          1);
    pauseWindow->addChild(
        buttonMenu("menu_UI/bt_re.png", "menu_UI/bt_re_t.png", &TitleMain::menuResume, ox::Vec2(X(6), Y(2))),
        1);
}

void TitleMain::optionInit() {
    optionWindow = buildSoundWindow(*this, 15, optionSoundOnMenu, optionSoundOffMenu);
    optionWindow->addChild(buttonMenu("menu_UI/bt_back.png", "menu_UI/bt_back_t.png", &TitleMain::menuGoTitle,
                                      ox::Vec2(X(3), Y(2))),
                           1);
    optionWindow->addChild(buttonMenu("menu_UI/bt_staff.png", "menu_UI/bt_staff_t.png",
                                      &TitleMain::reviewGame, ox::Vec2(X(6), Y(2))),
                           1);
}

// ============================================================================
// TitleMain::pausableState, TitleMain::gamePause, TitleMain::menuResume
// ============================================================================
bool TitleMain::pausableState(puzzle::Phase state) const {
    switch (state) {
        case STATE_PLAY:
        case STATE_DRAG:
        case STATE_DEAL:
        case STATE_CHECK:
        case STATE_ITEM:
        case STATE_SETTLE:
        case STATE_ITEM_SETTLE:
        case STATE_TUTORIAL:
            return true;
        default:
            return false;
    }
}

void TitleMain::gamePause() {
    if (!pausableState(game_.phase())) return;
    // A piece held by another finger goes back to its slot (an armed item is disarmed),
    // so the pause keeps the state before the touch
    cancelHeldTouch();
    game_.setSavedPhase(game_.phase());
    game_.setPhase(STATE_PAUSE);
    pauseWindow->setVisible(true);
}

void TitleMain::menuResume() {
    if (game_.phase() != STATE_PAUSE) return;
    game_.setPhase(game_.savedPhase());
    pauseWindow->setVisible(false);
}

// ============================================================================
// TitleMain::menuGoTitle
// ============================================================================
void TitleMain::menuGoTitle() {
    if (game_.phase() != STATE_OPTION) return;
    game_.setPhase(STATE_TITLE);
    optionWindow->setVisible(false);
}

// ============================================================================
// TitleMain::soundChange
// ============================================================================
void TitleMain::soundChange() {
    if (game_.phase() != STATE_PAUSE && game_.phase() != STATE_OPTION) return;
    // The click is heard only when the sound is being switched on.
    if (soundOff) {
        SoundPlay::getInstance()->playInstantEffect("do.mp3", false, 0.5f);
        soundOff = false;
        pauseSoundOnMenu->setVisible(true);
    } else {
        soundOff = true;
        pauseSoundOnMenu->setVisible(false);
    }
    optionSoundOnMenu->setVisible(!soundOff);
    pauseSoundOffMenu->setVisible(soundOff);
    optionSoundOffMenu->setVisible(soundOff);
    ox::Settings::getInstance()->setBoolForKey(savekeys::SOUND, soundOff);
}

// ============================================================================
// TitleMain::menuGoTitlePause
// ============================================================================
void TitleMain::menuGoTitlePause() {
    if (game_.phase() != STATE_PAUSE) return;
    tutorialGuideOn = false;
    retryCount += 1;
    tutorialStep = -1;

    // The tutorial pointer goes home, still and hidden.
    placeTutorialGuide(0);
    tutorialGuide->stopAllActions();
    tutorialGuide->setVisible(false);
    tutorialGuide->setScale(1.0f);

    // In memory only: a tutorial left here is not offered again in this run.
    game_.setTutorialDone(true);
    if (retryCount == 3) retryCount = 0;

    for (C_Item* item : items) {
        item->stopAllActions();
        item->setScale(1.0f);
    }
    pauseWindow->setVisible(false);
    titleGuide->setVisible(true);

    game_.setPhase(STATE_TO_TITLE);
    SaveInfo();
    game_.setPickupPending(false);

    tutorialBlink->setTexture("tutorial_blink/tutorial_b01.png");
    tutorialBlink->setVisible(false);
    ox::Director::getInstance()->setClearColor(ox::Color4F(1.f, 1.f, 1.f, 1.f));

    // In the tutorial the score bar never left its title position, so it does not return.
    returnToTitle(game_.savedPhase() != STATE_TUTORIAL);
}
