// TitleMain: creation, the per-frame state machine and the routing of touches and the Back key.
#include "game/TitleMain.h"

#include "audio/SoundPlay.h"
#include "data/Counts.h"
#include "data/SaveKeys.h"
#include "game/KeyPlay.h"
#include "platform/AdmobHelper.h"
#include "platform/GooglePlayManager.h"
#include "platform/Rewards.h"
#include "puzzle/BoardGeometry.h"
#include "util/Autorelease.h"

// [SECTION] Creation

// ---------------------------------------------------------------------------
// TitleMain::createScene
// ---------------------------------------------------------------------------
ox::Scene* TitleMain::createScene() {
    ox::Scene* scene = ox::Scene::create();
    if (TitleMain* layer = TitleMain::create()) scene->addChild(layer, 0, 0);
    GooglePlayManager::startGooglePlayLogin();
    return scene;
}

// ---------------------------------------------------------------------------
// TitleMain::create
// ---------------------------------------------------------------------------
TitleMain* TitleMain::create() {
    // The host's jewel rewards go to whichever game layer is running when they come
    setJewelRewardHandler([](JewelReward reward) {
        if (reward == JewelReward::Video) {
            ReviewScreen::videoPlusJewel();
        } else {
            ReviewScreen::reviewJewel();
        }
    });
    auto* layer = new TitleMain();
    return autoreleasedIf(layer, layer->init());
}

// ---------------------------------------------------------------------------
// TitleMain::TitleMain
// ---------------------------------------------------------------------------
TitleMain::TitleMain() {
    // Day check, texts and the data-sheet weights
    ReviewScreen::getDayFunc();
    initStr();
    initRate();
    tutorial_.setDone(ox::Settings::getInstance()->getBoolForKey(savekeys::TUTORIAL));
    clearList = ox::RefArray::createWithCapacity(100);
    clearList->retain();
    retryCount = 0;
    // The empty node at z-order 100 has no content and is left out.
    layout_.visibleSize = portraitFrame(ox::Director::getInstance()->getVisibleSize());
    game_.setJewels(counts::loaded(ox::Settings::getInstance()->getIntegerForKey(savekeys::JEWEL)));
    selectedPiece = 0;
    game_.setTitleDealDone(false);
    RandInit();
    game_.setScore(0);
    game_.setHighScore(0);
    tutorial_.setStep(-1);
    setObjectPostion();
    allSlotsOpen = false;
    // The tray
    for (C_BlockManager*& piece : tray) piece = new C_BlockManager();
    // The board, row by row
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) InitBlock(x, y);
    }
    // The title screen and the record check
    title_.InputUiWindow();
    highScoreCheck();
}

// ---------------------------------------------------------------------------
// TitleMain::~TitleMain
// ---------------------------------------------------------------------------
TitleMain::~TitleMain() {
    stopKeepingProgress();
    for (C_BlockManager* piece : tray) delete piece;
    if (clearList) clearList->release();
}

// ---------------------------------------------------------------------------
// TitleMain::init (creation-time set-up)
// ---------------------------------------------------------------------------
bool TitleMain::init() {
    if (!ox::Layer::init()) return false;
    placeInFrame();
    GetBlockData();
    CreateGameScene();
    // A game an earlier run left unfinished comes back, paused
    resumeKeptGame();
    startKeepingProgress();
    scheduleUpdate();
    setKeyboardEnabled(true);
    keyPlay = KeyPlay::create(*this);
    addChild(keyPlay, 20);
    return true;
}

// ---------------------------------------------------------------------------
// TitleMain::CreateGameScene
// ---------------------------------------------------------------------------
void TitleMain::CreateGameScene() {
    ox::Sprite* background = ox::Sprite::create("BG.png");
    background->setPosition(fullScreenPicturePosition());
    addChild(background, 0);
    extendBackground(background);

    ox::LayerColor* backdrop = ox::LayerColor::create(ox::Color4B(254, 253, 252, 255), 10000.f, 10000.f);
    backdrop->setPosition(-2000.f, -3000.f);
    addChild(backdrop, -2);

    InitInfo();
    GameInit();
    DataInit();
}

