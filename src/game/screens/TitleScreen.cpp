// TitleScreen: the title's logo, community button and bottom menu row.
#include "game/screens/TitleScreen.h"

#include "game/TitleMain.h"
#include "game/screens/CommunityPanel.h"
#include "game/screens/ScreenKit.h"
#include "platform/GooglePlayManager.h"

// Builds the title's logo, community button and five-button bottom row on the layer, slides them
// in and out, and answers their taps. InputUiWindow has to run first, because it creates the nodes
// and sets menuRowY_, which the slides use without a null check. The handlers here compare the
// model's phase before acting, so a tap in another phase does nothing; the tutorial button goes
// straight to the tutorial object, which makes its own check.
std::array<ox::Menu*, 5> TitleScreen::bottomRow() const {
    return {nodes_.rankingMenu, nodes_.achievementsMenu, nodes_.storeMenu, nodes_.optionMenu,
            nodes_.tutorialMenu};
}

// ============================================================================
// TitleScreen::InputUiWindow
// ============================================================================
void TitleScreen::InputUiWindow() {
    const ox::Size visible = layer_.layout().visibleSize;
    const float w = visible.width;
    const float h = visible.height;
    // Positions are shares of the visible size, but the 31 added to them below is fixed. With w =
    // 400 the first button sits at x = 63.8 + 31 = 94.8 and, at a step of 60.0, the fifth at
    // 334.6.
    const float menuRowX = 0.159456f * w;
    const float menuStep = 0.187378f * w * 0.8f;
    menuRowY_ = 0.061848f * h;

    nodes_.titleLogo = ox::Sprite::create("title/logo.png");
    nodes_.titleLogo->setPosition(0.45f * w, 0.85f * h);
    layer_.addChild(nodes_.titleLogo, 2, 1001);

    layer_.community_.start();

    nodes_.cafeButton = ox::MenuItemImage::create("icon1.png", "icon1.png", &CommunityPanel::menuCallback);
    nodes_.cafeButton->setTag(0);
    nodes_.cafeMenu = ox::Menu::create(nodes_.cafeButton);
    nodes_.cafeMenu->setPosition(0.75f * w, 0.85f * h);
    layer_.addChild(nodes_.cafeMenu, 2, 1001);
    nodes_.cafeMenu->setVisible(true);

    // A lambda cannot capture the member layer_ by name. This local reference lets the tutorial
    // handler bind to the TitleMain object itself, which stays valid after this method returns.
    TitleMain& layer = layer_;
    struct MenuButton {
        const char* normal;
        const char* pressed;
        std::function<void()> handler;
        ox::MenuItemImage** button;
        ox::Menu** menu;
    };
    // The last two fields are addresses inside nodes_, so the loop below fills the members that
    // bottomRow later reads. The order of the entries sets the order on screen.
    const MenuButton row[5] = {
        {"title/menubutton/02_ra.png", "title/menubutton/02_ra_t.png", [this] { menuRanking(); },
         &nodes_.rankingButton, &nodes_.rankingMenu},
        {"title/menubutton/03_ac.png", "title/menubutton/03_ac_t.png", [this] { menuAchievements(); },
         &nodes_.achievementsButton, &nodes_.achievementsMenu},
        {"title/menubutton/04_st.png", "title/menubutton/04_st_t.png", [this] { menuStore(); },
         &nodes_.storeButton, &nodes_.storeMenu},
        {"title/menubutton/05_op.png", "title/menubutton/05_op_t.png", [this] { menuOption(); },
         &nodes_.optionButton, &nodes_.optionMenu},
        {"title/menubutton/06_tu.png", "title/menubutton/06_tu_t.png",
         [&layer] { layer.tutorial_.menuTuto(); }, &nodes_.tutorialButton, &nodes_.tutorialMenu},
    };
    for (int k = 0; k < 5; ++k) {
        const ox::Vec2 position(menuRowX + k * menuStep + 31.f, menuRowY_ + 31.f);
        *row[k].menu =
            screens::buttonMenu(row[k].normal, row[k].pressed, row[k].handler, position, row[k].button);
        layer_.addChild(*row[k].menu, 2, 1000);
    }
}

// ============================================================================
// TitleScreen::inActionUI, TitleScreen::outActionUI, TitleScreen::titleOutActionUI
// ============================================================================
void TitleScreen::inActionUI() {
    const ox::Size visible = layer_.layout().visibleSize;
    // The target repeats the logo's starting place in InputUiWindow; change both together. The
    // community button does not come back here but through showCommunityButton.
    nodes_.titleLogo->runAction(
        ox::MoveTo::create(0.2f, ox::Vec2(0.45f * visible.width, 0.85f * visible.height)));
    for (ox::Menu* menu : bottomRow()) {
        menu->runAction(ox::MoveTo::create(0.2f, ox::Vec2(menu->getPositionX(), menuRowY_ + 31.f)));
    }
}

void TitleScreen::outActionUI() {
    for (ox::Menu* menu : bottomRow()) {
        // Keeping each menu's x lets inActionUI bring it straight back up.
        menu->runAction(ox::MoveTo::create(0.2f, ox::Vec2(menu->getPositionX(), -31.f)));
    }
}

void TitleScreen::titleOutActionUI() {
    ox::Sprite* logo = nodes_.titleLogo;
    // With a centred anchor the logo's lower edge ends level with the screen's top: height 800 and
    // a logo 200 high give 900.
    const float above = layer_.layout().visibleSize.height + logo->getContentSize().height / 2.f;
    logo->runAction(ox::MoveTo::create(0.2f, ox::Vec2(logo->getPositionX(), above)));
    nodes_.cafeMenu->setVisible(false);
}

// ============================================================================
// Title menu handlers
// ============================================================================
void TitleScreen::menuRanking() {
    const puzzle::Phase phase = layer_.model().phase();
    if (phase != STATE_TITLE && phase != STATE_GAME_OVER) return;
    if (GooglePlayManager::isAuth()) {
        GooglePlayManager::ShowLeaderboards([](const gpg::UIStatus&) {});
    } else {
        // Signing in does not go on to the leaderboard; the player has to tap again.
        GooglePlayManager::BeginUserInitiatedSignIn();
    }
}

void TitleScreen::menuAchievements() {
    if (layer_.model().phase() != STATE_TITLE) return;
    if (GooglePlayManager::isAuth()) {
        GooglePlayManager::ShowAchievements([](const gpg::UIStatus&) {});
    } else {
        GooglePlayManager::BeginUserInitiatedSignIn();
    }
}

void TitleScreen::menuStore() {
    const puzzle::Phase phase = layer_.model().phase();
    if (phase != STATE_TITLE && phase != STATE_GAME_OVER) return;
    layer_.store_.open(STATE_TITLE);
}

void TitleScreen::menuOption() {
    if (layer_.model().phase() != STATE_TITLE) return;
    layer_.options_.open();
}
