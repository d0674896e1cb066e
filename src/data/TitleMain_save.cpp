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
    store->setIntegerForKey(savekeys::HIGH_SCORE, highScore);
    for (int i = 0; i < 3; ++i) store->setIntegerForKey(itemCountKey(i), items[i]->stock);
    // The stocks are saved, so the starting gift has been given for good.
    store->setBoolForKey(savekeys::START, true);
    store->setIntegerForKey(savekeys::JEWEL, jewels);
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
    highScore = store->getIntegerForKey(savekeys::HIGH_SCORE);
    reviewed = store->getBoolForKey(savekeys::REVIEW);
    collectedJewels = counts::loaded(store->getIntegerForKey(savekeys::DELETE_JEWEL));
    dealCount = 0;
    pickupSoundPlayed = false;

    createBanner(settings::BANNER_AD_UNIT, AdPosition::Bottom);

    soundOff = store->getBoolForKey(savekeys::SOUND);

    // The buttons load their stocks: the saved ones, or the gift of three while none is saved.
    for (int i = 0; i < 3; ++i) createItemButton(i);

    highScore = std::max(0, highScore);
    // What was loaded is what the store holds; the hook writes only what changes from here.
    noteKept();
}

// ============================================================================
// TitleMain::keepShownProgress, the store's write hook
// ============================================================================
void TitleMain::noteKept() {
    kept.highScore = highScore;
    kept.jewels = jewels;
    for (int i = 0; i < 3; ++i) kept.stocks[i] = items[i] ? items[i]->stock : 0;
}

