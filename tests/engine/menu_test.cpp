// Menus: which touches they claim, the pressed picture, and when the call-back runs.
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace {

using namespace ox;

class MenuTest : public oxtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The pictures have to be on disk before MenuItemImage::create loads them by name below.
        ASSERT_TRUE(oxtest::writePng(scratch_.file("btn.png"), 100, 40));
        ASSERT_TRUE(oxtest::writePng(scratch_.file("btn_t.png"), 100, 40, {0, 0, 255, 255}));
        scene_ = runScene();
        // What a touch that no menu claims falls through to.
        auto* below = EventListenerTouchOneByOne::create();
        below->onTouchBegan = [this](Touch*, Event*) {
            ++fellThrough_;
            return false;
        };
        // Tied to the scene, which is an ancestor of the menu and drawn beneath it, so the menu is
        // offered each touch first.
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(below, scene_);
        // The menu sits in a moved and scaled holder: the item covers x 0..200, y 60..140.
        holder_ = Node::create();
        // The 100 x 40 item is centred on the holder's origin. Scaled by 2 it reaches 100 to
        // either side of x 100 and 40 to either side of y 100.
        holder_->setPosition(100.f, 100.f);
        holder_->setScale(2.f);
        scene_->addChild(holder_);
        item_ = MenuItemImage::create("btn.png", "btn_t.png",
                                      [this](Ref* sender) { senders_.push_back(sender); });
        menu_ = Menu::create(item_);
        holder_->addChild(menu_);
    }

    // Plays one finger from start to end: it begins at the first point, moves through the others
    // and is released at the last, or is cancelled. The path must hold at least one point; with
    // exactly one there are no moves.
    void touch(const std::vector<Vec2>& path, bool cancel = false) {
        director()->touchBegan(7, path.front());
        for (size_t i = 1; i < path.size(); ++i) director()->touchMoved(7, path[i]);
        if (cancel)
            director()->touchCancelled(7);
        else
            director()->touchEnded(7, path.back());
    }

  public:  // Reached by the case tables
    // TEST_F derives a class from this one, and a derived class cannot reach protected members
    // through a plain MenuTest&, which is what the table's lambdas are given.
    Scene* scene_ = nullptr;
    Node* holder_ = nullptr;
    MenuItemImage* item_ = nullptr;
    Menu* menu_ = nullptr;
    std::vector<Ref*> senders_;
    int fellThrough_ = 0;
};

// Is (45, 15) from the item's centre in its own units, inside its half size of 50 x 20. With the
// holder's scale ignored the item would end at x 150 and this point would miss.
const Vec2 kOnItem{190.f, 130.f};
// Level with the item but 10 past its right edge at x 200.
const Vec2 kOffItem{210.f, 100.f};

