// PauseScreen: the pause window, pausing, resuming and going home.
#include "game/screens/PauseScreen.h"

#include "game/TitleMain.h"
#include "game/screens/ScreenKit.h"

void PauseScreen::PauseInit() {
    build(6);
    nodes_.window->addChild(screens::buttonMenu(
                                "menu_UI/bt_home.png", "menu_UI/bt_home_t.png",
                                [this] { menuGoTitlePause(); }, ox::Vec2(layer_.X(3), layer_.Y(2))),
                            1);
    nodes_.window->addChild(screens::buttonMenu(
                                "menu_UI/bt_re.png", "menu_UI/bt_re_t.png", [this] { menuResume(); },
                                ox::Vec2(layer_.X(6), layer_.Y(2))),
                            1);
}

// ============================================================================
// PauseScreen::pausableState, PauseScreen::gamePause, PauseScreen::menuResume
// ============================================================================
bool PauseScreen::pausableState(puzzle::Phase state) {
    // The tutorial pauses too; a board with no move left waits on its items instead.
    return puzzle::isBoardPlay(state) || state == STATE_TUTORIAL;
}

void PauseScreen::gamePause() {
    if (!pausableState(layer_.model().phase())) return;
    // A piece held by another finger goes back to its slot (an armed item is disarmed),
    // so the pause keeps the state before the touch
    layer_.cancelHeldTouch();
    open();
}

void PauseScreen::open() {
    puzzle::Game& game = layer_.model();
    game.setSavedPhase(game.phase());
    game.setPhase(STATE_PAUSE);
    show();
}

void PauseScreen::menuResume() {
    puzzle::Game& game = layer_.model();
    if (game.phase() != STATE_PAUSE) return;
    game.setPhase(game.savedPhase());
    hide();
}

void PauseScreen::touchEnded(ox::Vec2 point) {
    if (!outsideWindowArea(point)) return;
    hide();
    layer_.model().setPhase(layer_.model().savedPhase());
}

// ============================================================================
// PauseScreen::menuGoTitlePause
// ============================================================================
void PauseScreen::menuGoTitlePause() {
    TitleMain& layer = layer_;
    puzzle::Game& game = layer.model();
    if (game.phase() != STATE_PAUSE) return;
    layer.tutorial_.leave();
    layer.retryCount += 1;
    if (layer.retryCount == 3) layer.retryCount = 0;

    for (C_Item* item : layer.items) {
        item->stopAllActions();
        item->setScale(1.0f);
    }
    hide();
    layer.nodes_.titleGuide->setVisible(true);

    game.setPhase(STATE_TO_TITLE);
    layer.SaveInfo();
    game.setPickupPending(false);

    // In the tutorial the score bar never left its title position, so it does not return.
    layer.returnToTitle(game.savedPhase() != STATE_TUTORIAL);
}