// ---------------------------------------------------------------------------
// TitleMain::DataInit: dealing weights w0..w5 per level
// ---------------------------------------------------------------------------
void TitleMain::DataInit() {
    std::map<int, std::vector<int>> levels;
    levels[1] = {10, 25, 30, 20, 10, 5};
    levels[2] = {10, 25, 25, 23, 11, 6};
    levels[3] = {10, 25, 25, 21, 12, 7};
    levels[4] = {10, 25, 20, 24, 13, 8};
    levels[5] = {10, 23, 20, 24, 14, 9};
    levels[6] = {5, 15, 20, 35, 15, 10};
    levels[7] = {5, 15, 20, 33, 16, 11};
    levels[8] = {5, 15, 20, 31, 17, 12};
    levels[9] = {5, 15, 20, 29, 18, 13};
    levels[10] = {5, 15, 20, 27, 19, 14};
    levels[11] = {3, 10, 15, 37, 20, 15};
    levels[12] = {3, 10, 15, 35, 21, 16};
    levels[13] = {3, 10, 15, 34, 22, 17};
    levels[14] = {3, 10, 15, 31, 23, 18};
    levels[15] = {3, 10, 15, 29, 24, 19};
    levels[16] = {1, 5, 10, 39, 25, 20};
    levels[17] = {1, 5, 10, 37, 26, 21};
    levels[18] = {1, 5, 10, 35, 27, 22};
    levels[19] = {1, 5, 10, 33, 28, 23};
    levels[20] = {1, 5, 10, 31, 29, 24};
    levels[21] = {1, 5, 10, 29, 30, 25};
    game_.setLevels(std::move(levels));
}

// [SECTION] Entry and exit

void TitleMain::onEnter() {
    ox::Layer::onEnter();
    touchListener = ox::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](ox::Touch* t, ox::Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](ox::Touch* t, ox::Event* e) { onTouchMoved(t, e); };
    touchListener->onTouchEnded = [this](ox::Touch* t, ox::Event* e) { onTouchEnded(t, e); };
    touchListener->onTouchCancelled = [this](ox::Touch* t, ox::Event* e) { onTouchCancelled(t, e); };
    ox::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener,
                                                                                              this);
}

void TitleMain::onExit() {
    ox::Director::getInstance()->getEventDispatcher()->removeEventListenersForType(
        ox::EventListener::Type::TouchOneByOne);
    touchListener = nullptr;
    ox::Layer::onExit();
}

// [SECTION] Per-frame step

// ---------------------------------------------------------------------------
// TitleMain::runningActionsOn, anyRunningActionOn: the running actions of the nodes a phase
// waits for
// ---------------------------------------------------------------------------
namespace {

// Offers each node of the groups asked for (the layer, the item buttons, the board, the
// piece cells) to visit until it returns true; true when it did.
template <class Visit>
bool visitWaitedNodes(const TitleMain& layer, bool self, bool itemButtons, bool board, bool pieces,
                      Visit visit) {
    if (self && visit(layer)) return true;
    for (int i = 0; itemButtons && i < 3; ++i) {
        if (layer.itemButton(i) && visit(*layer.itemButton(i))) return true;
    }
    for (int x = 0; board && x < rules::BOARD_SIZE; ++x) {
        for (int y = 0; y < rules::BOARD_SIZE; ++y) {
            if (visit(*layer.boardCell(x, y))) return true;
        }
    }
    for (int p = 0; pieces && p < 3; ++p) {
        for (int x = 0; x < 5; ++x) {
            for (int y = 0; y < 5; ++y) {
                if (layer.pieceCell(p, x, y) && visit(*layer.pieceCell(p, x, y))) return true;
            }
        }
    }
    return false;
}

}  // namespace

int TitleMain::runningActionsOn(bool layer, bool itemButtons, bool board, bool pieces) const {
    int running = 0;
    visitWaitedNodes(*this, layer, itemButtons, board, pieces, [&running](const ox::Node& node) {
        running += node.getNumberOfRunningActions();
        return false;
    });
    return running;
}

bool TitleMain::anyRunningActionOn(bool layer, bool itemButtons, bool board, bool pieces) const {
    // A phase waits while the sum is not zero: the first node with an action decides.
    return visitWaitedNodes(*this, layer, itemButtons, board, pieces,
                            [](const ox::Node& node) { return node.getNumberOfRunningActions() != 0; });
}

