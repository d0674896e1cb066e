// The item store: which rows the balance can pay, pressing and releasing rows, and a purchase.
#include <gtest/gtest.h>

#include "game/TitleMain.h"
#include "ox/ox.h"
#include "screens_fixture.h"

namespace {

class ItemStore : public screenstest::GameLayerTest {
  protected:
    TitleMain& openStore(int jewels) {
        TitleMain& layer = makeLayer();
        layer.model().setJewels(jewels);
        layer.store().open(STATE_TITLE);
        layer.UpdateUiCnt();
        return layer;
    }
    static ox::Vec2 on(const ox::Node* node) { return node->getPosition(); }
    static bool grey(const ox::Node* row) { return row->getColor() == StoreScreen::UNAFFORDABLE_COLOUR; }
    // A touch that begins at `from` and ends at `to`, as the layer's routing delivers it.
    static void touch(TitleMain& layer, ox::Vec2 from, ox::Vec2 to) {
        layer.store()._storeEventCheck(from);
        layer.UpdateUiCnt();
        layer.store()._storeEventCheckEnded(to);
    }
};

TEST_F(ItemStore, FortyNineJewelsPayForTheFirstTwoRowsOnly) {
    TitleMain& layer = openStore(49);
    ASSERT_EQ(layer.model().phase(), STATE_STORE);
    EXPECT_FALSE(grey(layer.store().nodes().rows[0]));
    EXPECT_FALSE(grey(layer.store().nodes().rows[1]));
    EXPECT_TRUE(grey(layer.store().nodes().rows[2]));

    // The row the balance cannot pay cannot even be pressed.
    layer.store()._storeEventCheck(on(layer.store().nodes().rows[2]));
    EXPECT_EQ(layer.store().pressedButton(), nullptr);
    layer.store()._storeEventCheckEnded(on(layer.store().nodes().rows[2]));
    EXPECT_EQ(layer.model().jewels(), 49);
    EXPECT_EQ(layer.model().stock(2), 3);
}

// A balance of exactly a row's price pays for it: the next touch in the store, anywhere,
// refreshes the rows, and the row is no longer grey.
TEST_F(ItemStore, ARowAtExactlyItsPriceIsPayableOnceATouchRefreshesTheRows) {
    TitleMain& layer = openStore(49);
    ASSERT_TRUE(grey(layer.store().nodes().rows[2]));
    layer.model().setJewels(StoreScreen::ITEM_PRICES[2]);
    touch(layer, {0.f, 0.f}, {0.f, 0.f});
    EXPECT_FALSE(grey(layer.store().nodes().rows[2]));
    layer.model().setJewels(StoreScreen::ITEM_PRICES[2] - 1);
    touch(layer, {0.f, 0.f}, {0.f, 0.f});
    EXPECT_TRUE(grey(layer.store().nodes().rows[2]));
}

TEST_F(ItemStore, BuyingTheBombLeaves19AndGreysEveryRow) {
    TitleMain& layer = openStore(49);
    touch(layer, on(layer.store().nodes().rows[1]), on(layer.store().nodes().rows[1]));

    EXPECT_EQ(layer.model().jewels(), 19);
    EXPECT_EQ(layer.model().stock(1), 4);
    EXPECT_EQ(layer.store().nodes().countLabels[1]->getString(), "4");
    EXPECT_EQ(layer.store().nodes().jewelLabel->getString(), "19");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(grey(layer.store().nodes().rows[i])) << "row " << i;
    EXPECT_TRUE(ox::Settings::getInstance()->getBoolForKey("SHOPPING"));
    EXPECT_EQ(layer.store().pressedButton(), nullptr);
    EXPECT_EQ(layer.model().phase(), STATE_STORE);
    // The purchase was saved at once.
    EXPECT_EQ(ox::Settings::getInstance()->getIntegerForKey("Jewel"), 19);
    EXPECT_EQ(ox::Settings::getInstance()->getIntegerForKey("Item2Cnt"), 4);
}

TEST_F(ItemStore, ReleasingOnAnotherRowBuysNothing) {
    TitleMain& layer = openStore(100);
    touch(layer, on(layer.store().nodes().rows[0]), on(layer.store().nodes().rows[1]));
    EXPECT_EQ(layer.model().jewels(), 100);
    EXPECT_EQ(layer.model().stock(0), 3);
    EXPECT_EQ(layer.model().stock(1), 3);
    EXPECT_FALSE(ox::Settings::getInstance()->getBoolForKey("SHOPPING"));
    EXPECT_EQ(layer.store().pressedButton(), nullptr) << "the next touch starts with nothing pressed";
}

TEST_F(ItemStore, BuyingAnUsedUpItemEnablesItsButton) {
    TitleMain& layer = openStore(20);
    layer.model().setStock(0, 0);
    layer.updateItem();
    ASSERT_FALSE(layer.itemButton(0)->enabled);

    touch(layer, on(layer.store().nodes().rows[0]), on(layer.store().nodes().rows[0]));
    EXPECT_EQ(layer.model().jewels(), 0);
    EXPECT_EQ(layer.model().stock(0), 1);
    EXPECT_TRUE(layer.itemButton(0)->enabled);
}

TEST_F(ItemStore, CloseRowReturnsToTheScreenItWasOpenedFrom) {
    TitleMain& layer = makeLayer();
    layer.model().setPhase(STATE_GAME_OVER);
    // The window up as the game-over step leaves it
    layer.gameOver().show();
    layer.gameOver().menuStoreGameOver();
    ASSERT_EQ(layer.model().phase(), STATE_STORE);
    EXPECT_FALSE(layer.gameOver().nodes().window->isVisible());

    touch(layer, on(layer.store().nodes().closeRow), on(layer.store().nodes().closeRow));
    EXPECT_EQ(layer.model().phase(), STATE_GAME_OVER);
    EXPECT_TRUE(layer.gameOver().nodes().window->isVisible());
    EXPECT_FALSE(layer.store().nodes().window->isVisible());
}

}  // namespace
