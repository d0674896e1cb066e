// TitleMain: the six-step tutorial - its board, the pointer and pictures, and the touches of each step.
#include <string>

#include "audio/SoundPlay.h"
#include "game/TitleMain.h"

namespace {

// The tutorial board, row 9 first: '#' a block of a random colour, '.' an empty cell.
const char* const kTutorialBoard[10] = {
    "....#.....",  // row 9
    "....#.....",  // row 8
    "##..######",  // row 7
    "##.#######",  // row 6
    "##..######",  // row 5
    "....#.....",  // row 4
    "####.#####",  // row 3
    "######...#",  // row 2
    "....#.....",  // row 1
    "....#.....",  // row 0
};

// Steps 0, 2 and 5 drag the piece of slot 0, 2 and 1; steps 1, 3 and 4 use item 0, 1 and 2.
int dragSlotOfStep(int step) {
    switch (step) {
        case 0:
            return 0;
        case 2:
            return 2;
        case 5:
            return 1;
        default:
            return -1;
    }
}

// The picture shown once step `step` (0..4) has succeeded.
std::string nextBlinkPicture(int step) {
    return "tutorial_blink/tutorial_b0" + std::to_string(step + 2) + ".png";
}

// The tutorial darkens the screen while its picture explains the step.
void shadeScreen(bool dark) {
    ox::Director::getInstance()->setClearColor(dark ? ox::Color4F(0.69f, 0.69f, 0.69f, 1.f)
                                                    : ox::Color4F(1.f, 1.f, 1.f, 1.f));
}

// The drop guide and its child blink (fade in 0.5 s, fade out 0.5 s, forever) or go away.
void showDropGuide(ox::Sprite* guide, bool show) {
    const ox::NodeList& children = guide->getChildren();
    std::vector<ox::Node*> nodes(children.begin(), children.end());
    nodes.insert(nodes.begin(), guide);
    for (ox::Node* node : nodes) {
        node->stopAllActions();
        node->setVisible(show);
        if (show) {
            node->runAction(TitleMain::blinkForever());
        }
    }
}

}  // namespace

bool TitleMain::isTutorial() const {
    return game_.phase() == STATE_TUTORIAL;
}

bool TitleMain::isTutorialAction() const {
    return game_.phase() == STATE_TUTORIAL_STEP;
}

// ============================================================================
// TitleMain::menuTuto
// ============================================================================
void TitleMain::menuTuto() {
    if (game_.phase() != STATE_TITLE) return;
    game_.setTutorialDone(false);
    allSlotsOpen = false;
    game_.setTitleDealDone(true);
    // The board empties; the clearing that follows moves on to STATE_TUTORIAL_STEP, and the
    // deal 0.3 s later is the tutorial deal.
    runAction(ox::Sequence::create({
        ox::CallFunc::create([this] { removeAllBlock(); }),
        ox::DelayTime::create(0.3f),
        ox::CallFunc::create([this] { CreateNewBlock(); }),
    }));
    // Every item can be used in the tutorial, whatever its stock.
    for (int i = 0; i < 3; ++i) {
        items[i]->setTexture(itemImage("item/it%02don.png", i));
        items[i]->enabled = true;
    }
}

// ============================================================================
// TitleMain::initTutoBlock
// ============================================================================
void TitleMain::initTutoBlock() {
    for (int a = 0; a < 10; ++a) {
        for (int b = 0; b < 10; ++b) {
            C_Block* cell = boardCells[a][b];
            C_Block* preview = shadowCells[a][b];
            cell->setVisible(true);
            preview->setVisible(false);
            preview->f_SetColor(9);
            cell->setPosition(squareCentre(a, b));
            preview->setPosition(cell->getPosition());
            preview->setOpacity(100);
            cell->setScale(0.f);
            cell->setOpacity(0);

            if (kTutorialBoard[9 - b][a] == '#') {
                const int colour = Rand(0, 8);
                game_.commitSquares({{a, b}}, colour);
                cell->setTexture(blockImage(colour));
                cell->runAction(
                    ox::Spawn::create({ox::FadeIn::create(0.2f), ox::ScaleTo::create(0.2f, 1.0f)}));
            } else {
                cell->setTexture("Block/BasicBlock.png");
                game_.clearSquare(a, b);
                cell->RecycleBlock();
            }
        }
    }
}