// ---------------------------------------------------------------------------
// TitleMain::update
// ---------------------------------------------------------------------------
void TitleMain::update(float dt) {
    switch (game_.phase()) {
        case STATE_DEAL:
            if (anyRunningActionOn(true, false, true, true)) break;
            pickupSoundPlayed = false;
            game_.settle();
            break;
        case STATE_CHECK:
            SetInitMidPos();
            settledMoveTest();
            break;
        case STATE_SETTLE:
        case STATE_TUTORIAL_STEP:
            // Once the layer and the board are still: the move test, or the tutorial's next step
            if (anyRunningActionOn(true, false, true, false)) break;
            if (game_.phase() == STATE_SETTLE) {
                settledMoveTest();
            } else {
                tutorial_.frameStep();
            }
            break;
        case STATE_ITEM_SETTLE:
            if (anyRunningActionOn(true, true, true, true)) break;
            pickupSoundPlayed = false;
            showMoveTest(game_.settle().moveTest);
            break;
        default:
            break;
    }
    SoundPlay::getInstance()->update(dt);
}

// [SECTION] Touches

bool TitleMain::onTouchBegan(ox::Touch* touch, ox::Event*) {
    // Touches come in screen points; the layer lies over the frame.
    touchPoint = convertToNodeSpace(touch->getLocation());
    // One touch at a time
    if (touchLock == 1) return false;
    touchLock = 1;
    heldTouchId = touch->getId();
    // Each check sees the state the checks above it left
    if (game_.phase() == STATE_TUTORIAL) tutorial_._tutorialEventCheck(touchPoint);
    if (game_.phase() == STATE_REVIEW) review_._reviewEventCheck(touchPoint);
    if (game_.phase() == STATE_STORE) {
        store_._storeEventCheck(touchPoint);
        UpdateUiCnt();
    }
    if (game_.phase() == STATE_TITLE) titlePickUp();
    if (game_.phase() == STATE_NO_MOVE) itemPress();
    if (game_.phase() == STATE_PLAY && !itemPress()) trayPickUp();
    // Claimed, whatever the state
    return true;
}

void TitleMain::onTouchMoved(ox::Touch* touch, ox::Event*) {
    touchPoint = convertToNodeSpace(touch->getLocation());
    if (game_.phase() == STATE_DRAG || game_.phase() == STATE_TITLE || game_.phase() == STATE_TUTORIAL)
        BlockMoving();
}

void TitleMain::onTouchEnded(ox::Touch* touch, ox::Event*) {
    touchEndedAt(convertToNodeSpace(touch->getLocation()));
}

// ---------------------------------------------------------------------------
// TitleMain::liftFinger
// ---------------------------------------------------------------------------
void TitleMain::liftFinger() {
    if (touchLock == 1) touchLock = 0;
    nodes_.tileGuide->setVisible(false);
    nodes_.tileGuide->stopAllActions();
    if (game_.phase() == STATE_TITLE) {
        nodes_.titleGuide->setVisible(true);
        nodes_.titleGuide->stopAllActions();
        nodes_.titleGuide->runAction(blinkForever());
    }
}

