// The director: visible size under the fixed-height policies, the frame order, the
// stopped frame loop, the headless input queue, the scene stack and teardown.
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"

namespace {

using namespace ox;
using Log = std::vector<std::string>;

struct SizeCase {
    const char* name;
    ResolutionPolicy policy;
    Size frame;
    Size visible;
};
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class VisibleSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(VisibleSize, FollowsThePolicyAndMapsTheSurfaceCornersOntoIt) {
    const SizeCase& c = GetParam();
    Director::reset();
    HeadlessBackend backend(c.frame);
    Director* director = Director::getInstance();
    director->setBackend(&backend);
    GLView* view = GLView::create("test");
    view->setDesignResolutionSize(809.f, 1439.f, c.policy);
    director->setOpenGLView(view);

    const Size visible = director->getVisibleSize();
    EXPECT_FLOAT_EQ(visible.width, c.visible.width);
    EXPECT_FLOAT_EQ(visible.height, c.visible.height);
    EXPECT_EQ(Scene::create()->getContentSize(), visible);
    EXPECT_EQ(Layer::create()->getContentSize(), visible);
    // Surface pixels (origin top left) to design points (origin bottom left).
    EXPECT_EQ(view->convertToDesign(0.f, 0.f), Vec2(0.f, visible.height));
    const Vec2 corner = view->convertToDesign(c.frame.width, c.frame.height);
    EXPECT_FLOAT_EQ(corner.x, c.visible.width);
    EXPECT_FLOAT_EQ(corner.y, 0.f);
    Director::reset();
}

constexpr ResolutionPolicy kHeight = ResolutionPolicy::FIXED_HEIGHT;
constexpr ResolutionPolicy kFit = ResolutionPolicy::FIXED_HEIGHT_FIT_WIDTH;
const SizeCase kSizeCases[] = {
    // The design height always fills the screen; the width follows the aspect.
    {"height_design_aspect", kHeight, {809.f, 1439.f}, {809.f, 1439.f}},
    {"height_phone_9_by_16", kHeight, {1080.f, 1920.f}, {1080.f * 1439.f / 1920.f, 1439.f}},
    {"height_tablet_3_by_4", kHeight, {1536.f, 2048.f}, {1536.f * 1439.f / 2048.f, 1439.f}},
    {"height_tall_phone", kHeight, {1440.f, 3200.f}, {1440.f * 1439.f / 3200.f, 1439.f}},
    {"height_landscape", kHeight, {1920.f, 1080.f}, {1920.f * 1439.f / 1080.f, 1439.f}},
    // The same wherever the screen is at least as wide as the design; narrower screens
    // keep the design width and show more height.
    {"fit_design_aspect", kFit, {809.f, 1439.f}, {809.f, 1439.f}},
    {"fit_phone_9_by_16", kFit, {1080.f, 1920.f}, {1080.f * 1439.f / 1920.f, 1439.f}},
    {"fit_tablet_3_by_4", kFit, {1536.f, 2048.f}, {1536.f * 1439.f / 2048.f, 1439.f}},
    {"fit_landscape", kFit, {1920.f, 1080.f}, {1920.f * 1439.f / 1080.f, 1439.f}},
    {"fit_phone_19_5_by_9", kFit, {1080.f, 2340.f}, {809.f, 2340.f * 809.f / 1080.f}},
    {"fit_tall_phone", kFit, {1440.f, 3200.f}, {809.f, 3200.f * 809.f / 1440.f}},
};
INSTANTIATE_TEST_SUITE_P(Table, VisibleSize, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& p) {
                             return std::string(p.param.name);
                         });

// A headless backend that logs the steps it takes part in.
class LoggingBackend : public HeadlessBackend {
  public:
    explicit LoggingBackend(Log& log) : HeadlessBackend(Size(1080.f, 1920.f)), log_(log) {}
    void pumpEvents(InputSink& sink) override {
        log_.push_back("input");
        for (auto& event : pending) event(sink);
        pending.clear();
    }
    [[nodiscard]] bool presentsFrames() const override { return shows; }
    void present(const DrawList& list, const Color4F&, const Size&) override {
        log_.push_back("draw:" + std::to_string(list.commands().size()));
    }
    std::vector<std::function<void(InputSink&)>> pending;
    bool shows = true;  // False: a backend that shows nothing, as the plain headless one

  private:
    Log& log_;
};

class HeadlessInputTest : public oxtest::EngineTest {};

class DirectorTest : public oxtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        director()->setBackend(&logging_);
    }
    Log log_;
    LoggingBackend logging_{log_};
};

