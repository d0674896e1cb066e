// StoreScreen: the store window, its presses and purchases.
#include "game/screens/StoreScreen.h"

#include <string>

#include "blocks_settings.h"
#include "data/SaveKeys.h"
#include "game/TitleMain.h"
#include "platform/GooglePlayManager.h"

using screens::addLabel;
using screens::addSprite;

// ============================================================================
// StoreScreen::storeInit
// ============================================================================
void StoreScreen::storeInit() {
    const puzzle::Game& game = layer_.model();
    const float xm = layer_.Xm();
    nodes_.window = screens::makeWindow(layer_, 9);

    nodes_.titleBar = addSprite(nodes_.window, "menu_UI/menu_namebar.png", ox::Vec2(xm, layer_.Y(9)), 1);
    const ox::Size bar = nodes_.titleBar->getContentSize();
    // The icon and the balance are children of the bar, so their places are worked out from its
    // size and they move with it.
    addSprite(nodes_.titleBar, "store/jewel_icon.png", ox::Vec2(0.65f * bar.width, 0.5f * bar.height), 2);
    // Anchored at its right edge, 25 from the bar's end, so a longer balance grows to the left and
    // stays on the bar.
    nodes_.jewelLabel = addLabel(
        nodes_.titleBar, ox::Label::createWithTTF(std::to_string(game.jewels()), "ZawgyiOne2008.ttf", 30),
        ox::Color3B::WHITE, ox::Vec2(1.f, 0.5f), ox::Vec2(bar.width - 25.f, 0.5f * bar.height), 2);
    addLabel(nodes_.window, ox::Label::createWithSystemFont(layer_.text(8), screens::SYSTEM_FONT, 48),
             ox::Color3B::WHITE, ox::Vec2(0.f, 0.5f), ox::Vec2(layer_.X(2), layer_.Y(9)), 2);

    // Rows go down from the title in steps of 97: the items at 81.5, 178.5 and 275.5 below Y(9),
    // and the close row, placed after the loop, at 372.5.
    float rowY = layer_.Y(9) - 81.5f;
    // k is the item kind throughout: it selects the price, the stock and the label, picture k + 1
    // and text entry 9 + k.
    for (int k = 0; k < 3; ++k) {
        ox::Sprite* row = addSprite(nodes_.window, "store/store_item_0" + std::to_string(k + 1) + ".png",
                                    ox::Vec2(xm, rowY), 1);
        const float half = row->getContentSize().height / 2.f;
        nodes_.nameLabels[k] =
            addLabel(row, ox::Label::createWithSystemFont(layer_.text(9 + k), screens::SYSTEM_FONT, 32),
                     TitleMain::TEXT_COLOUR, ox::Vec2(0.f, 0.5f), ox::Vec2(92.5f, half), 2);
        // The stock held now: the store can be opened from the title before any refresh.
        const std::string stock = std::to_string(game.stock(k));
        nodes_.countLabels[k] =
            addLabel(row, ox::Label::createWithTTF(stock, "ZawgyiOne2008.ttf", 24), ox::Color3B::WHITE,
                     ox::Vec2(0.5f, 0.5f), ox::Vec2(41.f, half - 27.f), 2);
        nodes_.rows[k] = row;
        // Needs rows[k] and nameLabels[k] already stored, as it recolours both. With 25 jewels the
        // row at 20 keeps its colours and those at 30 and 50 turn grey.
        if (game.jewels() < ITEM_PRICES[k]) setStoreRowAffordable(k, false);
        rowY -= 97.f;
    }
    nodes_.closeRow = addSprite(nodes_.window, "store/store_item_08.png", ox::Vec2(xm, rowY), 1);
}

// ============================================================================
// StoreScreen::open, StoreScreen::storeClose, StoreScreen::backKey
// ============================================================================
void StoreScreen::open(puzzle::Phase returnTo) {
    nodes_.window->setVisible(true);
    // The return phase is given by the caller, not read from the model. It uses the same saved
    // phase as the pause window, so a value saved earlier is overwritten.
    layer_.model().setSavedPhase(returnTo);
    layer_.model().setPhase(STATE_STORE);
}

