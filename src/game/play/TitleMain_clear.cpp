// TitleMain: finding full lines, the clearing waves and their animation, scoring and the score bar.
#include "game/TitleMain.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "audio/SoundPlay.h"
#include "blocks_settings.h"
#include "platform/GooglePlayManager.h"
#include "puzzle/BoardGeometry.h"
#include "util/Random.h"

namespace {

// False until the first line check of the process has run.
bool firstCheckDone = false;

// One line achievement per exact count of 3, 4 or 5 lines.
void unlockLineAchievement(int lines, const char* three, const char* four, const char* five) {
    if (lines == 3) GooglePlayManager::UnlockAchievement(three);
    if (lines == 4) GooglePlayManager::UnlockAchievement(four);
    if (lines == 5) GooglePlayManager::UnlockAchievement(five);
}

}  // namespace

// [SECTION] Scoring

bool TitleMain::scoringAllowed() const {
    return game_.scoringAllowed();
}

// ---------------------------------------------------------------------------
// TitleMain::showPoint: a point's record follow-up
// ---------------------------------------------------------------------------
void TitleMain::showPoint(const puzzle::PointOutcome& point) {
    if (!point.atRecord) return;
    highScoreCheck(point.record);
    if (bestPulsed) return;
    bestPulsed = true;
    nodes_.bestLabel->runAction(
        ox::Sequence::create({ox::ScaleTo::create(0.1f, 1.5f), ox::ScaleTo::create(0.1f, 1.f)}));
}

// [SECTION] Line check

// ---------------------------------------------------------------------------
// TitleMain::showClearPlan: a clearing's squares onto clearList, its points' follow-up
// ---------------------------------------------------------------------------
void TitleMain::showClearPlan(const rules::ClearPlan& plan, const std::vector<puzzle::PointOutcome>& points) {
    for (const rules::Square& s : plan.listed) clearList->addObject(boardCells[s.x][s.y]);
    for (const puzzle::PointOutcome& point : points) showPoint(point);
}

// ---------------------------------------------------------------------------
// TitleMain::pickupDraw: the pickup chance of a move, from the second line check of the
// process on
// ---------------------------------------------------------------------------
puzzle::OutsideDraw TitleMain::pickupDraw() const {
    if (!firstCheckDone) return {};
    return [] { return darir_orer::getRandomInt(0, 100); };
}

// ---------------------------------------------------------------------------
// TitleMain::showClearing: a placement's clearing, its line achievements and its start
// ---------------------------------------------------------------------------
void TitleMain::showClearing(const puzzle::PlaceOutcome& placed) {
    showClearPlan(placed.clear, placed.clearPoints);
    if (firstCheckDone && GooglePlayManager::isAuth()) {
        const rules::Lines& lines = placed.clear.lines;
        unlockLineAchievement(lines.rowCount(), settings::ACH_ROWS_3, settings::ACH_ROWS_4,
                              settings::ACH_ROWS_5);
        unlockLineAchievement(lines.columnCount(), settings::ACH_COLUMNS_3, settings::ACH_COLUMNS_4,
                              settings::ACH_COLUMNS_5);
    }
    firstCheckDone = true;
    animateClearing(placed.kindsBefore);
    showClearingStart(placed.clearing, placed.score, placed.record);
}

// [SECTION] Clearing step

// ---------------------------------------------------------------------------
// TitleMain::DeleteBlock: the scheduled squares vanish now; their cells animate
// ---------------------------------------------------------------------------
void TitleMain::DeleteBlock() {
    animateClearing(game_.vanishScheduled());
    showClearingStart(game_.startClearing(), game_.score(), game_.highScore());
}

