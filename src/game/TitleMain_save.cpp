// TitleMain: saved progress in the settings store, and the high-score records of Play Games.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "blocks_settings.h"
#include "data/Counts.h"
#include "data/SaveKeys.h"
#include "game/TitleMain.h"
#include "platform/Ads.h"
#include "platform/GooglePlayManager.h"

std::string TitleMain::itemCountKey(int i) {
    // No key for a kind that does not exist: reads of "" give the default, writes are refused
    if (i < 0 || i >= int(savekeys::ITEM_COUNTS.size())) return {};
    return savekeys::ITEM_COUNTS[size_t(i)];
}

// ============================================================================
// TitleMain::SaveInfo
// ============================================================================
void TitleMain::SaveInfo() {
    auto* store = ox::Settings::getInstance();
    store->setIntegerForKey(savekeys::HIGH_SCORE, game_.highScore());
    for (int i = 0; i < 3; ++i) store->setIntegerForKey(itemCountKey(i), game_.stock(i));
    // The stocks are saved, so the starting gift has been given for good.
    store->setBoolForKey(savekeys::START, true);
    store->setIntegerForKey(savekeys::JEWEL, game_.jewels());
    // Handed to the store's background writer: a drop saves, and writing and syncing the
    // file here cost the frame 0.7 ms. The store is written at once on leaving the app.
    store->flushIfChanged();
}

// ============================================================================
// TitleMain::InitInfo
// ============================================================================
void TitleMain::InitInfo() {
    auto* store = ox::Settings::getInstance();
    game_.setHighScore(store->getIntegerForKey(savekeys::HIGH_SCORE));
    reviewed = store->getBoolForKey(savekeys::REVIEW);
    game_.setCollectedJewels(counts::loaded(store->getIntegerForKey(savekeys::DELETE_JEWEL)));
    game_.setDealCount(0);
    pickupSoundPlayed = false;

    createBanner(settings::BANNER_AD_UNIT, AdPosition::Bottom);

    soundOff = store->getBoolForKey(savekeys::SOUND);

    // The buttons load their stocks: the saved ones, or the gift of three while none is saved.
    for (int i = 0; i < 3; ++i) createItemButton(i);

    game_.setHighScore(std::max(0, game_.highScore()));
}

// ============================================================================
// TitleMain::highScoreCheck
// ============================================================================
void TitleMain::highScoreCheck() {
    static const std::pair<int, const char*> kScoreAchievements[] = {
        {1000, settings::ACH_SCORE_1000},   {3000, settings::ACH_SCORE_3000},
        {5000, settings::ACH_SCORE_5000},   {10000, settings::ACH_SCORE_10000},
        {20000, settings::ACH_SCORE_20000}, {30000, settings::ACH_SCORE_30000},
        {50000, settings::ACH_SCORE_50000}, {100000, settings::ACH_SCORE_100000},
    };
    const int h = game_.highScore();
    const bool signedIn = GooglePlayManager::isAuth();
    // Unlocking again on every call is harmless: the service ignores repeats.
    for (const auto& [threshold, id] : kScoreAchievements) {
        if (h >= threshold && signedIn) GooglePlayManager::UnlockAchievement(id);
    }
    if (signedIn) {
        GooglePlayManager::SubmitHighScore(settings::LB_HIGH_SCORE, static_cast<uint64_t>(h));
    } else {
        GooglePlayManager::BeginUserInitiatedSignIn();
    }
}
