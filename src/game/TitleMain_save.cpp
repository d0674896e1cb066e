// TitleMain: saved progress in the settings store, and the high-score records of Play Games.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "blocks_settings.h"
#include "data/Counts.h"
#include "data/GameKeeper.h"
#include "data/SaveKeys.h"
#include "game/TitleMain.h"
#include "platform/Ads.h"
#include "platform/GooglePlayManager.h"

namespace {

// The layer whose values the store's write hook hands over (the newest one created).
TitleMain* keepingLayer = nullptr;

}  // namespace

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
    noteKept();
    // Handed to the store's background writer: a drop saves, and writing and syncing the
    // file here cost the frame 0.7 ms. The store is written at once on leaving the app.
    // A save point comes in the middle of a move, so the game in progress is not kept
    // from here but at the end of the frame, once the move is whole.
    inSavePoint = true;
    store->flushIfChanged();
    inSavePoint = false;
}

// ============================================================================
// TitleMain::InitInfo
// ============================================================================
void TitleMain::InitInfo() {
    auto* store = ox::Settings::getInstance();
    game_.setHighScore(store->getIntegerForKey(savekeys::HIGH_SCORE));
    review_.setReviewed(store->getBoolForKey(savekeys::REVIEW));
    game_.setCollectedJewels(counts::loaded(store->getIntegerForKey(savekeys::DELETE_JEWEL)));
    game_.setDealCount(0);
    pickupSoundPlayed = false;

    createBanner(settings::BANNER_AD_UNIT, AdPosition::Bottom);

    soundOff = store->getBoolForKey(savekeys::SOUND);

    // The buttons load their stocks: the saved ones, or the gift of three while none is saved.
    for (int i = 0; i < 3; ++i) createItemButton(i);

    game_.setHighScore(std::max(0, game_.highScore()));
    // What was loaded is what the store holds; the hook writes only what changes from here.
    noteKept();
}

// ============================================================================
// TitleMain::keepShownProgress, the store's write hook
// ============================================================================
void TitleMain::noteKept() {
    kept.highScore = game_.highScore();
    kept.jewels = game_.jewels();
    for (int i = 0; i < 3; ++i) kept.stocks[i] = game_.stock(i);
}

void TitleMain::keepShownProgress() {
    // Between the save points the model runs ahead of the store; whatever writes the store
    // (the end of every frame, leaving the screen, the end of the run) first gets the
    // record, the jewels and the stocks as the screen shows them. Only values that changed
    // are set, so a loaded value the game corrected (a negative count) stays as stored
    // until it changes.
    auto* store = ox::Settings::getInstance();
    if (game_.highScore() != kept.highScore) store->setIntegerForKey(savekeys::HIGH_SCORE, game_.highScore());
    if (game_.jewels() != kept.jewels) store->setIntegerForKey(savekeys::JEWEL, game_.jewels());
    // The stocks only once a save has recorded them: until then the buttons hold the
    // first run's gift, which "START" says is still to be given.
    // Looked up only when a stock changed: this runs at the end of every frame.
    bool stocksChanged = false;
    for (int i = 0; i < 3; ++i) stocksChanged = stocksChanged || game_.stock(i) != kept.stocks[i];
    if (stocksChanged && store->getBoolForKey(savekeys::START)) {
        for (int i = 0; i < 3; ++i) {
            if (game_.stock(i) != kept.stocks[i]) store->setIntegerForKey(itemCountKey(i), game_.stock(i));
        }
    }
    noteKept();
}

void TitleMain::startKeepingProgress() {
    keepingLayer = this;
    ox::Settings::getInstance()->setWriteHook([this](bool now) {
        keepShownProgress();
        if (!inSavePoint) keepGameInProgress(now);
    });
}

void TitleMain::stopKeepingProgress() {
    if (keepingLayer != this) return;
    keepingLayer = nullptr;
    ox::Settings::getInstance()->setWriteHook({});
}

// ============================================================================
// TitleMain::highScoreCheck
// ============================================================================
void TitleMain::highScoreCheck() {
    highScoreCheck(game_.highScore());
}