TEST_F(DirectorTest, AFrameRunsItsStepsInTheFixedOrder) {
    struct Stepper : Layer {
        Log* log = nullptr;
        void update(float) override {
            log->push_back("update:" + std::to_string(getNumberOfRunningActions()));
        }
    };
    Scene* scene = runScene();
    auto* layer = new Stepper();
    layer->init();
    layer->autorelease();
    layer->log = &log_;
    scene->addChild(layer);
    layer->scheduleUpdate();
    scene->addChild(LayerColor::create({1, 2, 3, 255}));
    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](Touch*, Event*) {
        log_.push_back("touch");
        return false;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, layer);
    layer->runAction(CallFunc::create([this] { log_.push_back("action"); }));
    MainThread::post([this] { log_.push_back("queue"); });
    logging_.pending.push_back([](InputSink& sink) { sink.touchBegan(0, {1.f, 1.f}); });

    frames(1);
    EXPECT_EQ(log_, (Log{"queue", "input", "touch", "action", "update:0", "draw:1"}));
    EXPECT_EQ(director()->getTotalFrames(), 1u);
    EXPECT_NEAR(director()->getTotalTime(), kDt, 1e-9);

    // A backend that shows nothing is handed no frame; the other steps still run.
    logging_.shows = false;
    log_.clear();
    frames(1);
    EXPECT_EQ(log_, (Log{"input", "update:0"}));
}

// The headless backend's queue: what is pushed reaches the listeners in the frame's input
// step, in the order pushed; what a handler pushes meanwhile waits for the next one.
TEST_F(HeadlessInputTest, PushedInputArrivesInOrderInTheInputStep) {
    Node* node = Node::create();
    runScene()->addChild(node);
    Log log;
    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&log](Touch* t, Event*) {
        log.push_back("began " + std::to_string(int(t->getLocation().x)));
        return true;
    };
    touches->onTouchMoved = [&log](Touch* t, Event*) {
        log.push_back("moved " + std::to_string(int(t->getLocation().x)));
    };
    touches->onTouchEnded = [&log](Touch*, Event*) { log.push_back("ended"); };
    touches->onTouchCancelled = [&log](Touch*, Event*) { log.push_back("cancelled"); };
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this, &log](KeyCode code, Event*) {
        log.push_back("key " + std::to_string(int(code)));
        if (code == KeyCode::BACK) backend_.pushKey(7);
    };
    auto* dispatcher = director()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touches, node);
    dispatcher->addEventListenerWithSceneGraphPriority(keys, node);

    using Phase = HeadlessBackend::TouchPhase;
    backend_.pushTouch(Phase::Began, 0, {10.f, 20.f});
    backend_.pushTouch(Phase::Moved, 0, {30.f, 20.f});
    backend_.pushTouch(Phase::Ended, 0, {30.f, 20.f});
    backend_.pushTouch(Phase::Began, 1, {50.f, 20.f});
    backend_.pushTouch(Phase::Cancelled, 1);
    backend_.pushKey(int(KeyCode::BACK));
    EXPECT_TRUE(log.empty()) << "nothing is delivered before the input step";
    frames(1);
    EXPECT_EQ(log, (Log{"began 10", "moved 30", "ended", "began 50", "cancelled", "key 6"}));
    EXPECT_EQ(backend_.pendingEvents(), 1u);
    log.clear();
    frames(1);
    EXPECT_EQ(log, (Log{"key 7"}));
    EXPECT_EQ(backend_.pendingEvents(), 0u);
}

