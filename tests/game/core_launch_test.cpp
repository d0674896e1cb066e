// Launch: the render set-up, the splash scale on different screens and the splash timing.
#include "app/AppDelegate.h"

#include "core_fixture.h"

namespace {

// Base of the launch tests. The frame size is handed on to the headless backend, so each derived
// screen runs the same launch on a display of its own size.
class Launch : public coretest::EngineSetUp {
  protected:
    explicit Launch(ox::Size frame) : EngineSetUp(frame) {}
    void SetUp() override {
        EngineSetUp::SetUp();
        // Launch keeps a view that is already set, as the tablet test shows, so the view is
        // cleared here to make launch create its own.
        ox::Director::getInstance()->setOpenGLView(nullptr);
    }
    AppDelegate app;
};

class DesignScreen : public Launch {
  protected:
    DesignScreen() : Launch(ox::Size(809.f, 1439.f)) {}
};

class TabletScreen : public Launch {
  protected:
    TabletScreen() : Launch(ox::Size(1536.f, 2048.f)) {}
};

TEST_F(DesignScreen, LaunchSetsUpTheDesignResolutionAndRunsTheSplash) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    ox::Director* director = ox::Director::getInstance();
    ASSERT_NE(director->getOpenGLView(), nullptr);
    EXPECT_EQ(director->getOpenGLView()->getViewName(), "Tolvane");
    EXPECT_EQ(director->getOpenGLView()->getDesignResolutionSize(), ox::Size(809.f, 1439.f));
    EXPECT_EQ(director->getOpenGLView()->getResolutionPolicy(), ox::ResolutionPolicy::FIXED_HEIGHT_FIT_WIDTH);
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.016666668f);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->sceneCount(), 1u);
    // On an 809 x 1439 frame both ratios to the design size are 1, so min / max gives 1 and the
    // splash is not shrunk.
    EXPECT_FLOAT_EQ(director->getRunningScene()->getScale(), 1.f);
}

// 1536 / 809 is about 1.899 and 2048 / 1439 about 1.423, and 1.423 / 1.899 gives 0.7496.
TEST_F(TabletScreen, SplashShrinksWithTheAspectAndAnExistingViewIsKept) {
    ox::GLView* own = ox::GLView::create("host");
    ox::Director::getInstance()->setOpenGLView(own);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(ox::Director::getInstance()->getOpenGLView(), own);
    // min(1536 / 809, 2048 / 1439) / max(...)
    EXPECT_NEAR(ox::Director::getInstance()->getRunningScene()->getScale(), 0.7496f, 1e-4);
}

// 198 frames are 3.30 s, just before the push is due, and six more reach 3.40 s. The margin on
// both sides of 3.35 s absorbs rounding in the summed frame times.
TEST_F(DesignScreen, GameScenePushedAfterThreePointThreeFiveSeconds) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    ox::Director* director = ox::Director::getInstance();
    // 0.75 + 0.5 + 2.0 + 0.1 s = 201 frames at 60 per second
    for (int frame = 0; frame < 198; ++frame) director->mainLoop(1.f / 60.f);
    EXPECT_EQ(director->sceneCount(), 1u);
    for (int frame = 0; frame < 6; ++frame) director->mainLoop(1.f / 60.f);
    ASSERT_EQ(director->sceneCount(), 2u);
    EXPECT_NE(dynamic_cast<TitleMain*>(director->getRunningScene()->getChildByTag(0)), nullptr);
}

}  // namespace
