// TitleMain: the title screen - logo, community button, the bottom menu row, starting a game
// from the title and the return to it.
#include <array>
#include <vector>

#include "blocks_settings.h"
#include "game/TitleMain.h"
#include "platform/CafeSdk.h"
#include "platform/GooglePlayManager.h"

// Builds the title screen, moves it out when a game starts and brings it back afterwards, and
// supplies the button, window, sprite and label builders that the other screens use. startAction
// prepares the items and the score and then lets slideToPlay swap the title for the play
// interface. returnToTitle does the reverse and also has the board cleared and the title pattern
// grown anew. The transitions are chained actions, so those methods return before the screen has
// changed. The menu handlers check the game's phase first and ignore taps that come in the wrong
// one.
std::array<ox::Menu*, 5> TitleMain::bottomRow() const {
    return {rankingMenu, achievementsMenu, storeMenu, optionMenu, tutorialMenu};
}

// [SECTION] Builders shared by the screens

ox::Menu* TitleMain::buttonMenu(const std::string& normal, const std::string& pressed,
                                void (TitleMain::*handler)(), ox::Vec2 position, ox::MenuItemImage** button) {
    // The member pointer is bound to this layer here, so a table of buttons can name its handlers
    // without writing a lambda for each. The sender is dropped; a handler that needs it, such as
    // menuCallback, has to be connected directly.
    ox::MenuItemImage* item =
        ox::MenuItemImage::create(normal, pressed, [this, handler](ox::Ref*) { (this->*handler)(); });
    ox::Menu* menu = ox::Menu::create(item);
    menu->setPosition(position);
    // Only callers that want to reach the item itself later pass an address; the windows leave it
    // null. The menu is returned without a parent, so the caller must add it and choose its z.
    if (button != nullptr) *button = item;
    return menu;
}

ox::Node* TitleMain::makeWindow(int z) {
    ox::Node* window = ox::Node::create();
    // The veil covers the whole screen, the frame and what lies beside it.
    const ox::Rect screen = screenInLayer();
    // White at alpha 150 of 255, about 59 percent, so the screen behind stays faintly visible.
    ox::LayerColor* veil =
        ox::LayerColor::create(ox::Color4B(255, 255, 255, 150), screen.size.width, screen.size.height);
    veil->setPosition(screen.origin);
    window->addChild(veil, 0);
    // Windows are built in advance and start hidden; opening one is only a matter of
    // setVisible(true) and a change of phase.
    window->setVisible(false);
    addChild(window, z);
    return window;
}

ox::Sprite* TitleMain::addSprite(ox::Node* parent, const std::string& path, ox::Vec2 position, int z) {
    ox::Sprite* sprite = ox::Sprite::create(path);
    sprite->setPosition(position);
    parent->addChild(sprite, z);
    return sprite;
}

ox::Label* TitleMain::addLabel(ox::Node* parent, ox::Label* label, ox::Color3B colour, ox::Vec2 anchor,
                               ox::Vec2 position, int z) {
    // The text is made fully opaque, since the colour passed in has no alpha of its own.
    label->setTextColor(ox::Color4B(colour.r, colour.g, colour.b, 255));
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    parent->addChild(label, z);
    return label;
}

// [SECTION] Title screen

// ============================================================================
// TitleMain::InputUiWindow
// ============================================================================
void TitleMain::InputUiWindow() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    titleLogo = ox::Sprite::create("title/logo.png");
    // inActionUI moves the logo back to these same fractions of the screen, so the two places must
    // be changed together.
    titleLogo->setPosition(0.45f * w, 0.85f * h);
    addChild(titleLogo, 2, 1001);

    cafe::CafeSdk::initGlobal(settings::CAFE_CLIENT_ID, settings::CAFE_COMMUNITY_ID);
    // The SDK receives a plain pointer to this layer and calls its listener methods later, so the
    // layer has to outlive the SDK's use of it.
    cafe::CafeSdk::setCafeListener(this);

    // Connected by hand rather than through buttonMenu because menuCallback needs the sender: it
    // opens the community only for tag 0, which is set just below.
    cafeButton = ox::MenuItemImage::create("icon1.png", "icon1.png",
                                           [this](ox::Ref* sender) { menuCallback(sender); });
    cafeButton->setTag(0);
    cafeMenu = ox::Menu::create(cafeButton);
    cafeMenu->setPosition(0.75f * w, 0.85f * h);
    addChild(cafeMenu, 2, 1001);
    cafeMenu->setVisible(true);

    struct MenuButton {
        const char* normal;
        const char* pressed;
        void (TitleMain::*handler)();
        ox::MenuItemImage** button;
        ox::Menu** menu;
    };
    // The last two columns are addresses of members, so the loop can fill the button and menu
    // fields that bottomRow and other code read afterwards.
    const MenuButton row[5] = {
        {"title/menubutton/02_ra.png", "title/menubutton/02_ra_t.png", &TitleMain::menuRanking,
         &rankingButton, &rankingMenu},
        {"title/menubutton/03_ac.png", "title/menubutton/03_ac_t.png", &TitleMain::menuAchievements,
         &achievementsButton, &achievementsMenu},
        {"title/menubutton/04_st.png", "title/menubutton/04_st_t.png", &TitleMain::menuStore, &storeButton,
         &storeMenu},
        {"title/menubutton/05_op.png", "title/menubutton/05_op_t.png", &TitleMain::menuOption, &optionButton,
         &optionMenu},
        {"title/menubutton/06_tu.png", "title/menubutton/06_tu_t.png", &TitleMain::menuTuto, &tutorialButton,
         &tutorialMenu},
    };
    for (int k = 0; k < 5; ++k) {
        // The buttons stand menuStep apart: k = 0 is at menuRowX + 31 and k = 2 at menuRowX + 2 *
        // menuStep + 31. inActionUI uses the same menuRowY + 31 as its target height.
        const ox::Vec2 position(menuRowX + k * menuStep + 31.f, menuRowY + 31.f);
        *row[k].menu = buttonMenu(row[k].normal, row[k].pressed, row[k].handler, position, row[k].button);
        addChild(*row[k].menu, 2, 1000);
    }
}