void TitleMain::highScoreCheck(int h) {
    static const std::pair<int, const char*> kScoreAchievements[] = {
        {1000, settings::ACH_SCORE_1000},   {3000, settings::ACH_SCORE_3000},
        {5000, settings::ACH_SCORE_5000},   {10000, settings::ACH_SCORE_10000},
        {20000, settings::ACH_SCORE_20000}, {30000, settings::ACH_SCORE_30000},
        {50000, settings::ACH_SCORE_50000}, {100000, settings::ACH_SCORE_100000},
    };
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

// ============================================================================
// The game in progress: kept while it lasts, resumed at the next start
// ============================================================================
namespace {

// The picture a cell is drawn with: a block colour 0..8, or the plain square.
int pictureOf(const C_Block& cell) {
    const ox::Texture2D* texture = cell.getTexture();
    if (texture == nullptr) return saved::PLAIN_PICTURE;
    for (int colour = 0; colour < saved::COLOURS; ++colour) {
        if (texture->getPath() == TitleMain::blockImage(colour)) return colour;
    }
    return saved::PLAIN_PICTURE;
}

}  // namespace

bool TitleMain::gameInProgress() const {
    // The tutorial is not kept: it starts over as it always has.
    const puzzle::Phase phase = game_.phase() == STATE_PAUSE ? game_.savedPhase() : game_.phase();
    if (!tutorial_.done() || tutorial_.step() != -1) return false;
    // A board with no move left but items held is still a game to come back to.
    return puzzle::isBoardPlay(phase) || phase == STATE_NO_MOVE;
}

saved::Game TitleMain::savedGame() const {
    // The model holds the game; the pictures the blocks are drawn with are the view's.
    saved::Game game;
    for (int x = 0; x < rules::BOARD_SIZE; ++x) {
        for (int y = 0; y < rules::BOARD_SIZE; ++y) {
            const int kind = game_.square(x, y).kind;
            // A cleared square is empty at once, though its block is still vanishing
            game.board[x][y] = {
                kind, rules::emptyByKind(kind) ? saved::PLAIN_PICTURE : pictureOf(*boardCells[x][y])};
        }
    }
    for (int p = 0; p < 3; ++p) {
        const puzzle::Offer& offer = game_.offer(p);
        const std::vector<C_Block*> cells = occupiedCells(p);
        saved::Piece& piece = game.tray[p];
        piece.available = offer.available && !cells.empty();
        if (!piece.available) continue;
        piece.shape = offer.shape;
        piece.turns = offer.turns;
        piece.kind = offer.kind;
        piece.picture = std::max(0, pictureOf(*cells.front()));
        piece.cells = offer.cells;
    }
    game.score = game_.score();
    game.bestPulsed = bestPulsed;
    for (int i = 0; i < 3; ++i) game.stocks[i] = game_.stock(i);
    game.dealCount = game_.dealCount();
    game.blockRates = game_.rates();
    game.randSeed = game_.generator().seedValue();
    game.randState = game_.generator().state();
    game.pickupPending = game_.pickupPending();
    return game;
}

void TitleMain::keepGameInProgress(bool now) {
    GameKeeper& keeper = GameKeeper::instance();
    // A keeper that keeps nothing (self-play) needs no picture of the game.
    if (!keeper.enabled()) return;
    if (!gameInProgress()) {
        keeper.forget(now);
        return;
    }
    // While an item takes effect the stock is already spent but the pieces not yet
    // changed: the game stays kept as it was before the item.
    const puzzle::Phase phase = game_.phase() == STATE_PAUSE ? game_.savedPhase() : game_.phase();
    if (phase != STATE_ITEM_SETTLE)
        keeper.keep(savedGame(), now);
    else if (now)
        keeper.flush();
}

bool TitleMain::resumeKeptGame() {
    // Only a player past the tutorial has games to come back to
    if (!tutorial_.done()) return false;
    const std::optional<saved::Game> kept = GameKeeper::instance().load();
    if (!kept) return false;
    const saved::Game& game = *kept;

    // The board as it was, each block in the picture it had
    for (int x = 0; x < rules::BOARD_SIZE; ++x) {
        for (int y = 0; y < rules::BOARD_SIZE; ++y) game_.putBlock(x, y, game.board[x][y].kind);
    }
    showBoard();
    for (int x = 0; x < rules::BOARD_SIZE; ++x) {
        for (int y = 0; y < rules::BOARD_SIZE; ++y) {
            const saved::Square& square = game.board[x][y];
            if (!rules::emptyByKind(square.kind) && square.picture != saved::PLAIN_PICTURE)
                boardCells[x][y]->setTexture(blockImage(square.picture));
        }
    }
    // The offers as they were
    game_.resetOfferCounts();
    for (int p = 0; p < 3; ++p) {
        const saved::Piece& offer = game.tray[p];
        C_BlockManager& piece = *tray[p];
        piece.columns = piece.rows = 0;
        piece.left = piece.right = piece.bottom = piece.top = 0.f;
        game_.offerShape(p, offer.shape, offer.turns, offer.picture);
        game_.offerCells(p, offer.available ? offer.cells : rules::Shape{},
                         offer.available ? int(rules::cellsOf(offer.cells).size()) : 0);
        game_.setOfferKind(p, offer.kind);
        game_.setOfferAvailable(p, offer.available);
        buildPieceCells(p, "Block/B1.png", 26.25f);
        if (offer.available) placePieceInSlot(p, 4);
    }
    SetInitMidPos();

    // The counts and the deal state
    game_.setScore(game.score);
    game_.setHighScore(std::max(game_.highScore(), game.score));
    bestPulsed = game.bestPulsed;
    for (int i = 0; i < 3; ++i) {
        game_.setStock(i, game.stocks[i]);
        CreateItem(i);
    }
    updateItem();
    game_.setDealCount(game.dealCount);
    game_.setRates(game.blockRates);
    game_.restoreGenerator(game.randSeed, game.randState);
    game_.setPickupPending(game.pickupPending);
    game_.setTitleDealDone(true);
    allSlotsOpen = true;
    selectedPiece = 3;
    UpdateScore();

    // The play screen comes in behind the pause window; resuming finds the move (or its absence)
    nodes_.titleGuide->setVisible(false);
    nodes_.titleGuide->stopAllActions();
    slideToPlay();
    game_.setSavedPhase(STATE_CHECK);
    game_.setPhase(STATE_PAUSE);
    pause_.show();
    return true;
}
