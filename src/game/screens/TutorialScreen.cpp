// TutorialScreen: the tutorial's steps, board, pointer and pictures.
#include "game/screens/TutorialScreen.h"

#include <string>
#include <vector>

#include "audio/SoundPlay.h"
#include "data/SaveKeys.h"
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

// A sprite with a second picture on top of it, anchored at its corner (the drop guides).
ox::Sprite* guideBrick(const char* picture, const char* overlay) {
    ox::Sprite* brick = ox::Sprite::create(picture);
    ox::Sprite* top = ox::Sprite::create(overlay);
    top->setAnchorPoint(ox::Vec2(0.f, 0.f));
    brick->addChild(top, 1);
    brick->setVisible(false);
    return brick;
}

}  // namespace

bool TutorialScreen::done() const {
    return layer_.model().tutorialDone();
}

void TutorialScreen::setDone(bool done) {
    layer_.model().setTutorialDone(done);
}

// ============================================================================
// TutorialScreen::build
// ============================================================================
void TutorialScreen::build() {
    TitleMain& layer = layer_;
    nodes_.guideBrick2 = guideBrick("ui/guide_brick02.png", "ui/guide_brick02_2.png");
    nodes_.guideBrick2->setPosition(layer.squareCentre(7, 2));
    nodes_.guideBrick3 = guideBrick("ui/guide_brick03.png", "ui/guide_brick03_2.png");
    nodes_.guideBrick3->setPosition((layer.X(2) + layer.X(3)) / 2.f, layer.Y(6));
    nodes_.guideBrick4 = guideBrick("ui/guide_brick04.png", "ui/guide_brick04_2.png");
    nodes_.guideBrick4->setPosition(layer.squareCentre(4, 3));

    nodes_.tutorialGuide = ox::Sprite::create("title/guide.png");
    nodes_.tutorialGuide->setFlippedY(true);
    nodes_.tutorialGuide->setPosition((layer.X(1) + layer.X(2)) / 2.f, layer.Y(0) - 31.f);
    nodes_.tutorialGuide->setVisible(false);

    nodes_.tutorialBlink = ox::Sprite::create("tutorial_blink/tutorial_b01.png");
    nodes_.tutorialBlink->setPosition(layer.fullScreenPicturePosition());
    nodes_.tutorialBlink->setVisible(false);
    layer.extendShade(nodes_.tutorialBlink, ox::Color4B(18, 28, 44, 172));  // The pictures' own shade

    layer.addChild(nodes_.guideBrick2, 3);
    layer.addChild(nodes_.guideBrick3, 3);
    layer.addChild(nodes_.guideBrick4, 3);
    layer.addChild(nodes_.tutorialGuide, 4);
    layer.addChild(nodes_.tutorialBlink, 3);
}

// ============================================================================
// TutorialScreen::menuTuto
// ============================================================================
void TutorialScreen::menuTuto() {
    TitleMain& layer = layer_;
    if (layer.game_.phase() != STATE_TITLE) return;
    setDone(false);
    layer.allSlotsOpen = false;
    layer.game_.setTitleDealDone(true);
    // The board empties; the clearing that follows moves on to STATE_TUTORIAL_STEP, and the
    // deal 0.3 s later is the tutorial deal.
    layer.runAction(ox::Sequence::create({
        ox::CallFunc::create([&layer] { layer.removeAllBlock(); }),
        ox::DelayTime::create(0.3f),
        ox::CallFunc::create([&layer] { layer.CreateNewBlock(); }),
    }));
    // Every item can be used in the tutorial, whatever its stock.
    for (int i = 0; i < 3; ++i) {
        layer.items[i]->setTexture(TitleMain::itemImage("item/it%02don.png", i));
        layer.items[i]->enabled = true;
    }
}

// ============================================================================
// TutorialScreen::frameStep
// ============================================================================
void TutorialScreen::frameStep() {
    TitleMain& layer = layer_;
    // The tutorial starts
    if (!done() && tutorialStep_ == -1) {
        layer.allSlotsOpen = false;
        _tutorialGuidePlay();
        nodes_.tutorialBlink->setVisible(true);
        shadeScreen(true);
        initTutoBlock();
        layer.bottomUIChange();
        tutorialStep_ = 0;
        ox::Settings::getInstance()->setBoolForKey(savekeys::TUTORIAL, true);
        layer.nodes_.titleGuide->setVisible(false);
        actionTutorial();
        layer.game_.setPhase(STATE_TUTORIAL);
        return;
    }
    tutorialStep_ += 1;
    // The tutorial ends: play goes on from the tutorial's board
    if (tutorialStep_ == 6) {
        nodes_.tutorialBlink->setVisible(false);
        shadeScreen(false);
        placeTutorialGuide(0);
        setDone(true);
        layer.returNBombState();
        layer.game_.setPhase(STATE_PLAY);
        layer.runAction(
            ox::Sequence::create({ox::CallFunc::create([&layer] { layer.title_.titleOutActionUI(); }),
                                  ox::CallFunc::create([&layer] { layer.SetScore(); })}));
        layer.allSlotsOpen = true;
        tutorialStep_ = -1;
        return;
    }
    // The next step
    replayTutorialHints();
    actionTutorial();
    layer.game_.setPhase(STATE_TUTORIAL);
}