// ============================================================================
// TitleMain::inActionUI, TitleMain::outActionUI, TitleMain::titleOutActionUI
// ============================================================================
void TitleMain::inActionUI() {
    titleLogo->runAction(
        ox::MoveTo::create(0.2f, ox::Vec2(0.45f * visibleSize.width, 0.85f * visibleSize.height)));
    // Only the height changes; each menu keeps its own x, so the row's spacing survives any number
    // of trips out and back.
    for (ox::Menu* menu : bottomRow()) {
        menu->runAction(ox::MoveTo::create(0.2f, ox::Vec2(menu->getPositionX(), menuRowY + 31.f)));
    }
}

void TitleMain::outActionUI() {
    for (ox::Menu* menu : bottomRow()) {
        // Ends 31 below the lower screen edge, the mirror of the 31 added to the row's resting
        // height.
        menu->runAction(ox::MoveTo::create(0.2f, ox::Vec2(menu->getPositionX(), -31.f)));
    }
}

void TitleMain::titleOutActionUI() {
    // Half the logo's height above the upper edge takes it just out of sight: on a 960 high screen
    // a 200 high logo is centred at 1060, with its lower edge at 960.
    const float above = visibleSize.height + titleLogo->getContentSize().height / 2.f;
    titleLogo->runAction(ox::MoveTo::create(0.2f, ox::Vec2(titleLogo->getPositionX(), above)));
    // Hidden at once instead of sliding, so it cannot be tapped during the transition.
    cafeMenu->setVisible(false);
}

// ============================================================================
// TitleMain::startAction
// ============================================================================
void TitleMain::startAction() {
    SaveInfo();

    // The items must exist before updateItem refreshes them and before slideToPlay moves their row
    // in.
    for (int i = 0; i < 3; ++i) CreateItem(i);
    updateItem();

    // The model has begun the game at 0
    UpdateScore();
    titleGuide->setVisible(false);
    slideToPlay();

    // Without a signed-in player the unlock is skipped and the game starts just the same.
    if (GooglePlayManager::isAuth()) GooglePlayManager::UnlockAchievement(settings::ACH_GAME_START);
}

// ============================================================================
// TitleMain::slideToPlay: the title leaves, then the item row and the score bar come in
// ============================================================================
void TitleMain::slideToPlay() {
    // The calls in a spawn finish at once; they only start moves of 0.2 seconds. The delay of the
    // same length is what keeps the item row and score bar back until the title has left, so a
    // change to the length of those moves has to be made here too.
    runAction(ox::Sequence::create({
        ox::Spawn::create({ox::CallFunc::create([this] { titleOutActionUI(); }),
                           ox::CallFunc::create([this] { outActionUI(); })}),
        ox::DelayTime::create(0.2f),
        ox::Spawn::create(
            {ox::CallFunc::create([this] { MoveItem(); }), ox::CallFunc::create([this] { SetScore(); })}),
    }));
}

