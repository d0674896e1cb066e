// TitleMain: the move test after every move, the item prompt and the game-over step.
#include "game/TitleMain.h"

// ---------------------------------------------------------------------------
// TitleMain::GameOverCheck: does some offered piece fit, or is the tray empty?
// ---------------------------------------------------------------------------
bool TitleMain::GameOverCheck() {
    return game_.anyMove();
}

// ---------------------------------------------------------------------------
// TitleMain::gameOverStep: no piece fits
// ---------------------------------------------------------------------------
void TitleMain::gameOverStep() {
    // Held items keep the game going
    for (int i = 0; i < 3; ++i) {
        if (items[i] && game_.stock(i) > 0) {
            game_.setPhase(STATE_NO_MOVE);
            gameOverNotYetItem();
            return;
        }
    }
    SaveInfo();
    executeGameOver();
    // Now and then the review request stands in for the game-over window
    if (review_.standInForGameOver()) return;
    game_.setPhase(STATE_GAME_OVER);
}

// ---------------------------------------------------------------------------
// TitleMain::moveTestStep, TitleMain::settledMoveTest
// ---------------------------------------------------------------------------
void TitleMain::moveTestStep() {
    if (!GameOverCheck()) gameOverStep();
}

void TitleMain::settledMoveTest() {
    if (!GameOverCheck()) {
        gameOverStep();
        return;
    }
    pickupSoundPlayed = false;
    game_.setPhase(STATE_PLAY);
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
// TitleMain::executeGameOver
// ---------------------------------------------------------------------------
void TitleMain::executeGameOver() {
    // From now on only an empty tray counts as a move
    game_.endOffers();
    // The window shows the score reached
    gameOver_.showScores(nodes_.scoreLabel->getString(), nodes_.bestLabel->getString());
    game_.setScore(0);
    UpdateScore();
    gameOver_.show();
}

void TitleMain::GameOverWindowOutPut() {
    executeGameOver();
}
