// TitleMain: board pickups (an item or a jewel on a cell), their collection and the jewel balance.
#include "audio/SoundPlay.h"
#include "blocks_settings.h"
#include "data/Counts.h"
#include "data/SaveKeys.h"
#include "game/TitleMain.h"
#include "platform/GooglePlayManager.h"

namespace {

// A block of colour 0..8: occupied and carrying no pickup.
bool isPlainBlock(const C_Block* cell) {
    return rules::isColourKind(cell->kind);
}

// "get.mp3" once per move, however many pickups the move collects (the flag is set when muted too).
void playCollectSound(TitleMain& layer) {
    if (layer.pickupSoundPlayed) return;
    if (!layer.soundOff) SoundPlay::getInstance()->playInstantEffect("get.mp3", false, 0.5f);
    layer.pickupSoundPlayed = true;
}

}  // namespace

// Chances 20, 15, 10 and 56 out of 101 for the three items and the jewel.
int TitleMain::pickupIndex(int r) {
    if (r <= 19) return 0;
    if (r <= 34) return 1;
    if (r <= 44) return 2;
    return 3;
}

// ============================================================================
// TitleMain::createBoardItem
// ============================================================================
void TitleMain::createBoardItem() {
    const int index = pickupIndex(Rand(0, 100));
    // Nothing on the board can carry it: drop this draw and try after the next commit.
    if (isEmptyBlock()) {
        pickupPending = true;
        return;
    }
    attachItem(index);
}

// ============================================================================
// TitleMain::attachItem
// ============================================================================
void TitleMain::attachItem(int index) {
    // When every occupied cell already carries a pickup there is no cell to draw: stay pending.
    bool anyPlain = false;
    for (auto& column : boardCells) {
        for (const C_Block* cell : column) anyPlain = anyPlain || isPlainBlock(cell);
    }
    if (!anyPlain) {
        pickupPending = true;
        return;
    }

    int x = 0;
    int y = 0;
    do {
        x = Rand(0, 9);
        y = Rand(0, 9);
    } while (!isPlainBlock(boardCells[x][y]));

    C_Block* cell = boardCells[x][y];
    ox::Sprite* icon = ox::Sprite::create(itemImage("item/it%02dstage.png", index));
    icon->setPosition(31.f, 31.f);
    icon->setAnchorPoint(ox::Vec2(0.5f, 0.5f));
    icon->setScale(0.f);
    cell->addChild(icon, 2, 50 + index);
    icon->runAction(ox::ScaleTo::create(0.2f, 1.0f));
    cell->kind = 10 + index;
}

// ============================================================================
// TitleMain::getItem
// ============================================================================
void TitleMain::getItem(ox::Node* node, int kind, ox::Vec2 position) {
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
        collectedJewels = counts::added(collectedJewels, 1);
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
        ox::Spawn::create({ox::MoveTo::create(seconds, ox::Vec2(X(8), topScorePanel->getPositionY())),
                           ox::FadeOut::create(seconds)}),
        ox::CallFunc::create([this, arrived] { (this->*arrived)(); }),
        ox::RemoveSelf::create(),
    }));
}

// ============================================================================
// TitleMain::plusItem
// ============================================================================
void TitleMain::plusItem(ox::Node* node, int index) {
    C_Item* item = items[index];
    item->stock = counts::added(item->stock, 1);
    playCollectSound(*this);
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
    jewels = counts::added(jewels, 1);
    playCollectSound(*this);
    UpdateUiCnt();
}

void TitleMain::plusJewelEvent() {
    jewels = counts::added(jewels, 5);
    UpdateUiCnt();
    SaveInfo();
}
