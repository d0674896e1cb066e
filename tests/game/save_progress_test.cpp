// Saved progress: what SaveInfo writes, what the next run's InitInfo reads back, and the
// starting gift of three of each item.
#include <gtest/gtest.h>

#include <climits>

#include "data/Counts.h"
#include "game/TitleMain.h"
#include "ox/ox.h"
#include "screens_fixture.h"

namespace {

using SavedProgress = screenstest::GameLayerTest;

int stock(const TitleMain& layer, int i) {
    return layer.model().stock(i);
}

TEST_F(SavedProgress, RoundTripsThroughTheStore) {
    TitleMain& first = makeLayer();
    first.model().setHighScore(1234);
    first.model().setJewels(77);
    first.model().setStock(0, 4);
    first.model().setStock(1, 0);
    first.model().setStock(2, 6);
    first.SaveInfo();
    reopenStore();

    TitleMain& next = makeLayer();
    EXPECT_EQ(next.model().highScore(), 1234);
    EXPECT_EQ(next.model().jewels(), 77);
    EXPECT_EQ(stock(next, 0), 4);
    EXPECT_EQ(stock(next, 1), 0);
    EXPECT_EQ(stock(next, 2), 6);
    EXPECT_EQ(next.nodes().itemCountLabels[2]->getString(), "6");
}

TEST_F(SavedProgress, StartingGiftIsGivenOncePerInstallation) {
    // First run: three of each, and nothing saved yet.
    TitleMain& first = makeLayer();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stock(first, i), 3) << "item " << i;

    // A run that never saved hands the gift out again.
    reopenStore();
    TitleMain& unsaved = makeLayer();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stock(unsaved, i), 3) << "item " << i;

    // Once saved, used-up stocks stay used up.
    for (int i = 0; i < 3; ++i) unsaved.model().setStock(i, 0);
    unsaved.SaveInfo();
    reopenStore();
    EXPECT_TRUE(ox::Settings::getInstance()->getBoolForKey("START"));
    TitleMain& later = makeLayer();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stock(later, i), 0) << "item " << i;
}

TEST_F(SavedProgress, NegativeStoredValuesLoadAsZero) {
    auto* store = ox::Settings::getInstance();
    store->setBoolForKey("START", true);
    store->setIntegerForKey("HighScore", -1);
    store->setIntegerForKey("Jewel", -5);
    store->setIntegerForKey("Item1Cnt", -2);
    store->setIntegerForKey("Item2Cnt", 2);
    store->setIntegerForKey("Item3Cnt", -7);
    store->setIntegerForKey("DELETEJEWEL", -3);
    reopenStore();

    TitleMain& layer = makeLayer();
    EXPECT_EQ(layer.model().highScore(), 0);
    EXPECT_EQ(layer.model().jewels(), 0);
    EXPECT_EQ(stock(layer, 0), 0);
    EXPECT_EQ(stock(layer, 1), 2);
    EXPECT_EQ(stock(layer, 2), 0);
    EXPECT_EQ(layer.model().collectedJewels(), 0);
    EXPECT_EQ(layer.nodes().itemCountLabels[0]->getString(), "0");
}

// Counts preset beyond reason load at the maximum, and rewards on top of them stay there
// instead of overflowing into a negative count that the next start would turn into 0.
TEST_F(SavedProgress, HugeCountsLoadAtTheMaximumAndRewardsSaturate) {
    auto* store = ox::Settings::getInstance();
    store->setBoolForKey("START", true);
    store->setIntegerForKey("Jewel", INT_MAX);
    store->setIntegerForKey("Item1Cnt", INT_MAX);
    store->setIntegerForKey("DELETEJEWEL", INT_MAX);
    reopenStore();

    TitleMain& layer = makeLayer();
    EXPECT_EQ(layer.model().jewels(), counts::MAX);
    EXPECT_EQ(stock(layer, 0), counts::MAX);
    EXPECT_EQ(layer.model().collectedJewels(), counts::MAX);
    layer.plusJewelEvent();  // Five jewels, saved at once
    layer.plusJewel();
    layer.plusItem(nullptr, 0);
    EXPECT_EQ(layer.model().jewels(), counts::MAX);
    EXPECT_EQ(stock(layer, 0), counts::MAX);
    reopenStore();
    EXPECT_EQ(store->getIntegerForKey("Jewel"), counts::MAX);
}

}  // namespace
