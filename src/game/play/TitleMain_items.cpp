// TitleMain: the item buttons, their stock and count labels, and the press and release of an item.
#include <algorithm>
#include <cstdio>
#include <string>

#include "audio/SoundPlay.h"
#include "data/Counts.h"
#include "data/SaveKeys.h"
#include "game/TitleMain.h"
#include "ox/Assert.h"

std::string TitleMain::itemImage(const char* pattern, int index) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, index + 1);
    return name;
}

ox::Action* TitleMain::doublePulse() {
    return ox::Repeat::create(
        ox::Sequence::create({ox::ScaleTo::create(0.1f, 1.5f), ox::ScaleTo::create(0.1f, 1.0f)}), 2);
}

// ============================================================================
// TitleMain::createItemButton
// ============================================================================
void TitleMain::createItemButton(int i) {
    C_Item* item = C_Item::spriteURL(itemImage("item/it%02don.png", i).c_str());
    if (item == nullptr) {
        // A missing picture gives an empty button rather than none: the item code reads all three.
        item = new C_Item();
        item->init();
        item->autorelease();
    }
    items[i] = item;

    // The starting gift of three of each until a save has recorded it ("START").
    auto* store = ox::Settings::getInstance();
    game_.setStock(i, store->getBoolForKey(savekeys::START)
                          ? counts::loaded(store->getIntegerForKey(itemCountKey(i)))
                          : 3);
    item->setPosition(itemBaseX + 31.f + i * itemPitch, -31.f);
    item->SetType(i);

    ox::Label* count = ox::Label::createWithTTF("0", "ZawgyiOne2008.ttf", 30);
    count->setPosition(item->getPositionX(), item->getPositionY() - 31.f - 15.f);
    count->setTextColor(ox::Color4B(TEXT_COLOUR.r, TEXT_COLOUR.g, TEXT_COLOUR.b, 255));
    count->setAnchorPoint(ox::Vec2(0.5f, 1.0f));
    count->setString(std::to_string(game_.stock(i)));
    nodes_.itemCountLabels[i] = count;

    addChild(item, 4);
    addChild(count, 4);
}

// ============================================================================
// TitleMain::CreateItem
// ============================================================================
void TitleMain::CreateItem(int i) {
    C_Item* item = items[i];
    if (firstItemStart) {
        const bool usable = game_.stock(i) >= 1;
        item->setTexture(itemImage(usable ? "item/it%02don.png" : "item/it%02doff.png", i));
        item->enabled = usable;
        item->setPosition(itemBaseX + 31.f + i * itemPitch, -31.f);
        item->SetType(i);
        if (i == 2) firstItemStart = false;
    } else {
        // The game start has just saved, so the store holds the current stock.
        game_.setStock(i, counts::loaded(ox::Settings::getInstance()->getIntegerForKey(itemCountKey(i))));
    }
    updateItem();
}

// ============================================================================
// TitleMain::updateItem
// ============================================================================
void TitleMain::updateItem() {
    for (int i = 0; i < 3; ++i) {
        const std::string count = std::to_string(game_.stock(i));
        nodes_.itemCountLabels[i]->setString(count);
        store_.showStock(i, count);
        if (game_.stock(i) == 0) {
            items[i]->enabled = false;
            items[i]->setTexture(itemImage("item/it%02d_t.png", i));
        }
    }
}

// ============================================================================
// TitleMain::showStock: button i as its stock in the model calls for
// ============================================================================
void TitleMain::showStock(int i) {
    // An item kind, 0..2, whose button was made when the saved progress was loaded
    if (!OX_VERIFY(i >= 0 && i <= 2 && items[i] != nullptr)) return;
    // As after a purchase, or as after using the last one.
    const bool held = game_.stock(i) > 0;
    items[i]->enabled = held;
    items[i]->setTexture(itemImage(held ? "item/it%02don.png" : "item/it%02d_t.png", i));
    updateItem();
}

// ============================================================================
// TitleMain::UpdateUiCnt
// ============================================================================
void TitleMain::UpdateUiCnt() {
    const std::string balance = std::to_string(game_.jewels());
    nodes_.jewelLabel->setString(balance);
    nodes_.jewelLabel->runAction(doublePulse());
    store_.showBalance(balance, game_.jewels());
}