// ---------------------------------------------------------------------------
// TitleMain::animateClearing: animate and recycle the listed cells, whose squares held
// `before` as their vanishing began
// ---------------------------------------------------------------------------
void TitleMain::animateClearing(puzzle::Kinds before) {
    // Each picture of the clearing is looked up once here, not once for every cell.
    ox::TextureCache* textures = ox::Director::getInstance()->getTextureCache();
    ox::Texture2D* flashPicture = nullptr;
    ox::Texture2D* sparklePictures[4] = {};
    bool picturesFound = false;
    const auto findPictures = [&] {
        if (picturesFound) return;
        picturesFound = true;
        if (bombClear) flashPicture = textures->addImage("effect/item_bomb_effect.png");
        const char* names[4] = {"effect/eff1.png", "effect/eff2.png", "effect/eff3.png", "effect/eff4.png"};
        for (int i = 0; i < 4; ++i) sparklePictures[i] = textures->addImage(names[i]);
    };
    int largestOrder = 0;
    for (const ox::RefPtr<ox::Ref>& entry : clearList->items()) {
        auto* cell = static_cast<C_Block*>(entry.get());
        // NOTE: a return to the title leaves the list as it is and then replaces the board
        // squares, cutting their removal short; such a cell is no longer on the board
        if (cell->getParent() != this) continue;
        const puzzle::BoardSquare& square = game_.square(cell->gridX, cell->gridY);
        if (!square.scheduled || square.vacant) continue;
        // A square listed twice collects its pickup once: the second time it is empty
        int& kind = before[size_t(cell->gridX)][size_t(cell->gridY)];
        const int heldKind = kind;
        kind = rules::EMPTY_KIND;

        findPictures();
        // The bomb's flash, or the length of the wave
        if (bombClear) {
            ox::Sprite* flash = ox::Sprite::create();
            flash->setTexture(flashPicture);
            flash->setPosition(31.f, 31.f);
            flash->setScale(0.f);
            cell->addChild(flash, 6);
            flash->runAction(ox::Sequence::create(
                {ox::DelayTime::create(float(square.clearOrder) * 0.1f), ox::ScaleTo::create(0.05f, 1.f)}));
        } else {
            largestOrder = std::max(largestOrder, square.clearOrder);
        }

        cell->setTag(0);
        reorderChild(cell, 2);

        // The cell spins away after its wave delay and is recycled
        const float delay = float(square.clearOrder) * 0.1f;
        // A pickup also flies to its counter (a null part is left out of the spawn)
        ox::Action* collect = nullptr;
        if (rules::isPickupKind(heldKind)) {
            const int pickup = heldKind;
            const ox::Vec2 position = cell->getPosition();
            collect = ox::CallFuncN::create(
                [this, pickup, position](ox::Node* node) { getItem(node, pickup, position); });
        }
        cell->runAction(ox::Sequence::create(
            {ox::DelayTime::create(delay),
             ox::Spawn::create({ox::ScaleTo::create(0.2f, 0.f), ox::RotateTo::create(0.2f, 720.f),
                                ox::FadeOut::create(0.2f), collect}),
             ox::CallFunc::create([this, cell] {
                 cell->RecycleBlock();
                 // A square rebuilt for the title meanwhile is no longer this cell's
                 if (boardCells[cell->gridX][cell->gridY] == cell)
                     game_.settleSquare(cell->gridX, cell->gridY);
             })}));

        // The sparkle: four pictures in turn, halfway through the delay
        ox::Node* sparkle = ox::Node::create();
        sparkle->setPosition(31.f, 31.f);
        cell->addChild(sparkle);
        for (ox::Texture2D* picture : sparklePictures) {
            ox::Sprite* frame = ox::Sprite::create();
            frame->setTexture(picture);
            frame->setVisible(false);
            sparkle->addChild(frame);
        }
        // The four pictures are the sparkle's only children, in order; the closure holds
        // the sparkle and the index alone, small enough to need no allocation of its own.
        const auto showFrame = [sparkle](int shown) {
            return ox::CallFunc::create([sparkle, shown] {
                const ox::NodeList& frames = sparkle->getChildren();
                for (size_t i = 0; i < frames.size(); ++i) frames[i]->setVisible(int(i) == shown);
            });
        };
        sparkle->runAction(ox::Sequence::create({
            ox::DelayTime::create(delay * 0.5f),
            showFrame(0),
            ox::DelayTime::create(0.05f),
            showFrame(1),
            ox::DelayTime::create(0.05f),
            showFrame(2),
            ox::DelayTime::create(0.05f),
            showFrame(3),
            ox::DelayTime::create(0.05f),
            showFrame(-1),
            ox::RemoveSelf::create(true),
        }));
    }

    // The clearing sound. A neighbour lending its order to a later line can make a wave
    // longer than ten; there are sounds for waves up to ten only, so a longer one plays the
    // longest wave's sound rather than asking for a file that does not exist.
    constexpr int kLongestWaveSound = 10;
    deleteSound(nullptr, bombClear ? 11 : std::min(largestOrder, kLongestWaveSound));
}