// ============================================================================
// TitleMain::actionTutorial, TitleMain::stopActionTutorial
// ============================================================================
void TitleMain::actionTutorial() {
    const int slot = dragSlotOfStep(tutorialStep);
    if (slot >= 0) actionUserBlock(slot);
    const int item = TitleMain::tutorialItemOfStep(tutorialStep);
    if (item >= 0) actionitem(item);
}

void TitleMain::stopActionTutorial() {
    for (int p = 0; p < 3; ++p) {
        for (C_Block* cell : shapeCells(p)) cell->stopAllActions();
    }
}

// ============================================================================
// The pointer: TitleMain::tutorialGuidePosition, _tutorialGuidePlay, _tutorialGuideStop
// ============================================================================
ox::Vec2 TitleMain::tutorialGuidePosition(int step) const {
    const int item = TitleMain::tutorialItemOfStep(step);
    // NOTE: above an item button the bobbing pointer would cover the piece of the tray
    // slot over it; it points at the button from its left instead, turned a quarter,
    // bobbing over the button's height (half the pointer at its largest scale, 1.3, and
    // a gap of 8 beside the button's half width of 31).
    if (item >= 0) return items[item]->getPosition() + ox::Vec2(-(31.f + 8.f + 32.f * 1.3f), -15.5f);
    switch (step) {
        case 2:
            return {(X(7) + X(8)) / 2.f, Y(0) - 31.f};
        case 5:
            return {X(4) + 15.5f, Y(0) - 31.f};
        default:  // Home, below the board over tray slot 0
            return {(X(1) + X(2)) / 2.f, Y(0) - 31.f};
    }
}

void TitleMain::placeTutorialGuide(int step) {
    nodes_.tutorialGuide->setPosition(tutorialGuidePosition(step));
    // Pointing right at an item button, down at a tray piece.
    nodes_.tutorialGuide->setRotation(TitleMain::tutorialItemOfStep(step) >= 0 ? -90.f : 0.f);
}

void TitleMain::_tutorialGuidePlay() {
    if (tutorialGuideOn) return;
    tutorialGuideOn = true;
    nodes_.tutorialGuide->setVisible(true);
    // Bob up and down while breathing between 1.0 and 1.3.
    nodes_.tutorialGuide->runAction(ox::RepeatForever::create(ox::Spawn::create({
        ox::Sequence::create(
            {ox::MoveBy::create(0.5f, ox::Vec2(0.f, 31.f)), ox::MoveBy::create(0.5f, ox::Vec2(0.f, -31.f))}),
        ox::Sequence::create({ox::ScaleTo::create(0.5f, 1.0f), ox::ScaleTo::create(0.5f, 1.3f)}),
    })));
}

void TitleMain::_tutorialGuideStop() {
    if (!tutorialGuideOn) return;
    tutorialGuideOn = false;
    nodes_.tutorialGuide->stopAllActions();
    nodes_.tutorialGuide->setVisible(false);
    nodes_.tutorialGuide->setScale(1.0f);
    placeTutorialGuide(tutorialStep);
}

ox::Sprite* TitleMain::tutorialDropGuide() const {
    switch (tutorialStep) {
        case 0:
            return nodes_.guideBrick2;
        case 2:
            return nodes_.guideBrick3;
        case 5:
            return nodes_.guideBrick4;
        default:
            return nullptr;
    }
}

void TitleMain::replayTutorialHints() {
    _tutorialGuidePlay();
    nodes_.tutorialBlink->setVisible(true);
    shadeScreen(true);
}