// ============================================================================
// TitleMain::returnToTitle
// ============================================================================
// The board branch empties the board and rebuilds the title pattern; the interface branch
// takes the item row and (unless it never left) the score bar away and brings the title back.
void TitleMain::returnToTitle(bool scoreDisplayReturns) {
    ox::Action* board = ox::Sequence::create({
        ox::CallFunc::create([this] { removeAllBlock(); }),
        ox::DelayTime::create(0.2f),
        ox::CallFunc::create([this] { createTitleBlock(); }),
    });
    // The actions are gathered in a vector because the score bar's part is optional: leaving the
    // tutorial passes false, as the bar is still at its title position.
    std::vector<ox::Action*> leave = {ox::CallFunc::create([this] { MoveItemOut(); })};
    if (scoreDisplayReturns) leave.push_back(ox::CallFunc::create([this] { reverseScore(); }));
    ox::Action* ui = ox::Sequence::create({
        ox::Spawn::create(leave),
        ox::DelayTime::create(0.2f),
        ox::CallFunc::create([this] { inActionUI(); }),
    });
    // Both branches run side by side with the same 0.2 second wait, so the title pattern starts
    // growing just as the logo and the menu row slide in. The phase is not touched here; the
    // callers set STATE_TO_TITLE beforehand.
    runAction(ox::Spawn::create({board, ui}));
}

// ============================================================================
// TitleMain::createTitleBlock
// ============================================================================
void TitleMain::createTitleBlock() {
    // The title deal: the title piece in the middle slot only, the state unchanged.
    game_.setTitleDealDone(false);
    CreateNewBlock();
    // The slot's cells grow from nothing to 0.375, the reduced size of a waiting piece, while the
    // board cells below grow to full size.
    for (C_Block* cell : shapeCells(1)) {
        cell->setScale(0.f);
        cell->runAction(ox::ScaleTo::create(0.2f, 0.375f));
    }

    // Has to come before the loop: InitBlock replaces the stored cell pointers, and afterwards the
    // old cells could no longer be reached through the arrays to remove them.
    basicChildRemove();
    for (int a = 0; a < 10; ++a) {
        for (int b = 0; b < 10; ++b) {
            InitBlock(a, b);
            // Valid only after InitBlock has put the new cell into this place; the old pointer
            // there belongs to a removed node.
            boardCells[a][b]->setScale(0.f);
            boardCells[a][b]->runAction(ox::ScaleTo::create(0.2f, 1.0f));
        }
    }
}

// ============================================================================
// TitleMain::basicChildRemove
// ============================================================================
// Takes the 100 board cells off the layer before InitBlock makes them anew. InitBlock also
// makes new preview cells and backdrops, so the old ones go too; otherwise every return to
// the title would leave 200 dead nodes behind.
void TitleMain::basicChildRemove() {
    // The arrays keep their pointers after the removal, so nothing may read them until InitBlock
    // has refilled each place, as createTitleBlock does straight afterwards.
    for (auto& column : boardCells) {
        for (C_Block* cell : column) cell->removeFromParent();
    }
    for (auto& column : shadowCells) {
        for (C_Block* cell : column) cell->removeFromParent();
    }
    // The backdrops are the plain sprites tagged 222 (board cells, which share the tag, are gone).
    const std::vector<ox::Node*> children(getChildren().begin(), getChildren().end());
    // Walks a copy of the child list, because removeFromParent alters the layer's own list and
    // would upset a loop running over it.
    for (ox::Node* child : children) {
        // The tag spares the logo (1001) and the bottom menus (1000); the type test spares any
        // C_Block that carries 222 as well.
        if (child->getTag() == 222 && dynamic_cast<C_Block*>(child) == nullptr) child->removeFromParent();
    }
}

// ============================================================================
// Title menu handlers
// ============================================================================
void TitleMain::menuRanking() {
    // The game-over window has a ranking button with this same handler, so its phase is allowed
    // too.
    if (game_.phase() != STATE_TITLE && game_.phase() != STATE_GAME_OVER) return;
    if (GooglePlayManager::isAuth()) {
        GooglePlayManager::ShowLeaderboards([](const gpg::UIStatus&) {});
    } else {
        // Only starts the sign-in; the leaderboards are not opened afterwards from here, so the
        // player taps again once signed in.
        GooglePlayManager::BeginUserInitiatedSignIn();
    }
}

void TitleMain::menuAchievements() {
    // Narrower than menuRanking, as this button stands only in the title's row.
    if (game_.phase() != STATE_TITLE) return;
    if (GooglePlayManager::isAuth()) {
        GooglePlayManager::ShowAchievements([](const gpg::UIStatus&) {});
    } else {
        GooglePlayManager::BeginUserInitiatedSignIn();
    }
}

void TitleMain::menuStore() {
    if (game_.phase() != STATE_TITLE && game_.phase() != STATE_GAME_OVER) return;
    storeWindow->setVisible(true);
    game_.setSavedPhase(STATE_TITLE);
    game_.setPhase(STATE_STORE);
}

void TitleMain::menuOption() {
    if (game_.phase() != STATE_TITLE) return;
    // No phase is saved, because the options open only from the title and menuGoTitle goes
    // straight back to STATE_TITLE.
    game_.setPhase(STATE_OPTION);
    optionWindow->setVisible(true);
}