void TitleMain::keepShownProgress() {
    // Between the save points the fields run ahead of the store; whatever writes the store
    // (the end of every frame, leaving the screen, the end of the run) first gets the
    // record, the jewels and the stocks as the screen shows them. Only values that changed
    // are set, so a loaded value the game corrected (a negative count) stays as stored
    // until it changes.
    auto* store = ox::Settings::getInstance();
    if (highScore != kept.highScore) store->setIntegerForKey(savekeys::HIGH_SCORE, highScore);
    if (jewels != kept.jewels) store->setIntegerForKey(savekeys::JEWEL, jewels);
    // The stocks only once a save has recorded them: until then the buttons hold the
    // first run's gift, which "START" says is still to be given.
    if (store->getBoolForKey(savekeys::START)) {
        for (int i = 0; i < 3; ++i) {
            if (items[i] && items[i]->stock != kept.stocks[i])
                store->setIntegerForKey(itemCountKey(i), items[i]->stock);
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
    static const std::pair<int, const char*> kScoreAchievements[] = {
        {1000, settings::ACH_SCORE_1000},   {3000, settings::ACH_SCORE_3000},
        {5000, settings::ACH_SCORE_5000},   {10000, settings::ACH_SCORE_10000},
        {20000, settings::ACH_SCORE_20000}, {30000, settings::ACH_SCORE_30000},
        {50000, settings::ACH_SCORE_50000}, {100000, settings::ACH_SCORE_100000},
    };
    const int h = highScore;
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
    // The tutorial is not kept: it starts over as it always has. An item being used is
    // kept as it was before the use until its effect has settled.
    const int state = gameState == STATE_PAUSE ? savedState : gameState;
    if (!tutorialDone || tutorialStep != -1) return false;
    switch (state) {
        case STATE_PLAY:
        case STATE_DRAG:
        case STATE_DEAL:
        case STATE_CHECK:
        case STATE_ITEM:
        case STATE_SETTLE:
        case STATE_NO_MOVE:
        case STATE_ITEM_SETTLE:
            return true;
        default:
            return false;
    }
}

saved::Game TitleMain::savedGame() const {
    saved::Game game;
    for (int x = 0; x < rules::BOARD_SIZE; ++x) {
        for (int y = 0; y < rules::BOARD_SIZE; ++y) {
            const C_Block& square = *boardCells[x][y];
            // A cleared square is empty at once, though its block is still vanishing
            game.board[x][y] = {square.kind,
                                rules::emptyByKind(square.kind) ? saved::PLAIN_PICTURE : pictureOf(square)};
        }
    }
    for (int p = 0; p < 3; ++p) {
        saved::Piece& piece = game.tray[p];
        const std::vector<C_Block*> cells = occupiedCells(p);
        piece.available = !cells.empty();
        if (!piece.available) continue;
        piece.shape = tray[p]->shapeIndex;
        piece.kind = cells.front()->kind;
        piece.picture = std::max(0, pictureOf(*cells.front()));
        for (int x = 0; x < 5; ++x) {
            for (int y = 0; y < 5; ++y) {
                const C_Block* cell = pieceCells[p][x][y].get();
                piece.cells[x][y] = cell && !rules::emptyByKind(cell->kind);
            }
        }
    }
    game.score = score;
    game.bestPulsed = bestPulsed;
    for (int i = 0; i < 3; ++i) game.stocks[i] = items[i]->stock;
    game.dealCount = dealCount;
    game.blockRates = blockRates;
    game.randState = randState;
    game.pickupPending = pickupPending;
    return game;
}

void TitleMain::keepGameInProgress(bool now) {
    GameKeeper& keeper = GameKeeper::instance();
    if (!gameInProgress()) {
        keeper.forget(now);
        return;
    }
    // While an item takes effect the stock is already spent but the pieces not yet
    // changed: the game stays kept as it was before the item.
    const int state = gameState == STATE_PAUSE ? savedState : gameState;
    if (state != STATE_ITEM_SETTLE)
        keeper.keep(savedGame(), now);
    else if (now)
        keeper.flush();
}

bool TitleMain::resumeKeptGame() {
    // Only a player past the tutorial has games to come back to
    if (!tutorialDone) return false;
    const std::optional<saved::Game> kept = GameKeeper::instance().load();
    if (!kept) return false;
    const saved::Game& game = *kept;

    // The board and the offers as they were
    for (int x = 0; x < rules::BOARD_SIZE; ++x) {
        for (int y = 0; y < rules::BOARD_SIZE; ++y)
            showSquare(x, y, game.board[x][y].kind, game.board[x][y].picture);
    }
    for (int p = 0; p < 3; ++p) {
        const saved::Piece& saved = game.tray[p];
        C_BlockManager& piece = *tray[p];
        piece.cellCount = piece.columns = piece.rows = 0;
        piece.left = piece.right = piece.bottom = piece.top = 0.f;
        piece.shapeIndex = saved.shape;
        for (int x = 0; x < 5; ++x) {
            for (int y = 0; y < 5; ++y) workShape[x][y] = saved.available && saved.cells[x][y] ? 1 : 0;
        }
        buildPieceCells(p, "Block/B1.png", saved.kind, saved.picture, 26.25f);
        if (saved.available) {
            placePieceInSlot(p, 4);
        } else {
            piece.available = false;
        }
    }
    SetInitMidPos();

    // The counts and the deal state
    score = game.score;
    highScore = std::max(highScore, score);
    bestPulsed = game.bestPulsed;
    for (int i = 0; i < 3; ++i) {
        items[i]->stock = game.stocks[i];
        CreateItem(i);
    }
    updateItem();
    dealCount = game.dealCount;
    blockRates = game.blockRates;
    randState = game.randState;
    pickupPending = game.pickupPending;
    allSlotsOpen = true;
    titleDealDone = true;
    selectedPiece = 3;
    UpdateScore();

    // The play screen comes in behind the pause window; resuming finds the move (or its absence)
    titleGuide->setVisible(false);
    titleGuide->stopAllActions();
    slideToPlay();
    savedState = STATE_CHECK;
    gameState = STATE_PAUSE;
    pauseWindow->setVisible(true);
    return true;
}
