// Touch routing of the game layer: one touch at a time, and a cancelled touch commits nothing.
#include "core_fixture.h"

namespace {

// Puts the layer into a running scene and sends touches through the director's dispatcher, so the
// routing itself is tested and not just the handlers. The board is empty and only slot 1 holds a
// piece, two cells wide, so a drag can concern no other piece.
class TouchTest : public coretest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ox::Scene* scene = ox::Scene::create();
        scene->addChild(game, 0, 0);
        ox::Director::getInstance()->runWithScene(scene);
        setBoard({});
        emptyTray();
        dealShape(1, {{0, 0}, {1, 0}});
        game->openAllSlots();
        game->setTutorialDone(true);
        game->model().setPhase(STATE_PLAY);
    }
    ox::EventDispatcher* touches() { return ox::Director::getInstance()->getEventDispatcher(); }
    ox::Vec2 middleSlot() const { return {game->X(4), game->layout().trayY}; }
};

TEST_F(TouchTest, SecondFingerIsIgnoredWhileTheFirstHoldsAPiece) {
    touches()->dispatchTouchBegan(1, middleSlot());
    ASSERT_EQ(game->model().phase(), STATE_DRAG);
    // Touch 2 both begins and ends while touch 1 is down. If its end were handled as the end of
    // the drag, the phase would leave STATE_DRAG and the lock would drop.
    touches()->dispatchTouchBegan(2, {game->X(1), game->layout().trayY});
    touches()->dispatchTouchEnded(2, {game->X(1), game->layout().trayY});
    EXPECT_EQ(game->model().phase(), STATE_DRAG);
    EXPECT_EQ(game->flags().selectedPiece, 1);
    EXPECT_EQ(game->flags().touchLock, 1);
}

TEST_F(TouchTest, CancelledDragReturnsThePieceAndReleasesTheLock) {
    touches()->dispatchTouchBegan(1, middleSlot());
    // The piece is moved up to board row 3 before the cancel, so the checks below also cover a
    // landing preview left visible.
    touches()->dispatchTouchMoved(1, {game->X(4), game->Y(3)});
    ASSERT_EQ(game->model().phase(), STATE_DRAG);
    touches()->dispatchTouchCancelled(1);

    EXPECT_EQ(game->model().phase(), STATE_PLAY);
    EXPECT_EQ(game->flags().touchLock, 0);
    EXPECT_TRUE(game->model().offer(1).available);
    EXPECT_EQ(game->model().score(), 0);
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) EXPECT_FALSE(game->shadowCell(x, y)->isVisible());
    }
    // Back in the tray, a cell has no board column, marked by -1, and the 0.375 scale that a
    // freshly dealt piece has.
    for (const C_Block* cell : game->shapeCells(1)) {
        EXPECT_EQ(cell->gridX, -1);
        EXPECT_FLOAT_EQ(cell->getScale(), 0.375f);
    }
    // The next touch is taken again
    touches()->dispatchTouchBegan(3, middleSlot());
    EXPECT_EQ(game->model().phase(), STATE_DRAG);
}

TEST_F(TouchTest, CancelledItemPressDisarmsWithoutUsingTheItem) {
    game->model().setStock(ITEM_BOMB, 1);
    game->showStock(ITEM_BOMB);
    const C_Item* bomb = game->itemButton(ITEM_BOMB);
    touches()->dispatchTouchBegan(1, bomb->getPosition());
    ASSERT_EQ(game->model().phase(), STATE_ITEM);
    touches()->dispatchTouchCancelled(1);

    EXPECT_EQ(game->model().phase(), STATE_PLAY);
    // Slots run from 0 to 2, so 3 stands for no piece selected.
    EXPECT_EQ(game->flags().selectedPiece, 3);
    EXPECT_EQ(game->model().stock(ITEM_BOMB), 1);
    EXPECT_FLOAT_EQ(bomb->getScale(), 1.f);
    EXPECT_EQ(game->flags().touchLock, 0);
}

}  // namespace
