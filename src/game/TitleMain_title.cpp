// TitleMain: the title's board - starting a game from the title and the return to it.
#include <vector>

#include "blocks_settings.h"
#include "game/TitleMain.h"
#include "platform/GooglePlayManager.h"

// ============================================================================
// TitleMain::startAction
// ============================================================================
void TitleMain::startAction() {
    SaveInfo();

    for (int i = 0; i < 3; ++i) CreateItem(i);
    updateItem();

    // The model has begun the game at 0
    UpdateScore();
    nodes_.titleGuide->setVisible(false);
    slideToPlay();

    if (GooglePlayManager::isAuth()) GooglePlayManager::UnlockAchievement(settings::ACH_GAME_START);
}

// ============================================================================
// TitleMain::slideToPlay: the title leaves, then the item row and the score bar come in
// ============================================================================
void TitleMain::slideToPlay() {
    runAction(ox::Sequence::create({
        ox::Spawn::create({ox::CallFunc::create([this] { title_.titleOutActionUI(); }),
                           ox::CallFunc::create([this] { title_.outActionUI(); })}),
        ox::DelayTime::create(0.2f),
        ox::Spawn::create(
            {ox::CallFunc::create([this] { MoveItem(); }), ox::CallFunc::create([this] { SetScore(); })}),
    }));
}

// ============================================================================
// TitleMain::returnToTitle
// ============================================================================
// The board branch empties the board and rebuilds the title pattern; the interface branch
// takes the item row and (unless it never left) the score bar away and brings the title back.
void TitleMain::returnToTitle(bool scoreDisplayReturns) {
    ox::Action* board = ox::Sequence::create({
        ox::CallFunc::create([this] { removeAllBlock(); }),
        ox::DelayTime::create(0.2f),
        ox::CallFunc::create([this] { createTitleBlock(); }),
    });
    std::vector<ox::Action*> leave = {ox::CallFunc::create([this] { MoveItemOut(); })};
    if (scoreDisplayReturns) leave.push_back(ox::CallFunc::create([this] { reverseScore(); }));
    ox::Action* ui = ox::Sequence::create({
        ox::Spawn::create(leave),
        ox::DelayTime::create(0.2f),
        ox::CallFunc::create([this] { title_.inActionUI(); }),
    });
    runAction(ox::Spawn::create({board, ui}));
}

// ============================================================================
// TitleMain::createTitleBlock
// ============================================================================
void TitleMain::createTitleBlock() {
    // The title deal: the title piece in the middle slot only, the state unchanged.
    game_.setTitleDealDone(false);
    CreateNewBlock();
    for (C_Block* cell : shapeCells(1)) {
        cell->setScale(0.f);
        cell->runAction(ox::ScaleTo::create(0.2f, 0.375f));
    }

    basicChildRemove();
    for (int a = 0; a < 10; ++a) {
        for (int b = 0; b < 10; ++b) {
            InitBlock(a, b);
            boardCells[a][b]->setScale(0.f);
            boardCells[a][b]->runAction(ox::ScaleTo::create(0.2f, 1.0f));
        }
    }
}

// ============================================================================
// TitleMain::basicChildRemove
// ============================================================================
// Takes the 100 board cells off the layer before InitBlock makes them anew. InitBlock also
// makes new preview cells and backdrops, so the old ones go too; otherwise every return to
// the title would leave 200 dead nodes behind.
void TitleMain::basicChildRemove() {
    for (auto& column : boardCells) {
        for (C_Block* cell : column) cell->removeFromParent();
    }
    for (auto& column : shadowCells) {
        for (C_Block* cell : column) cell->removeFromParent();
    }
    // The backdrops are the plain sprites tagged 222 (board cells, which share the tag, are gone).
    const std::vector<ox::Node*> children(getChildren().begin(), getChildren().end());
    for (ox::Node* child : children) {
        if (child->getTag() == 222 && dynamic_cast<C_Block*>(child) == nullptr) child->removeFromParent();
    }
}