// ============================================================================
// TitleMain::_tutorialEventCheck
// ============================================================================
void TitleMain::_tutorialEventCheck(ox::Vec2 point) {
    const int slot = dragSlotOfStep(tutorialStep);
    if (slot >= 0) {
        if (slotAt(point) != slot || !game_.offer(slot).available) {
            selectedPiece = 3;
            return;
        }
        selectedPiece = slot;
        nodes_.tutorialBlink->setVisible(false);
        shadeScreen(false);
        showDropGuide(tutorialDropGuide(), true);
        _tutorialGuideStop();
        stopActionTutorial();
        BlockMoving();
        return;
    }

    const int i = TitleMain::tutorialItemOfStep(tutorialStep);
    if (i < 0 || !items[i]->enabled) return;
    if (!itemTouchArea(i).containsPoint(point)) {
        selectedPiece = 3;
        return;
    }
    items[i]->setTexture(itemImage("item/it%02doff.png", i));
    items[i]->setScale(0.9f);
    if (!soundOff) SoundPlay::getInstance()->playInstantEffect("do.mp3", false, 0.5f);
    selectedPiece = i;
    _tutorialGuideStop();
    nodes_.tutorialBlink->setVisible(false);
    shadeScreen(false);
}

// ============================================================================
// TitleMain::_tutorialEventCheckEnded
// ============================================================================
void TitleMain::_tutorialEventCheckEnded(ox::Vec2 point) {
    const int slot = dragSlotOfStep(tutorialStep);
    if (slot >= 0) {
        ox::Sprite* guide = tutorialDropGuide();
        for (auto& column : shadowCells) {
            for (C_Block* preview : column) preview->setVisible(false);
        }
        if (!soundOff) SoundPlay::getInstance()->playInstantEffect("drop.mp3", false, 0.5f);

        if (selectedPiece == slot && CheckBlock()) {
            if (tutorialStep == 5) {
                nodes_.tutorialBlink->setVisible(false);
                shadeScreen(false);
            } else {
                nodes_.tutorialBlink->setTexture(nextBlinkPicture(tutorialStep));
                placeTutorialGuide(tutorialStep + 1);
            }
            FullBlock();  // Its clearing ends in STATE_TUTORIAL_STEP
        } else {
            replayTutorialHints();
            BackBlock();  // Returns a held piece and restarts the step's pulse
        }
        showDropGuide(guide, false);
        return;
    }

    const int i = TitleMain::tutorialItemOfStep(tutorialStep);
    if (i < 0) return;
    items[i]->setTexture(itemImage("item/it%02don.png", i));
    // Restart the pulse; a second one on top would stack with every missed tap.
    items[i]->stopAllActions();
    actionitem(i);
    if (selectedPiece != i) {
        replayTutorialHints();
        return;
    }

    nodes_.tutorialBlink->setTexture(nextBlinkPicture(tutorialStep));
    items[i]->stopAllActions();
    items[i]->setScale(1.0f);
    switch (tutorialStep) {
        case 1:
            runDelayedPieceEffect(&TitleMain::rotateArray);
            placeTutorialGuide(2);
            game_.setPhase(STATE_TUTORIAL_STEP);
            break;
        case 3:
            deleteRandSix();  // Centred on (4, 5) in the tutorial
            DeleteBlock();    // Ends in STATE_TUTORIAL_STEP
            placeTutorialGuide(4);
            break;
        case 4:
            runDelayedPieceEffect(&TitleMain::changeOneBlock);
            placeTutorialGuide(5);
            game_.setPhase(STATE_TUTORIAL_STEP);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// TitleMain::tutorialItemOfStep
// ---------------------------------------------------------------------------
int TitleMain::tutorialItemOfStep(int step) {
    switch (step) {
        case 1:
            return 0;
        case 3:
            return 1;
        case 4:
            return 2;
        default:
            return -1;
    }
}