void StoreScreen::storeClose() {
    puzzle::Game& game = layer_.model();
    // Makes a second call harmless: touchEnded can come here twice for one touch, through the
    // close row and then through the outside test, and the second finds STATE_STORE already left.
    if (game.phase() != STATE_STORE) return;
    nodes_.window->setVisible(false);
    game.setPhase(game.savedPhase());
    // Reads the phase just restored, so the game-over window reappears only when the store was
    // opened from it.
    if (game.phase() == STATE_GAME_OVER) layer_.gameOver_.show();
}

void StoreScreen::backKey() {
    puzzle::Game& game = layer_.model();
    // Unlike storeClose, this does not test for STATE_STORE, and any saved phase other than
    // STATE_GAME_OVER leads to the title.
    if (game.savedPhase() == STATE_GAME_OVER) {
        layer_.gameOver_.show();
        game.setPhase(STATE_GAME_OVER);
    } else {
        game.setPhase(STATE_TITLE);
    }
    nodes_.window->setVisible(false);
}

// ============================================================================
// StoreScreen::setStoreRowAffordable, StoreScreen::showBalance
// ============================================================================
void StoreScreen::setStoreRowAffordable(int k, bool affordable) {
    nodes_.rows[k]->setColor(affordable ? ox::Color3B::WHITE : UNAFFORDABLE_COLOUR);
    // NOTE: the tint darkens the row's picture but not its name label; dark text on the
    // grey reads at 1.5:1, white at about 6:1.
    nodes_.nameLabels[k]->setColor(affordable ? TitleMain::TEXT_COLOUR : ox::Color3B::WHITE);
}

void StoreScreen::showBalance(const std::string& balance, int jewels) {
    nodes_.jewelLabel->setString(balance);
    // A balance equal to the price is enough: with exactly 30 jewels the rows at 20 and 30 are
    // white and the one at 50 is grey. The number is passed beside the text so the label need not
    // be parsed.
    for (int i = 0; i < 3; ++i) setStoreRowAffordable(i, jewels >= ITEM_PRICES[i]);
}

// ============================================================================
// StoreScreen::_storeEventCheck
// ============================================================================
// A later match replaces an earlier one; a row the balance cannot pay cannot be pressed.
void StoreScreen::_storeEventCheck(ox::Vec2 point) {
    for (int i = 0; i < 3; ++i) {
        if (nodes_.rows[i]->getBoundingBox().containsPoint(point) &&
            layer_.model().jewels() >= ITEM_PRICES[i])
            buttons_.press(nodes_.rows[i]);
    }
    // No balance is needed here, so the store can be closed by its row even with 0 jewels.
    if (nodes_.closeRow->getBoundingBox().containsPoint(point)) buttons_.press(nodes_.closeRow);
}

// ============================================================================
// StoreScreen::_storeEventCheckEnded, StoreScreen::touchEnded
// ============================================================================
void StoreScreen::_storeEventCheckEnded(ox::Vec2 point) {
    // Called first so the press ends wherever the finger lifts. It also starts the release
    // animation, which buyItem has to stop on the row it sells.
    const ox::Node* pressed = buttons_.release();

    // Only a release on the node that was pressed acts.
    ox::Node* const targets[4] = {nodes_.rows[0], nodes_.rows[1], nodes_.rows[2], nodes_.closeRow};
    // Indexes 0 to 2 are the items and 3 is the close row. The first target under the finger
    // settles the matter: pressing row 0 and releasing on row 1 buys nothing.
    for (int k = 0; k < 4; ++k) {
        if (!targets[k]->getBoundingBox().containsPoint(point)) continue;
        if (targets[k] == pressed) {
            if (k < 3) {
                buyItem(k);
                ox::Settings::getInstance()->setBoolForKey(savekeys::SHOPPING, true);
            } else {
                storeClose();
            }
        }
        break;
    }
    // Runs after every release, bought or not. After a purchase it is needed to bring the sold row
    // out of the grey that buyItem leaves on it.
    layer_.UpdateUiCnt();
}