// ---------------------------------------------------------------------------
// TitleMain::showClearingStart: where the clearing leads, with the score it left
// ---------------------------------------------------------------------------
void TitleMain::showClearingStart(const puzzle::ClearingStart& start, int score, int record) {
    // A title drop starts the game, or the tutorial for a new player
    if (start.startsGame && game_.tutorialDone()) {
        startAction();
        UpdateUiCnt();
    }
    // The board emptied for the title
    if (start.toTitle) return;
    bombClear = false;
    showScore(score, record);
    clearList->removeAllObjects();
}

// ---------------------------------------------------------------------------
// TitleMain::deleteSound: clearing sound number n ("%d.mp3")
// ---------------------------------------------------------------------------
void TitleMain::deleteSound(ox::Node*, int n) {
    ox::AudioEngine::getInstance()->setEffectsVolume(1.f);
    if (!soundOff) SoundPlay::getInstance()->playInstantEffect(std::to_string(n) + ".mp3", false, 0.5f);
}

// [SECTION] Score display

void TitleMain::UpdateScore() {
    showScore(game_.score(), game_.highScore());
}

void TitleMain::showScore(int score, int record) {
    nodes_.scoreLabel->setString(std::to_string(score));
    nodes_.bestLabel->setString(std::to_string(record));
}

// ---------------------------------------------------------------------------
// TitleMain::SetScore: the score bar into its play position
// ---------------------------------------------------------------------------
void TitleMain::SetScore() {
    const float barY = scoreBarY;
    const ox::Size panel = nodes_.topScorePanel->getContentSize();
    nodes_.topScorePanel->runAction(
        ox::MoveTo::create(0.2f, ox::Vec2(nodes_.topScorePanel->getPositionX(), barY + panel.height / 2.f)));
    nodes_.pauseMenu->runAction(
        ox::MoveTo::create(0.2f, ox::Vec2(nodes_.pauseMenu->getPositionX(), barY + 31.f)));
    // The three values keep their places relative to the score label
    const ox::Vec2 offset(0.f, barY + 5.f - nodes_.scoreLabel->getPositionY());
    for (ox::Label* label : {nodes_.scoreLabel, nodes_.bestLabel, nodes_.jewelLabel})
        label->runAction(ox::MoveBy::create(0.2f, offset));
    for (ox::Label* count : nodes_.itemCountLabels) count->setVisible(true);
}

// ---------------------------------------------------------------------------
// TitleMain::reverseScore: the score bar back above the top edge
// ---------------------------------------------------------------------------
void TitleMain::reverseScore() {
    const ox::Size panel = nodes_.topScorePanel->getContentSize();
    const float restY = layout_.visibleSize.height + panel.height / 2.f;
    nodes_.topScorePanel->runAction(ox::MoveTo::create(
        0.2f, ox::Vec2(geometry::boardOriginX(layout_.visibleSize.width) + panel.width / 2.f, restY)));
    // Nothing moves these sideways, so their x is the one the layout gave them
    for (ox::Node* node : std::initializer_list<ox::Node*>{nodes_.pauseMenu, nodes_.scoreLabel,
                                                           nodes_.bestLabel, nodes_.jewelLabel}) {
        node->runAction(ox::MoveTo::create(0.2f, ox::Vec2(node->getPositionX(), restY)));
    }
    title_.showCommunityButton();
}

// ---------------------------------------------------------------------------
// TitleMain::scaleDown: the pieces still in the tray shrink away
// ---------------------------------------------------------------------------
void TitleMain::scaleDown() {
    for (int p = 0; p < 3; ++p) {
        for (C_Block* cell : occupiedCells(p)) cell->runAction(ox::ScaleTo::create(0.2f, 0.f));
    }
}
