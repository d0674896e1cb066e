// TitleMain: board pickups (an item or a jewel on a cell), their collection and the jewel balance.
#include "audio/SoundPlay.h"
#include "blocks_settings.h"
#include "data/SaveKeys.h"
#include "game/TitleMain.h"
#include "ox/Assert.h"
#include "platform/GooglePlayManager.h"

// ============================================================================
// TitleMain::createBoardItem, TitleMain::attachItem
// ============================================================================
// The model draws the pickup and the block that carries it (or keeps it pending); its
// icon grows on that cell.
void TitleMain::createBoardItem() {
    if (const auto placed = game_.placePendingPickup()) attachItem(placed->index, placed->square);
}

void TitleMain::attachItem(int index, rules::Square square) {
    ox::Sprite* icon = addPickupIcon(boardCells[square.x][square.y], index);
    icon->setScale(0.f);
    icon->runAction(ox::ScaleTo::create(0.2f, 1.0f));
}

ox::Sprite* TitleMain::addPickupIcon(C_Block* cell, int index) {
    ox::Sprite* icon = ox::Sprite::create(itemImage("item/it%02dstage.png", index));
    icon->setPosition(31.f, 31.f);
    icon->setAnchorPoint(ox::Vec2(0.5f, 0.5f));
    cell->addChild(icon, 2, 50 + index);
    return icon;
}

// ============================================================================
// TitleMain::getItem
// ============================================================================
void TitleMain::getItem(ox::Node* node, int kind, ox::Vec2 position) {
    // Only a cell that held a pickup collects one
    OX_ASSERT(rules::isPickupKind(kind));
    if (kind >= 10 && kind <= 12) {
        const int index = kind - 10;
        ox::Sprite* icon = ox::Sprite::create(itemImage("item/it%02don.png", index));
        icon->setPosition(position);
        addChild(icon, 5);
        icon->runAction(ox::Sequence::create({
            ox::Spawn::create(
                {ox::MoveTo::create(0.2f, items[index]->getPosition()), ox::FadeOut::create(0.2f)}),
            ox::CallFuncN::create([this, index](ox::Node* flown) { plusItem(flown, index); }),
            ox::RemoveSelf::create(),
        }));
    } else if (kind == 13) {
        const int collectedJewels = game_.collectJewel();
        if (collectedJewels > 99 && GooglePlayManager::isAuth()) {
            GooglePlayManager::UnlockAchievement(settings::ACH_JEWELS_100);
        }
        if (collectedJewels > 199 && GooglePlayManager::isAuth()) {
            GooglePlayManager::UnlockAchievement(settings::ACH_JEWELS_200);
        }
        ox::Settings::getInstance()->setIntegerForKey(savekeys::DELETE_JEWEL, collectedJewels);

        // The jewel flies to the jewel counter on the score bar.
        flyJewel(position, 5, 0.2f, &TitleMain::plusJewel);
    }
}

// ============================================================================
// TitleMain::flyJewel: a jewel from `from` to the jewel counter, fading as it goes
// ============================================================================
void TitleMain::flyJewel(ox::Vec2 from, int z, float seconds, void (TitleMain::*arrived)()) {
    ox::Sprite* jewel = ox::Sprite::create(itemImage("item/it%02don.png", 3));
    jewel->setPosition(from);
    addChild(jewel, z);
    jewel->runAction(ox::Sequence::create({
        ox::Spawn::create({ox::MoveTo::create(seconds, ox::Vec2(X(8), nodes_.topScorePanel->getPositionY())),
                           ox::FadeOut::create(seconds)}),
        ox::CallFunc::create([this, arrived] { (this->*arrived)(); }),
        ox::RemoveSelf::create(),
    }));
}

// ============================================================================
// TitleMain::playCollectSound: "get.mp3" once per move, however many pickups the move
// collects (the flag is set when muted too)
// ============================================================================
void TitleMain::playCollectSound() {
    if (pickupSoundPlayed) return;
    if (!soundOff) SoundPlay::getInstance()->playInstantEffect("get.mp3", false, 0.5f);
    pickupSoundPlayed = true;
}

// ============================================================================
// TitleMain::plusItem
// ============================================================================
void TitleMain::plusItem(ox::Node* node, int index) {
    C_Item* item = items[index];
    game_.collectItem(index);
    playCollectSound();
    if (!item->enabled) {
        item->setTexture(itemImage("item/it%02don.png", index));
        item->enabled = true;
    }
    item->runAction(doublePulse());
    updateItem();
}

// ============================================================================
// TitleMain::plusJewel, TitleMain::plusJewelEvent
// ============================================================================
void TitleMain::plusJewel() {
    game_.addJewels(1);
    playCollectSound();
    UpdateUiCnt();
}

void TitleMain::plusJewelEvent() {
    game_.addJewels(5);
    UpdateUiCnt();
    SaveInfo();
}