TEST_F(MenuTest, CallBackRunsOnlyWhenReleasedOnTheItem) {
    struct Case {
        const char* name;
        std::vector<Vec2> path;
        bool cancel;
        size_t calls;
    };
    // The last case ends on the item yet calls nothing, because a menu claims a touch only where
    // it begins.
    const Case cases[] = {
        {"tap", {kOnItem}, false, 1},
        {"slide off and release", {kOnItem, kOffItem}, false, 0},
        {"slide off and back", {kOnItem, kOffItem, kOnItem}, false, 1},
        {"cancelled", {kOnItem}, true, 0},
        {"begins beside the item", {kOffItem, kOnItem}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        senders_.clear();
        touch(c.path, c.cancel);
        // An assertion that stops the test, so front() below is not read from an empty list.
        ASSERT_EQ(senders_.size(), c.calls);
        if (c.calls) {
            EXPECT_EQ(senders_.front(), item_) << "the item is the sender";
        }
        // Checked after every ending, the cancelled one included, since the next case uses the
        // same item.
        EXPECT_FALSE(item_->isSelected());
        EXPECT_TRUE(item_->getNormalImage()->isVisible());
    }
}

TEST_F(MenuTest, ShowsThePressedPictureWhileTheFingerIsOnTheItem) {
    director()->touchBegan(1, kOnItem);
    EXPECT_TRUE(item_->getSelectedImage()->isVisible());
    EXPECT_FALSE(item_->getNormalImage()->isVisible());
    director()->touchMoved(1, kOffItem);
    EXPECT_FALSE(item_->getSelectedImage()->isVisible());
    EXPECT_TRUE(item_->getNormalImage()->isVisible());
    director()->touchMoved(1, kOnItem);
    EXPECT_TRUE(item_->getSelectedImage()->isVisible());
    director()->touchEnded(1, kOnItem);
    EXPECT_FALSE(item_->getSelectedImage()->isVisible());
}

TEST_F(MenuTest, ClaimsOnlyWhenItAndItsItemCanBePressed) {
    struct Case {
        const char* name;
        std::function<void(MenuTest&)> change;
        Vec2 at;
        bool claimed;
    };
    const Case cases[] = {
        {"enabled item, visible tree", [](MenuTest&) {}, kOnItem, true},
        {"touch beside the item", [](MenuTest&) {}, kOffItem, false},
        {"hidden parent", [](MenuTest& t) { t.holder_->setVisible(false); }, kOnItem, false},
        {"hidden menu", [](MenuTest& t) { t.menu_->setVisible(false); }, kOnItem, false},
        {"disabled menu", [](MenuTest& t) { t.menu_->setEnabled(false); }, kOnItem, false},
        {"disabled item", [](MenuTest& t) { t.item_->setEnabled(false); }, kOnItem, false},
        {"hidden item", [](MenuTest& t) { t.item_->setVisible(false); }, kOnItem, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes whatever the case before changed, so that each case differs from the normal state
        // in one thing only.
        holder_->setVisible(true);
        menu_->setVisible(true);
        menu_->setEnabled(true);
        item_->setEnabled(true);
        item_->setVisible(true);
        c.change(*this);
        fellThrough_ = 0;
        senders_.clear();
        touch({c.at});
        // A claimed touch does not reach the scene's listener; an unclaimed one reaches it once,
        // when it begins.
        EXPECT_EQ(fellThrough_, c.claimed ? 0 : 1);
        EXPECT_EQ(senders_.size(), c.claimed ? 1u : 0u);
    }
}

TEST_F(MenuTest, ListensOnlyWhileInTheRunningScene) {
    EventDispatcher* dispatcher = director()->getEventDispatcher();
    const size_t running = dispatcher->listenerCount();
    // Keeps the menu alive while it has no parent, so it can be added again below.
    RefPtr<Menu> keep(menu_);
    menu_->removeFromParentAndCleanup(false);
    // The menu accounts for exactly one listener, and leaving the running scene takes it away even
    // without clean-up.
    EXPECT_EQ(dispatcher->listenerCount(), running - 1);
    holder_->addChild(menu_);
    EXPECT_EQ(dispatcher->listenerCount(), running);
    touch({kOnItem});
    EXPECT_EQ(senders_.size(), 1u);
}

TEST_F(MenuTest, ACallBackMayRemoveTheMenu) {
    item_->setCallback([this](Ref* sender) {
        senders_.push_back(sender);
        menu_->removeFromParent();
    });
    // Draining the pool leaves the tree's reference as the last one, so the call-back gives up the
    // menu while the menu's own touch handling is still under way.
    frames(1);  // Only the tree holds the menu now
    touch({kOnItem});
    EXPECT_EQ(senders_.size(), 1u);
    EXPECT_TRUE(holder_->getChildren().empty());
    // The first touch was claimed and did not count, so this one alone brings fellThrough_ to 1.
    touch({kOnItem});
    EXPECT_EQ(fellThrough_, 1) << "gone with its listener";
}

}  // namespace
