// TitleMain: the move test after every move, the item prompt and the game-over step.
#include "game/TitleMain.h"

// ---------------------------------------------------------------------------
// TitleMain::GameOverCheck: does some offered piece fit, or is the tray empty?
// ---------------------------------------------------------------------------
bool TitleMain::GameOverCheck() {
    return game_.anyMove();
}

// ---------------------------------------------------------------------------
// TitleMain::showMoveTest: held items offered, or the game over
// ---------------------------------------------------------------------------
void TitleMain::showMoveTest(const puzzle::MoveTest& test) {
    switch (test.end) {
        case puzzle::MoveEnd::Moves:
            return;
        case puzzle::MoveEnd::ItemsHeld:
            gameOverNotYetItem();
            return;
        case puzzle::MoveEnd::GameOver:
            SaveInfo();
            executeGameOver();
            // Now and then the review request stands in for the game-over window
            review_.standInForGameOver();
            return;
    }
}

// ---------------------------------------------------------------------------
// TitleMain::settledMoveTest: STATE_CHECK and STATE_SETTLE once still
// ---------------------------------------------------------------------------
void TitleMain::settledMoveTest() {
    const puzzle::SettleOutcome settled = game_.settle();
    // Play goes on: the next move may play the collect sound again
    if (settled.moveTest.end == puzzle::MoveEnd::Moves) pickupSoundPlayed = false;
    showMoveTest(settled.moveTest);
}

// ---------------------------------------------------------------------------
// TitleMain::gameOverNotYetItem: usable items pulse, the pieces turn grey
// ---------------------------------------------------------------------------
void TitleMain::gameOverNotYetItem() {
    for (C_Item* item : items) {
        if (!item->enabled) continue;
        item->runAction(ox::RepeatForever::create(
            ox::Sequence::create({ox::ScaleTo::create(0.5f, 1.5f), ox::ScaleTo::create(0.5f, 1.f)})));
    }
    for (int p = 0; p < 3; ++p) {
        for (C_Block* cell : occupiedCells(p)) cell->setColor(ox::Color3B(130, 130, 130));
    }
}

// ---------------------------------------------------------------------------
// TitleMain::returnState: the item prompt's look undone
// ---------------------------------------------------------------------------
void TitleMain::returnState() {
    for (C_Item* item : items) {
        item->stopAllActions();
        item->setScale(1.f);
    }
    for (int p = 0; p < 3; ++p) {
        for (C_Block* cell : occupiedCells(p)) cell->setColor(ox::Color3B::WHITE);
    }
}

// ---------------------------------------------------------------------------
// TitleMain::executeGameOver: the window shows the score reached, the bar the score of 0
// ---------------------------------------------------------------------------
void TitleMain::executeGameOver() {
    gameOver_.showScores(nodes_.scoreLabel->getString(), nodes_.bestLabel->getString());
    UpdateScore();
    gameOver_.show();
}