TEST_F(DirectorTest, AStoppedFrameLoopOnlyDeliversInput) {
    struct App : Application {
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
        void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
    } app;
    Node* node = Node::create();
    runScene()->addChild(node);
    node->runAction(MoveBy::create(1.f, {60.f, 0.f}));

    frames(10);
    logging_.pending.push_back([](InputSink& sink) { sink.enterBackground(); });
    frames(1);  // Goes to the background during its input step; the rest of this frame still runs
    const Vec2 stoppedAt = node->getPosition();
    log_.clear();
    frames(5);
    EXPECT_EQ(log_, (Log(5, "input")));
    EXPECT_EQ(node->getPosition(), stoppedAt);
    EXPECT_EQ(director()->getTotalFrames(), 11u);

    logging_.pending.push_back([](InputSink& sink) { sink.enterForeground(); });
    frames(1);  // Only wakes the loop
    frames(49);
    EXPECT_NEAR(node->getPositionX(), 60.f, 1e-3f) << "the move resumes where it stopped";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(DirectorTest, QuietFramesCountFramesWhereNothingRan) {
    Node* node = Node::create();
    runScene()->addChild(node);
    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [](Touch*, Event*) { return true; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, node);
    const auto quiet = [] { return Director::getInstance()->quietFrames(); };

    node->runAction(DelayTime::create(0.1f));
    frames(3);
    EXPECT_EQ(quiet(), 0u) << "an action runs";
    frames(10);
    EXPECT_GE(quiet(), 3u) << "the action ended";

    // Each of these wakes the director for its frame.
    const std::vector<std::pair<const char*, std::function<void()>>> wakers = {
        {"a post", [] { MainThread::post([] {}); }},
        {"a key", [this] { logging_.pending.push_back([](InputSink& sink) { sink.keyReleased(6); }); }},
        {"an action", [node] { node->runAction(DelayTime::create(0.f)); }},
    };
    for (const auto& [what, wake] : wakers) {
        frames(4);
        wake();
        frames(1);
        EXPECT_EQ(quiet(), 0u) << what;
    }

    // An endless blink on a hidden node shows nothing and ends nothing: the director rests.
    // Shown, or ending (something may wait for it), it keeps the frames awake.
    Node* hint = Node::create();
    node->addChild(hint);
    hint->setVisible(false);
    hint->runAction(RepeatForever::create(Sequence::create({FadeIn::create(0.5f), FadeOut::create(0.5f)})));
    frames(5);
    EXPECT_EQ(quiet(), 5u) << "hidden, blinking forever";
    hint->setVisible(true);
    frames(5);
    EXPECT_EQ(quiet(), 0u) << "shown";
    hint->setVisible(false);
    hint->runAction(FadeOut::create(1.f));
    frames(5);
    EXPECT_EQ(quiet(), 0u) << "hidden, with an action that ends";
    hint->stopAllActions();

    // A held touch keeps every frame awake until it ends.
    frames(4);
    logging_.pending.push_back([](InputSink& sink) { sink.touchBegan(0, {1.f, 1.f}); });
    frames(5);
    EXPECT_EQ(quiet(), 0u);
    logging_.pending.push_back([](InputSink& sink) { sink.touchEnded(0, {1.f, 1.f}); });
    frames(5);
    EXPECT_EQ(quiet(), 4u) << "the frame that ended it was not quiet, the four after were";
}

TEST_F(DirectorTest, ThePushedSceneRunsWhileTheOnesBelowKeepGoing) {
    Scene* first = runScene();
    Node* below = LayerColor::create({0, 0, 0, 255}, 10.f, 10.f);
    first->addChild(below);
    below->runAction(MoveBy::create(0.5f, {30.f, 0.f}));
    Scene* second = Scene::create();
    second->addChild(LayerColor::create({0, 0, 0, 255}, 10.f, 10.f));
    second->addChild(LayerColor::create({0, 0, 0, 255}, 10.f, 10.f));
    director()->pushScene(second);

    EXPECT_EQ(director()->getRunningScene(), second);
    EXPECT_EQ(director()->sceneCount(), 2u);
    EXPECT_TRUE(second->getChildren().front()->isRunning()) << "pushing enters the new tree";
    log_.clear();
    frames(30);
    EXPECT_EQ(log_.back(), "draw:2") << "only the top scene draws";
    EXPECT_EQ(below->getPositionX(), 30.f) << "actions below still advance";

    director()->popScene();
    EXPECT_EQ(director()->getRunningScene(), first);
    frames(1);
    EXPECT_EQ(log_.back(), "draw:1");
}

TEST_F(DirectorTest, ResetTearsEverythingDown) {
    bool destroyed = false;
    struct Watched : Node {
        bool* flag = nullptr;
        ~Watched() override { *flag = true; }
    };
    Scene* scene = runScene();
    auto* node = new Watched();
    node->flag = &destroyed;
    node->autorelease();
    scene->addChild(node);
    node->runAction(RepeatForever::create(DelayTime::create(1.f)));
    node->scheduleUpdate();
    auto* listener = EventListenerTouchOneByOne::create();
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    frames(1);
    MainThread::post([] { FAIL() << "a dropped closure ran"; });

    Director::reset();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(MainThread::pending(), 0u);
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(director()->getEventDispatcher()->listenerCount(), 0u);
    EXPECT_EQ(director()->getBackend(), nullptr);
    MainThread::drain();
}

}  // namespace