// ============================================================================
// TutorialScreen::touchCancelled, TutorialScreen::leave
// ============================================================================
void TutorialScreen::touchCancelled() {
    for (ox::Sprite* brick : {nodes_.guideBrick2, nodes_.guideBrick3, nodes_.guideBrick4}) {
        brick->setVisible(false);
        brick->stopAllActions();
        for (ox::Node* child : brick->getChildren()) child->stopAllActions();
    }
    replayTutorialHints();
}

void TutorialScreen::leave() {
    tutorialGuideOn_ = false;
    tutorialStep_ = -1;

    // The pointer goes home, still and hidden.
    placeTutorialGuide(0);
    nodes_.tutorialGuide->stopAllActions();
    nodes_.tutorialGuide->setVisible(false);
    nodes_.tutorialGuide->setScale(1.0f);
    nodes_.tutorialBlink->setTexture("tutorial_blink/tutorial_b01.png");
    nodes_.tutorialBlink->setVisible(false);
    shadeScreen(false);

    // In memory only: a tutorial left here is not offered again in this run.
    setDone(true);
}

// ============================================================================
// TutorialScreen::initTutoBlock
// ============================================================================
void TutorialScreen::initTutoBlock() {
    for (int a = 0; a < 10; ++a) {
        for (int b = 0; b < 10; ++b) {
            C_Block* cell = layer_.boardCells[a][b];
            C_Block* preview = layer_.shadowCells[a][b];
            cell->setVisible(true);
            preview->setVisible(false);
            preview->f_SetColor(9);
            cell->setPosition(layer_.squareCentre(a, b));
            preview->setPosition(cell->getPosition());
            preview->setOpacity(100);
            cell->setScale(0.f);
            cell->setOpacity(0);

            if (kTutorialBoard[9 - b][a] == '#') {
                const int colour = layer_.Rand(0, 8);
                layer_.game_.commitSquares({{a, b}}, colour);
                cell->setTexture(TitleMain::blockImage(colour));
                cell->runAction(
                    ox::Spawn::create({ox::FadeIn::create(0.2f), ox::ScaleTo::create(0.2f, 1.0f)}));
            } else {
                cell->setTexture("Block/BasicBlock.png");
                layer_.game_.clearSquare(a, b);
                cell->RecycleBlock();
            }
        }
    }
}

// ============================================================================
// TutorialScreen::actionTutorial, TutorialScreen::stopActionTutorial
// ============================================================================
void TutorialScreen::actionTutorial() {
    const int slot = dragSlotOfStep(tutorialStep_);
    if (slot >= 0) layer_.actionUserBlock(slot);
    const int item = TutorialScreen::tutorialItemOfStep(tutorialStep_);
    if (item >= 0) layer_.actionitem(item);
}

void TutorialScreen::stopActionTutorial() {
    for (int p = 0; p < 3; ++p) {
        for (C_Block* cell : layer_.shapeCells(p)) cell->stopAllActions();
    }
}

// ============================================================================
// The pointer: TutorialScreen::tutorialGuidePosition, _tutorialGuidePlay, _tutorialGuideStop
// ============================================================================
ox::Vec2 TutorialScreen::tutorialGuidePosition(int step) const {
    const int item = TutorialScreen::tutorialItemOfStep(step);
    // NOTE: above an item button the bobbing pointer would cover the piece of the tray
    // slot over it; it points at the button from its left instead, turned a quarter,
    // bobbing over the button's height (half the pointer at its largest scale, 1.3, and
    // a gap of 8 beside the button's half width of 31).
    if (item >= 0) return layer_.items[item]->getPosition() + ox::Vec2(-(31.f + 8.f + 32.f * 1.3f), -15.5f);
    switch (step) {
        case 2:
            return {(layer_.X(7) + layer_.X(8)) / 2.f, layer_.Y(0) - 31.f};
        case 5:
            return {layer_.X(4) + 15.5f, layer_.Y(0) - 31.f};
        default:  // Home, below the board over tray slot 0
            return {(layer_.X(1) + layer_.X(2)) / 2.f, layer_.Y(0) - 31.f};
    }
}

void TutorialScreen::placeTutorialGuide(int step) {
    nodes_.tutorialGuide->setPosition(tutorialGuidePosition(step));
    // Pointing right at an item button, down at a tray piece.
    nodes_.tutorialGuide->setRotation(TutorialScreen::tutorialItemOfStep(step) >= 0 ? -90.f : 0.f);
}

void TutorialScreen::_tutorialGuidePlay() {
    if (tutorialGuideOn_) return;
    tutorialGuideOn_ = true;
    nodes_.tutorialGuide->setVisible(true);
    // Bob up and down while breathing between 1.0 and 1.3.
    nodes_.tutorialGuide->runAction(ox::RepeatForever::create(ox::Spawn::create({
        ox::Sequence::create(
            {ox::MoveBy::create(0.5f, ox::Vec2(0.f, 31.f)), ox::MoveBy::create(0.5f, ox::Vec2(0.f, -31.f))}),
        ox::Sequence::create({ox::ScaleTo::create(0.5f, 1.0f), ox::ScaleTo::create(0.5f, 1.3f)}),
    })));
}