// ============================================================================
// TitleMain::MoveItem, TitleMain::MoveItemOut
// ============================================================================
void TitleMain::MoveItem() {
    for (int i = 0; i < 3; ++i) {
        items[i]->runAction(
            ox::MoveTo::create(0.2f, ox::Vec2(items[i]->getPositionX(), layout_.itemBarY + 31.f)));
        nodes_.itemCountLabels[i]->runAction(
            ox::MoveTo::create(0.2f, ox::Vec2(nodes_.itemCountLabels[i]->getPositionX(), layout_.itemBarY)));
    }
}

void TitleMain::MoveItemOut() {
    for (int i = 0; i < 3; ++i) {
        items[i]->runAction(ox::MoveTo::create(0.2f, ox::Vec2(items[i]->getPositionX(), -31.f)));
        nodes_.itemCountLabels[i]->runAction(
            ox::MoveTo::create(0.2f, ox::Vec2(nodes_.itemCountLabels[i]->getPositionX(), -46.f)));
    }
}

// ============================================================================
// TitleMain::actionitem, TitleMain::returNBombState
// ============================================================================
void TitleMain::actionitem(int i) {
    items[i]->runAction(ox::RepeatForever::create(
        ox::Sequence::create({ox::ScaleTo::create(0.5f, 1.2f), ox::ScaleTo::create(0.5f, 1.0f)})));
}

void TitleMain::returNBombState() {
    for (int i = 0; i < 3; ++i) {
        if (game_.stock(i) != 0) continue;
        items[i]->setTexture(itemImage("item/it%02d_t.png", i));
        items[i]->enabled = false;
    }
}

// ============================================================================
// TitleMain::itemTouchArea, TitleMain::itemAt
// ============================================================================
ox::Rect TitleMain::itemTouchArea(int i) const {
    const ox::Rect box = items[i]->getBoundingBox();
    return {box.getMinX() - 20.f, box.getMinY() - 100.f, box.size.width + 40.f, box.size.height + 100.f};
}

int TitleMain::itemAt(ox::Vec2 p) const {
    for (int i = 0; i < 3; ++i) {
        if (items[i]->enabled && itemTouchArea(i).containsPoint(p)) return i;
    }
    return -1;
}

// ============================================================================
// TitleMain::itemPress
// ============================================================================
bool TitleMain::itemPress() {
    if (game_.phase() != STATE_PLAY && game_.phase() != STATE_NO_MOVE) return false;
    const int i = itemAt(touchPoint);
    if (i < 0) {
        if (game_.phase() == STATE_NO_MOVE) selectedPiece = 3;
        return false;
    }
    items[i]->setTexture(itemImage("item/it%02doff.png", i));
    items[i]->setScale(0.9f);
    if (!soundOff) SoundPlay::getInstance()->playInstantEffect("do.mp3", false, 0.5f);
    selectedPiece = i;
    game_.armItem();
    return true;
}

// ============================================================================
// TitleMain::itemRelease
// ============================================================================
void TitleMain::itemRelease() {
    const bool noMove = game_.phase() == STATE_NO_MOVE;
    if (game_.phase() != STATE_ITEM && !noMove) return;
    if (selectedPiece < 0 || selectedPiece > 2) return;  // Nothing armed (a tap beside the buttons)

    const int used = selectedPiece;
    C_Item* item = items[used];
    item->setTexture(itemImage("item/it%02don.png", used));

    // The model uses the item (the bomb clears at once) and leaves the phase settling; the
    // turn and the single cells change the offers once the pieces have shrunk away.
    const puzzle::ItemOutcome outcome = game_.useItem(used);
    // The no-move prompt is undone first, except for the turn, whose delayed effect is
    // started before.
    switch (used) {
        case puzzle::TURN_ITEM:
            runDelayedPieceEffect(&TitleMain::rotateArray);
            if (noMove) returnState();
            break;
        case puzzle::BOMB_ITEM:
            if (noMove) returnState();
            showBomb(outcome);
            break;
        case puzzle::SINGLE_ITEM:
            if (noMove) returnState();
            runDelayedPieceEffect(&TitleMain::changeOneBlock);
            break;
        default:
            break;
    }
    item->runAction(ox::Sequence::create({ox::ScaleTo::create(0.2f, 1.2f), ox::ScaleTo::create(0.1f, 1.0f)}));

    if (outcome.stock <= 0) {
        item->enabled = false;
        item->setTexture(itemImage("item/it%02d_t.png", used));
    }

    UpdateScore();
    updateItem();
    // Animates the bomb's cells; with an empty list it only plays sound 0 and refreshes
    animateClearing(outcome.kindsBefore);
    showClearingStart(outcome.clearing, game_.score(), game_.highScore());
}
