// SoundWindow: the part the pause and options windows share.
#include "game/screens/SoundWindow.h"

#include "game/TitleMain.h"
#include "game/screens/ScreenKit.h"

// Must run once before show, hide or showSound, which use the nodes made here without a null test.
// The options window passes entry 15 and the pause window entry 6, and each then adds its own
// lower buttons.
void SoundWindow::build(int titleEntry) {
    TitleMain& layer = layer_;
    ox::Node* window = screens::makeWindow(layer, 8);
    nodes_.window = window;
    window->addChild(screens::buttonMenu(
                         "menu_UI/company_logo_bar_b2.png", "menu_UI/company_logo_bar_b2_t.png",
                         [&layer] { layer.review_.menuLinkUrl(); }, ox::Vec2(layer.Xm(), layer.Y(0) - 15.5f)),
                     1);
    screens::addSprite(window, "menu_UI/menu_namebar.png", ox::Vec2(layer.Xm(), layer.Y(7)), 1);
    screens::addLabel(window,
                      ox::Label::createWithSystemFont(layer.text(titleEntry), screens::SYSTEM_FONT, 48),
                      ox::Color3B::WHITE, ox::Vec2(0.f, 0.5f), ox::Vec2(layer.X(2), layer.Y(7)), 2);
    window->addChild(screens::buttonMenu(
                         "menu_UI/bt_ads.png", "menu_UI/bt_ads_t.png",
                         [&layer] { layer.review_.showvideo(); }, ox::Vec2(layer.X(6), layer.Y(5))),
                     0);
    // Both sound menus share this spot, since showSound leaves just one of them visible. Each
    // calls the same soundChange.
    const ox::Vec2 soundAt(layer.X(3), layer.Y(5));
    nodes_.soundOnMenu = screens::buttonMenu(
        "menu_UI/bt_sound_on.png", "menu_UI/bt_sound_on_t.png", [&layer] { layer.soundChange(); }, soundAt);
    window->addChild(nodes_.soundOnMenu, 1);
    nodes_.soundOffMenu = screens::buttonMenu(
        "menu_UI/bt_sound_off.png", "menu_UI/bt_sound_off_t.png", [&layer] { layer.soundChange(); }, soundAt);
    window->addChild(nodes_.soundOffMenu, 1);
    // Comes last because it needs both menus, and gives the window the switch's present state
    // before it is first shown.
    showSound(layer.flags().soundOff);
}

void SoundWindow::showSound(bool soundOff) {
    nodes_.soundOnMenu->setVisible(!soundOff);
    nodes_.soundOffMenu->setVisible(soundOff);
}

// The lower limit lies 93 below Y(0) so that the link bar, centred at Y(0) - 15.5, counts as
// inside and a touch on it does not close the window.
bool SoundWindow::outsideWindowArea(ox::Vec2 p) const {
    return p.x < layer_.X(1) || p.x > layer_.X(8) || p.y < layer_.Y(0) - 93.f || p.y > layer_.Y(8);
}
