// TitleMain: the item store - three items for jewels, pressed and bought through the layer's touches.
#include <string>

#include "blocks_settings.h"
#include "data/Counts.h"
#include "data/SaveKeys.h"
#include "game/TitleMain.h"
#include "platform/GooglePlayManager.h"

// ============================================================================
// TitleMain::storeInit
// ============================================================================
void TitleMain::storeInit() {
    storeWindow = makeWindow(9);

    storeTitleBar = addSprite(storeWindow, "menu_UI/menu_namebar.png", ox::Vec2(Xm(), Y(9)), 1);
    const ox::Size bar = storeTitleBar->getContentSize();
    addSprite(storeTitleBar, "store/jewel_icon.png", ox::Vec2(0.65f * bar.width, 0.5f * bar.height), 2);
    storeJewelLabel = addLabel(
        storeTitleBar, ox::Label::createWithTTF(std::to_string(game_.jewels()), "ZawgyiOne2008.ttf", 30),
        ox::Color3B::WHITE, ox::Vec2(1.f, 0.5f), ox::Vec2(bar.width - 25.f, 0.5f * bar.height), 2);
    addLabel(storeWindow, ox::Label::createWithSystemFont(text(8), SYSTEM_FONT, 48), ox::Color3B::WHITE,
             ox::Vec2(0.f, 0.5f), ox::Vec2(X(2), Y(9)), 2);

    float rowY = Y(9) - 81.5f;
    for (int k = 0; k < 3; ++k) {
        ox::Sprite* row = addSprite(storeWindow, "store/store_item_0" + std::to_string(k + 1) + ".png",
                                    ox::Vec2(Xm(), rowY), 1);
        const float half = row->getContentSize().height / 2.f;
        storeNameLabels[k] = addLabel(row, ox::Label::createWithSystemFont(text(9 + k), SYSTEM_FONT, 32),
                                      TEXT_COLOUR, ox::Vec2(0.f, 0.5f), ox::Vec2(92.5f, half), 2);
        // The stock held now: the store can be opened from the title before any refresh.
        const std::string stock = std::to_string(game_.stock(k));
        storeCountLabels[k] =
            addLabel(row, ox::Label::createWithTTF(stock, "ZawgyiOne2008.ttf", 24), ox::Color3B::WHITE,
                     ox::Vec2(0.5f, 0.5f), ox::Vec2(41.f, half - 27.f), 2);
        storeRows[k] = row;
        if (game_.jewels() < ITEM_PRICES[k]) setStoreRowAffordable(k, false);
        rowY -= 97.f;
    }
    storeCloseRow = addSprite(storeWindow, "store/store_item_08.png", ox::Vec2(Xm(), rowY), 1);
}

// ============================================================================
// TitleMain::setStoreRowAffordable
// ============================================================================
void TitleMain::setStoreRowAffordable(int k, bool affordable) {
    storeRows[k]->setColor(affordable ? ox::Color3B::WHITE : UNAFFORDABLE_COLOUR);
    // NOTE: the tint darkens the row's picture but not its name label; dark text on the
    // grey reads at 1.5:1, white at about 6:1.
    storeNameLabels[k]->setColor(affordable ? TEXT_COLOUR : ox::Color3B::WHITE);
}

// ============================================================================
// TitleMain::pressButton, TitleMain::runReleaseAnimation
// ============================================================================
void TitleMain::pressButton(ox::Node* node) {
    node->setScale(0.9f);
    node->setColor(ox::Color3B(150, 150, 150));
}

void TitleMain::runReleaseAnimation(ox::Node* node) {
    node->runAction(ox::Sequence::create({
        ox::Spawn::create({ox::ScaleTo::create(0.2f, 1.2f), ox::TintTo::create(0.2f, 255, 255, 255)}),
        ox::ScaleTo::create(0.1f, 1.0f),
    }));
}

// ============================================================================
// TitleMain::_storeEventCheck
// ============================================================================
// A later match replaces an earlier one; a row the balance cannot pay cannot be pressed.
void TitleMain::_storeEventCheck(ox::Vec2 point) {
    for (int i = 0; i < 3; ++i) {
        if (storeRows[i]->getBoundingBox().containsPoint(point) && game_.jewels() >= ITEM_PRICES[i]) {
            pressedButton = storeRows[i];
            pressButton(storeRows[i]);
        }
    }
    if (storeCloseRow->getBoundingBox().containsPoint(point)) {
        pressedButton = storeCloseRow;
        pressButton(storeCloseRow);
    }
}

// ============================================================================
// TitleMain::_storeEventCheckEnded
// ============================================================================
void TitleMain::_storeEventCheckEnded(ox::Vec2 point) {
    if (pressedButton != nullptr) runReleaseAnimation(pressedButton);

    // Only a release on the node that was pressed acts.
    ox::Node* const targets[4] = {storeRows[0], storeRows[1], storeRows[2], storeCloseRow};
    for (int k = 0; k < 4; ++k) {
        if (!targets[k]->getBoundingBox().containsPoint(point)) continue;
        if (targets[k] == pressedButton) {
            if (k < 3) {
                buyItem(k);
                ox::Settings::getInstance()->setBoolForKey(savekeys::SHOPPING, true);
            } else {
                storeClose();
            }
        }
        break;
    }
    pressedButton = nullptr;
    UpdateUiCnt();
}

// ============================================================================
// TitleMain::buyItem
// ============================================================================
void TitleMain::buyItem(int index) {
    const int price = ITEM_PRICES[index];
    if (game_.jewels() < price) return;  // The balance never goes below 0

    storeJewelLabel->runAction(
        ox::Sequence::create({ox::ScaleTo::create(0.2f, 1.2f), ox::ScaleTo::create(0.2f, 1.0f)}));

    // UpdateUiCnt, which follows the purchase, gives the row the colour the new balance calls for.
    ox::Sprite* row = storeRows[index];
    row->stopAllActions();
    row->setScale(1.0f);
    setStoreRowAffordable(index, false);

    // The price floats up from the balance and fades. NOTE: white like the balance beside
    // it; the dark text colour would be unreadable on the blue bar.
    const ox::Size bar = storeTitleBar->getContentSize();
    // Appended rather than "-" + text, which GCC 12 warns about falsely (-Wrestrict) when optimising.
    const std::string priceText = std::string("-").append(std::to_string(price));
    ox::Label* floating = addLabel(
        storeTitleBar, ox::Label::createWithTTF(priceText, "ZawgyiOne2008.ttf", 24), FLOATING_PRICE_COLOUR,
        ox::Vec2(0.5f, 0.5f), ox::Vec2(bar.width - 50.f, 0.5f * bar.height), 5);
    floating->runAction(ox::Sequence::create({
        ox::Spawn::create({ox::MoveBy::create(0.4f, ox::Vec2(0.f, 60.f)), ox::FadeOut::create(0.4f)}),
        ox::RemoveSelf::create(),
    }));

    (void)game_.buy(index, price);
    C_Item* item = items[index];
    updateItem();
    if (!item->enabled) {
        item->setTexture(itemImage("item/it%02don.png", index));
        item->enabled = true;
    }

    if (GooglePlayManager::isAuth()) GooglePlayManager::UnlockAchievement(settings::ACH_ITEM_PURCHASE);
    SaveInfo();
}

// ============================================================================
// TitleMain::storeClose
// ============================================================================
void TitleMain::storeClose() {
    if (game_.phase() != STATE_STORE) return;
    storeWindow->setVisible(false);
    game_.setPhase(game_.savedPhase());
    if (game_.phase() == STATE_GAME_OVER) gameOverWindow->setVisible(true);
}