void TutorialScreen::_tutorialGuideStop() {
    if (!tutorialGuideOn_) return;
    tutorialGuideOn_ = false;
    nodes_.tutorialGuide->stopAllActions();
    nodes_.tutorialGuide->setVisible(false);
    nodes_.tutorialGuide->setScale(1.0f);
    placeTutorialGuide(tutorialStep_);
}

ox::Sprite* TutorialScreen::tutorialDropGuide() const {
    switch (tutorialStep_) {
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

void TutorialScreen::replayTutorialHints() {
    _tutorialGuidePlay();
    nodes_.tutorialBlink->setVisible(true);
    shadeScreen(true);
}

// ============================================================================
// TutorialScreen::_tutorialEventCheck
// ============================================================================
void TutorialScreen::_tutorialEventCheck(ox::Vec2 point) {
    const int slot = dragSlotOfStep(tutorialStep_);
    if (slot >= 0) {
        if (layer_.slotAt(point) != slot || !layer_.game_.offer(slot).available) {
            layer_.selectedPiece = 3;
            return;
        }
        layer_.selectedPiece = slot;
        nodes_.tutorialBlink->setVisible(false);
        shadeScreen(false);
        showDropGuide(tutorialDropGuide(), true);
        _tutorialGuideStop();
        stopActionTutorial();
        layer_.BlockMoving();
        return;
    }

    const int i = TutorialScreen::tutorialItemOfStep(tutorialStep_);
    if (i < 0 || !layer_.items[i]->enabled) return;
    if (!layer_.itemTouchArea(i).containsPoint(point)) {
        layer_.selectedPiece = 3;
        return;
    }
    layer_.items[i]->setTexture(TitleMain::itemImage("item/it%02doff.png", i));
    layer_.items[i]->setScale(0.9f);
    if (!layer_.soundOff) SoundPlay::getInstance()->playInstantEffect("do.mp3", false, 0.5f);
    layer_.selectedPiece = i;
    _tutorialGuideStop();
    nodes_.tutorialBlink->setVisible(false);
    shadeScreen(false);
}

// ============================================================================
// TutorialScreen::_tutorialEventCheckEnded
// ============================================================================
void TutorialScreen::_tutorialEventCheckEnded(ox::Vec2 point) {
    const int slot = dragSlotOfStep(tutorialStep_);
    if (slot >= 0) {
        ox::Sprite* guide = tutorialDropGuide();
        for (auto& column : layer_.shadowCells) {
            for (C_Block* preview : column) preview->setVisible(false);
        }
        if (!layer_.soundOff) SoundPlay::getInstance()->playInstantEffect("drop.mp3", false, 0.5f);

        if (layer_.selectedPiece == slot && layer_.CheckBlock()) {
            if (tutorialStep_ == 5) {
                nodes_.tutorialBlink->setVisible(false);
                shadeScreen(false);
            } else {
                nodes_.tutorialBlink->setTexture(nextBlinkPicture(tutorialStep_));
                placeTutorialGuide(tutorialStep_ + 1);
            }
            layer_.FullBlock();  // Its clearing ends in STATE_TUTORIAL_STEP
        } else {
            replayTutorialHints();
            layer_.BackBlock();  // Returns a held piece and restarts the step's pulse
        }
        showDropGuide(guide, false);
        return;
    }

    const int i = TutorialScreen::tutorialItemOfStep(tutorialStep_);
    if (i < 0) return;
    layer_.items[i]->setTexture(TitleMain::itemImage("item/it%02don.png", i));
    // Restart the pulse; a second one on top would stack with every missed tap.
    layer_.items[i]->stopAllActions();
    layer_.actionitem(i);
    if (layer_.selectedPiece != i) {
        replayTutorialHints();
        return;
    }

    nodes_.tutorialBlink->setTexture(nextBlinkPicture(tutorialStep_));
    layer_.items[i]->stopAllActions();
    layer_.items[i]->setScale(1.0f);
    switch (tutorialStep_) {
        case 1:
            layer_.runDelayedPieceEffect(&TitleMain::rotateArray);
            placeTutorialGuide(2);
            layer_.game_.setPhase(STATE_TUTORIAL_STEP);
            break;
        case 3:
            layer_.deleteRandSix();  // Centred on (4, 5) in the tutorial
            layer_.DeleteBlock();    // Ends in STATE_TUTORIAL_STEP
            placeTutorialGuide(4);
            break;
        case 4:
            layer_.runDelayedPieceEffect(&TitleMain::changeOneBlock);
            placeTutorialGuide(5);
            layer_.game_.setPhase(STATE_TUTORIAL_STEP);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// TutorialScreen::tutorialItemOfStep
// ---------------------------------------------------------------------------
int TutorialScreen::tutorialItemOfStep(int step) {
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