// ---------------------------------------------------------------------------
// TitleMain::touchEndedAt
// ---------------------------------------------------------------------------
void TitleMain::touchEndedAt(ox::Vec2 location) {
    liftFinger();
    if (game_.phase() == STATE_TUTORIAL) {
        tutorial_._tutorialEventCheckEnded(location);
        return;
    }
    switch (game_.phase()) {
        case STATE_OPTION:
            options_.touchEnded(location);
            break;
        case STATE_PAUSE:
            pause_.touchEnded(location);
            break;
        case STATE_REVIEW:
            review_._reviewEventCheckEnded(location);
            break;
        case STATE_NO_MOVE:
            if (selectedPiece == 3) break;
            itemRelease();  // The model leaves the phase settling
            break;
        case STATE_STORE:
            store_.touchEnded(location);
            break;
        case STATE_DRAG:
        case STATE_TITLE:
            dropPiece();
            break;
        case STATE_ITEM:
            itemRelease();  // The model leaves the phase settling
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// TitleMain::onTouchCancelled: undo what the touch began, commit nothing
// ---------------------------------------------------------------------------
void TitleMain::onTouchCancelled(ox::Touch*, ox::Event*) {
    liftFinger();
    for (auto& column : shadowCells) {
        for (C_Block* preview : column) preview->setVisible(false);
    }
    const auto disarmItem = [this](int i) {
        items[i]->setTexture(itemImage("item/it%02don.png", i));
        items[i]->setScale(1.f);
        selectedPiece = 3;
    };
    switch (game_.phase()) {
        case STATE_DRAG:
            BackBlock();
            break;
        case STATE_TITLE:
            // Only a touch that took the title piece holds it
            if (selectedPiece == 1) BackBlock();
            break;
        case STATE_TUTORIAL: {
            const int item = TutorialScreen::tutorialItemOfStep(tutorial_.step());
            if (item < 0 && selectedPiece >= 0 && selectedPiece <= 2) BackBlock();
            if (item >= 0 && selectedPiece == item) disarmItem(item);
            tutorial_.touchCancelled();
            break;
        }
        case STATE_ITEM:
            disarmItem(selectedPiece);
            game_.disarmItem();
            break;
        case STATE_NO_MOVE:
            if (selectedPiece != 3) disarmItem(selectedPiece);
            break;
        case STATE_STORE:
            store_.touchCancelled();
            break;
        case STATE_REVIEW:
            review_.touchCancelled();
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// TitleMain::cancelHeldTouch: an interruption ends the touch being handled
// ---------------------------------------------------------------------------
void TitleMain::cancelHeldTouch() {
    if (touchLock != 1) return;
    // Cancelled through the dispatcher, so the rest of that touch (its moves and its end)
    // never reaches the layer: a piece put back is not dropped later where the finger lifts.
    ox::Director::getInstance()->getEventDispatcher()->dispatchTouchCancelled(heldTouchId);
    // A lock left by a touch the dispatcher no longer knows is undone all the same
    if (touchLock == 1) onTouchCancelled(nullptr, nullptr);
}

void TitleMain::pauseForInterruption() {
    pause_.gamePause();
}

// [SECTION] Back key

void TitleMain::onKeyReleased(ox::KeyCode code, ox::Event*) {
    // With a piece taken by keys, the Back key (Escape, a controller's B) puts it back instead.
    if (code == ox::KeyCode::BACK && !keyPlay->backKeyPutsBack()) backKey();
}

// ---------------------------------------------------------------------------
// TitleMain::backKey
// ---------------------------------------------------------------------------
void TitleMain::backKey() {
    // Whatever the finger holds goes back first: a held piece to its slot, an armed item
    // disarmed, so that the pause keeps the state they interrupted
    cancelHeldTouch();
    if (PauseScreen::pausableState(game_.phase())) {
        pause_.open();
        return;
    }
    switch (game_.phase()) {
        case STATE_TITLE:
            AdmobHelper::gameOver();
            break;
        case STATE_STORE:
            store_.backKey();
            break;
        case STATE_PAUSE:
            pause_.menuResume();
            break;
        case STATE_OPTION:
            options_.hide();
            store_.hide();
            game_.setPhase(STATE_TITLE);
            break;
        case STATE_REVIEW:
            review_.close();
            break;
        default:
            break;
    }
}

// [SECTION] Board coordinates

float TitleMain::X(int column) const {
    return squareCentre(column, 0).x;
}
float TitleMain::Y(int row) const {
    return squareCentre(0, row).y;
}
float TitleMain::Xm() const {
    return (X(0) + X(9)) / 2.f;
}

// [SECTION] The screens' glue

void TitleMain::soundChange() {
    if (game_.phase() != STATE_PAUSE && game_.phase() != STATE_OPTION) return;
    if (soundOff) SoundPlay::getInstance()->playInstantEffect("do.mp3", false, 0.5f);
    soundOff = !soundOff;
    pause_.showSound(soundOff);
    options_.showSound(soundOff);
    ox::Settings::getInstance()->setBoolForKey(savekeys::SOUND, soundOff);
}
