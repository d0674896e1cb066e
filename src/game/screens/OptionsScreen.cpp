// OptionsScreen: the options window, opened from the title.
#include "game/screens/OptionsScreen.h"

#include "game/TitleMain.h"
#include "game/screens/ScreenKit.h"

// build must run first: it creates nodes_.window, to which both buttons are then added. Back goes
// through menuGoTitle, the other button through reviewGame, and each of the two acts only in
// STATE_OPTION.
void OptionsScreen::optionInit() {
    TitleMain& layer = layer_;
    build(15);
    nodes_.window->addChild(screens::buttonMenu(
                                "menu_UI/bt_back.png", "menu_UI/bt_back_t.png", [this] { menuGoTitle(); },
                                ox::Vec2(layer.X(3), layer.Y(2))),
                            1);
    nodes_.window->addChild(screens::buttonMenu(
                                "menu_UI/bt_staff.png", "menu_UI/bt_staff_t.png",
                                [&layer] { layer.review_.reviewGame(); }, ox::Vec2(layer.X(6), layer.Y(2))),
                            1);
}

void OptionsScreen::open() {
    layer_.model().setPhase(STATE_OPTION);
    show();
}

// Hides the window only when STATE_OPTION is current, so a click arriving in another phase changes
// nothing. touchEnded tests the point alone, not the phase.
void OptionsScreen::menuGoTitle() {
    if (layer_.model().phase() != STATE_OPTION) return;
    layer_.model().setPhase(STATE_TITLE);
    hide();
}

void OptionsScreen::touchEnded(ox::Vec2 point) {
    if (!outsideWindowArea(point)) return;
    hide();
    layer_.model().setPhase(STATE_TITLE);
}