// The button is handled before the area test, so a purchase or a close is finished first.
// storeClose then ignores the call if the store has already closed.
void StoreScreen::touchEnded(ox::Vec2 point) {
    _storeEventCheckEnded(point);
    if (outsideStoreArea(point)) storeClose();
}

// The upper limit lies 93 above Y(9) because the title bar is centred on that line, and a touch on
// its upper half must not close the store.
bool StoreScreen::outsideStoreArea(ox::Vec2 p) const {
    return p.x < layer_.X(1) || p.x > layer_.X(8) || p.y < layer_.Y(0) || p.y > layer_.Y(9) + 93.f;
}

// ============================================================================
// StoreScreen::buyItem
// ============================================================================
void StoreScreen::buyItem(int index) {
    // The price is tested before any animation or change to the model, so a refused purchase
    // leaves no trace in this method.
    const int price = ITEM_PRICES[index];
    if (layer_.model().jewels() < price) return;  // The balance never goes below 0

    // A pulse of 0.4 s in all that ends at scale 1.0, drawing the eye to the balance as it
    // changes.
    nodes_.jewelLabel->runAction(
        ox::Sequence::create({ox::ScaleTo::create(0.2f, 1.2f), ox::ScaleTo::create(0.2f, 1.0f)}));

    // UpdateUiCnt, which follows the purchase, gives the row the colour the new balance calls for.
    ox::Sprite* row = nodes_.rows[index];
    // The release look started a moment ago would go on tinting the row white over the colour set
    // below. Stopping it can leave the row at the pressed scale of 0.9, so the scale is put back
    // by hand.
    row->stopAllActions();
    row->setScale(1.0f);
    // Grey for the moment, whatever is left. From 60 jewels, buying at 20 leaves 40 and the row
    // turns white again; buying at 50 leaves 10 and it stays grey.
    setStoreRowAffordable(index, false);

    // The price floats up from the balance and fades. NOTE: white like the balance beside
    // it; the dark text colour would be unreadable on the blue bar.
    const ox::Size bar = nodes_.titleBar->getContentSize();
    // Appended rather than "-" + text, which GCC 12 warns about falsely (-Wrestrict) when optimising.
    const std::string priceText = std::string("-").append(std::to_string(price));
    // At z 5 it is drawn over the icon and balance, which are at 2. It is a child of the bar, so
    // it starts near the balance's right end.
    ox::Label* floating = addLabel(
        nodes_.titleBar, ox::Label::createWithTTF(priceText, "ZawgyiOne2008.ttf", 24), FLOATING_PRICE_COLOUR,
        ox::Vec2(0.5f, 0.5f), ox::Vec2(bar.width - 50.f, 0.5f * bar.height), 5);
    // The rise and the fade run together for 0.4 s; then the label removes itself, so repeated
    // purchases do not pile up labels on the bar.
    floating->runAction(ox::Sequence::create({
        ox::Spawn::create({ox::MoveBy::create(0.4f, ox::Vec2(0.f, 60.f)), ox::FadeOut::create(0.4f)}),
        ox::RemoveSelf::create(),
    }));

    (void)layer_.model().buy(index, price);
    C_Item* item = layer_.items[index];
    // Follows buy, so the item is updated from the model as it stands after the purchase.
    layer_.updateItem();
    // An item that was disabled gets its picture and its flag changed together, so what is drawn
    // agrees with its state. One already enabled is left as it is.
    if (!item->enabled) {
        item->setTexture(TitleMain::itemImage("item/it%02don.png", index));
        item->enabled = true;
    }

    // The achievement is asked for only when isAuth answers true; otherwise the purchase still
    // goes through and is saved.
    if (GooglePlayManager::isAuth()) GooglePlayManager::UnlockAchievement(settings::ACH_ITEM_PURCHASE);
    // Last, so the save comes after the model and the item have both changed.
    layer_.SaveInfo();
}
