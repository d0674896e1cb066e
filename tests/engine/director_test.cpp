// The director: visible size under the fixed-height policies, the frame order, the
// stopped frame loop, the headless input queue, the scene stack, teardown and the kept
// draw list.
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"

namespace {

using namespace ox;
using Log = std::vector<std::string>;

// One row: the policy, the surface size in pixels and the visible size expected in design points.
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
    // This test does not use the engine fixture, so it starts from a fresh director itself and
    // hands it a backend with the row's surface size.
    Director::reset();
    HeadlessBackend backend(c.frame);
    Director* director = Director::getInstance();
    director->setBackend(&backend);
    GLView* view = GLView::create("test");
    view->setDesignResolutionSize(809.f, 1439.f, c.policy);
    director->setOpenGLView(view);

    const Size visible = director->getVisibleSize();
    // The expected values are worked out in the table and may differ from the director's in the
    // last bits, hence the float comparison.
    EXPECT_FLOAT_EQ(visible.width, c.visible.width);
    EXPECT_FLOAT_EQ(visible.height, c.visible.height);
    // Scenes and layers made without a size take the visible one, not the design resolution.
    EXPECT_EQ(Scene::create()->getContentSize(), visible);
    EXPECT_EQ(Layer::create()->getContentSize(), visible);
    // Surface pixels (origin top left) to design points (origin bottom left).
    EXPECT_EQ(view->convertToDesign(0.f, 0.f), Vec2(0.f, visible.height));
    const Vec2 corner = view->convertToDesign(c.frame.width, c.frame.height);
    EXPECT_FLOAT_EQ(corner.x, c.visible.width);
    EXPECT_FLOAT_EQ(corner.y, 0.f);
    // The director holds a pointer to the local backend, so it has to be reset before the backend
    // goes out of scope.
    Director::reset();
}

constexpr ResolutionPolicy kHeight = ResolutionPolicy::FIXED_HEIGHT;
constexpr ResolutionPolicy kFit = ResolutionPolicy::FIXED_HEIGHT_FIT_WIDTH;
// The design aspect is 809 / 1439, about 0.5622. A 1080 by 1920 surface has 0.5625 and is just
// wide enough, so both policies give 1080 * 1439 / 1920 = 809.4375 by 1439. At 1080 by 2340 the
// aspect is about 0.46, and the fitting policy keeps the width of 809 and shows about 1752.8 in
// height.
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
                             // The row's name becomes part of the test's name, so it must be
                             // unique and made of letters, digits and underscores.
                             return std::string(p.param.name);
                         });

// A headless backend that logs the steps it takes part in.
class LoggingBackend : public HeadlessBackend {
  public:
    // The log is held by reference and must outlive the backend.
    explicit LoggingBackend(Log& log) : HeadlessBackend(Size(1080.f, 1920.f)), log_(log) {}
    void pumpEvents(InputSink& sink) override {
        // Logged before the events are delivered, and also when there are none, so each input step
        // leaves a mark ahead of whatever its handlers log.
        log_.push_back("input");
        // The events run while the vector is being walked, so they must not add to it.
        for (auto& event : pending) event(sink);
        pending.clear();
    }
    [[nodiscard]] bool presentsFrames() const override { return shows; }
    void present(const DrawList& list, const Color4F&, const Size&) override {
        // The log shows the number of draw commands, which tells the tests which scene was drawn.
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
        // Replaces the backend the base set-up installed. Both have a surface of 1080 by 1920, so
        // the view set up there still fits.
        director()->setBackend(&logging_);
    }
    // Declared before the backend that refers to it, so it is constructed first and destroyed
    // last.
    Log log_;
    LoggingBackend logging_{log_};
};

TEST_F(DirectorTest, AFrameRunsItsStepsInTheFixedOrder) {
    struct Stepper : Layer {
        Log* log = nullptr;
        void update(float) override {
            // The number of running actions shows whether the action phase came before this call:
            // 0 means the call-back action had already run and ended.
            log->push_back("update:" + std::to_string(getNumberOfRunningActions()));
        }
    };
    Scene* scene = runScene();
    auto* layer = new Stepper();
    // Without a factory the layer has to be initialised and handed to the autorelease pool by
    // hand.
    layer->init();
    layer->autorelease();
    layer->log = &log_;
    scene->addChild(layer);
    layer->scheduleUpdate();
    // The one node that draws anything, which makes the expected count 1.
    scene->addChild(LayerColor::create({1, 2, 3, 255}));
    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](Touch*, Event*) {
        log_.push_back("touch");
        // Declines the touch, so no move or end is expected for it.
        return false;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, layer);
    layer->runAction(CallFunc::create([this] { log_.push_back("action"); }));
    MainThread::post([this] { log_.push_back("queue"); });
    logging_.pending.push_back([](InputSink& sink) { sink.touchBegan(0, {1.f, 1.f}); });

    frames(1);
    // The posted closure runs ahead of input, the touch arrives within the input step, and actions
    // advance before update(). Drawing comes last and so shows the result of the same frame.
    EXPECT_EQ(log_, (Log{"queue", "input", "touch", "action", "update:0", "draw:1"}));
    EXPECT_EQ(director()->getTotalFrames(), 1u);
    EXPECT_NEAR(director()->getTotalTime(), kDt, 1e-9);

    // A backend that shows nothing is handed no frame; the other steps still run.
    logging_.shows = false;
    log_.clear();
    frames(1);
    // The closure, the touch and the action were used up in the first frame. The input step and
    // update() come back in every frame, and no draw entry may appear.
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
        // Claims the touch; the later moves and the end or cancellation go to a listener that did
        // so.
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
        // Pushes a key from inside the delivery. Were it delivered in the same step, a handler
        // that answers its own input could keep the step from ending.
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
    // A cancelled touch needs just its id; no position is given.
    backend_.pushTouch(Phase::Cancelled, 1);
    backend_.pushKey(int(KeyCode::BACK));
    EXPECT_TRUE(log.empty()) << "nothing is delivered before the input step";
    frames(1);
    EXPECT_EQ(log, (Log{"began 10", "moved 30", "ended", "began 50", "cancelled", "key 6"}));
    // The key pushed by the handler is still waiting and arrives in the next frame.
    EXPECT_EQ(backend_.pendingEvents(), 1u);
    log.clear();
    frames(1);
    EXPECT_EQ(log, (Log{"key 7"}));
    EXPECT_EQ(backend_.pendingEvents(), 0u);
}

TEST_F(DirectorTest, AStoppedFrameLoopOnlyDeliversInput) {
    // Constructing the application registers it, which is how the background and foreground events
    // from the backend reach these overrides.
    struct App : Application {
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
        void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
    } app;
    Node* node = Node::create();
    runScene()->addChild(node);
    // The move takes 60 frames, one point per frame, so the position shows how many frames have
    // advanced it.
    node->runAction(MoveBy::create(1.f, {60.f, 0.f}));

    frames(10);
    logging_.pending.push_back([](InputSink& sink) { sink.enterBackground(); });
    frames(1);  // Goes to the background during its input step; the rest of this frame still runs
    // Read after the frame that stopped the loop, because that frame still moved the node: 11
    // steps so far.
    const Vec2 stoppedAt = node->getPosition();
    log_.clear();
    frames(5);
    // Five entries and nothing else: no update and no drawing happens while stopped, yet input is
    // still pumped, since it is what brings the wake-up event.
    EXPECT_EQ(log_, (Log(5, "input")));
    EXPECT_EQ(node->getPosition(), stoppedAt);
    // Stopped frames are not counted: ten ordinary ones and the one that went to the background.
    EXPECT_EQ(director()->getTotalFrames(), 11u);

    logging_.pending.push_back([](InputSink& sink) { sink.enterForeground(); });
    frames(1);  // Only wakes the loop
    // The 11 frames before the stop and these 49 make up the 60 the move needs.
    frames(49);
    EXPECT_NEAR(node->getPositionX(), 60.f, 1e-3f) << "the move resumes where it stopped";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(DirectorTest, QuietFramesCountFramesWhereNothingRan) {
    Node* node = Node::create();
    runScene()->addChild(node);
    auto* touches = EventListenerTouchOneByOne::create();
    // Claims touches, so that one can be held down across frames in the last part of the test.
    touches->onTouchBegan = [](Touch*, Event*) { return true; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, node);
    const auto quiet = [] { return Director::getInstance()->quietFrames(); };

    // Runs for 6 frames: it is still active after the first 3, and the 10 that follow leave
    // several quiet ones behind its end.
    node->runAction(DelayTime::create(0.1f));
    frames(3);
    EXPECT_EQ(quiet(), 0u) << "an action runs";
    frames(10);
    EXPECT_GE(quiet(), 3u) << "the action ended";

    // Each of these wakes the director for its frame.
    const std::vector<std::pair<const char*, std::function<void()>>> wakers = {
        {"a post", [] { MainThread::post([] {}); }},
        {"a key", [this] { logging_.pending.push_back([](InputSink& sink) { sink.keyReleased(6); }); }},
        {"a key pressed",
         [this] { logging_.pending.push_back([](InputSink& sink) { sink.keyPressed(60); }); }},
        {"an action", [node] { node->runAction(DelayTime::create(0.f)); }},
    };
    for (const auto& [what, wake] : wakers) {
        // Lets the quiet count rise above zero first, so that the 0 expected below must come from
        // the waker and not from an earlier frame.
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
    // The last waker's frame had set the count to 0, so these five quiet frames give exactly 5,
    // and starting the blink did not interrupt them.
    frames(5);
    EXPECT_EQ(quiet(), 5u) << "hidden, blinking forever";
    hint->setVisible(true);
    frames(5);
    EXPECT_EQ(quiet(), 0u) << "shown";
    hint->setVisible(false);
    // The fade needs 60 frames and so is still running after the five that are checked. The
    // endless blink beside it must not hide that.
    hint->runAction(FadeOut::create(1.f));
    frames(5);
    EXPECT_EQ(quiet(), 0u) << "hidden, with an action that ends";
    // Stops both actions, so that from here on the touch alone decides whether a frame is quiet.
    hint->stopAllActions();

    // A held touch keeps every frame awake until it ends.
    frames(4);
    logging_.pending.push_back([](InputSink& sink) { sink.touchBegan(0, {1.f, 1.f}); });
    // The touch begins in the first of these frames and no end arrives in the others, which have
    // no input of their own.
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
    // The check comes before a frame has run, so entering must happen within pushScene() itself.
    EXPECT_TRUE(second->getChildren().front()->isRunning()) << "pushing enters the new tree";
    log_.clear();
    // Thirty frames are the 0.5 s the move needs.
    frames(30);
    // The top scene holds two solids and the one below a single one; drawing both scenes would
    // give 3.
    EXPECT_EQ(log_.back(), "draw:2") << "only the top scene draws";
    EXPECT_EQ(below->getPositionX(), 30.f) << "actions below still advance";

    director()->popScene();
    EXPECT_EQ(director()->getRunningScene(), first);
    frames(1);
    // One command again: the first scene's solid is drawn once more after the pop.
    EXPECT_EQ(log_.back(), "draw:1");
}

TEST_F(DirectorTest, ResetTearsEverythingDown) {
    bool destroyed = false;
    struct Watched : Node {
        bool* flag = nullptr;
        // The flag is a local of the test and has to be set before the node can be destroyed,
        // since the destructor writes through it unconditionally.
        ~Watched() override { *flag = true; }
    };
    Scene* scene = runScene();
    auto* node = new Watched();
    node->flag = &destroyed;
    node->autorelease();
    scene->addChild(node);
    // The endless action, the scheduled update and the listener below tie the node to three parts
    // of the engine. One that kept its reference through the reset would show up as a node that is
    // not destroyed.
    node->runAction(RepeatForever::create(DelayTime::create(1.f)));
    node->scheduleUpdate();
    auto* listener = EventListenerTouchOneByOne::create();
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    frames(1);
    // Left in the queue on purpose: the reset has to discard it without running it.
    MainThread::post([] { FAIL() << "a dropped closure ran"; });

    Director::reset();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(MainThread::pending(), 0u);
    // Asking for the director after the reset gives a fresh one, with no scene, listener or
    // backend carried over.
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(director()->getEventDispatcher()->listenerCount(), 0u);
    EXPECT_EQ(director()->getBackend(), nullptr);
    // Would run the closure, and so fail the test, if it were still queued.
    MainThread::drain();
}

// [SECTION] The kept draw list

bool sameCommand(const DrawCommand& a, const DrawCommand& b) {
    // Bit for bit: a patched command must be what a rebuild makes, not merely close to it.
    return a.kind == b.kind && std::memcmp(&a.toWorld, &b.toWorld, sizeof a.toWorld) == 0 &&
           std::memcmp(&a.size, &b.size, sizeof a.size) == 0 && a.color.r == b.color.r &&
           a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a &&
           a.texture == b.texture && a.flipX == b.flipX && a.flipY == b.flipY && a.text == b.text &&
           a.fontFile == b.fontFile && a.fontSize == b.fontSize;
}

// A layer holding a sprite with children under and over it, a solid, a label and a
// sprite that starts hidden.
class KeptDrawList : public oxtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(oxtest::writePng(scratch_.file("a.png"), 8, 8));
        ASSERT_TRUE(oxtest::writePng(scratch_.file("b.png"), 4, 4, {0, 0, 255, 255}));
        // The visible nodes make five draw commands: the parent sprite, the sprites under and over
        // it, the solid and the label. The hidden sprite makes none until it is shown.
        Scene* scene = runScene();
        layer = Layer::create();
        scene->addChild(layer);
        parent = Sprite::create("a.png");
        parent->setPosition(100.f, 200.f);
        parent->setRotation(12.5f);
        layer->addChild(parent, 1);
        under = Sprite::create("b.png");
        parent->addChild(under, -1);
        over = Sprite::create("b.png");
        over->setPosition(3.f, 3.f);
        parent->addChild(over, 2);
        solid = LayerColor::create({10, 20, 30, 200}, 50.f, 40.f);
        layer->addChild(solid, 0);
        label = Label::createWithSystemFont("12", "", 30.f);
        label->setPosition(300.f, 300.f);
        layer->addChild(label, 3);
        hidden = Sprite::create("a.png");
        hidden->setVisible(false);
        layer->addChild(hidden, 4);
        // Builds the first list here, so that a later refresh reports just what a test changed
        // after the set-up.
        director()->refreshDrawList();
    }

  public:
    // Public because the cases reach these through a reference to this class, which protected
    // access from the derived test class would not allow. The scene owns the nodes; the pointers
    // are valid until the next teardown and are assigned anew by SetUp().
    Layer* layer = nullptr;
    Sprite* parent = nullptr;
    Sprite* under = nullptr;
    Sprite* over = nullptr;
    LayerColor* solid = nullptr;
    Label* label = nullptr;
    Sprite* hidden = nullptr;
};

// Each case starts from the same scene, makes one change and refreshes the kept list. The result
// must equal a list built from nothing, and the revisions and ranges must show that it was left
// alone, patched or rebuilt as expected.
TEST_F(KeptDrawList, RedrawsOnlyWhatChangedAndStaysWhatARebuildMakes) {
    enum class Outcome { Unchanged, Patched, Rebuilt };
    struct Case {
        const char* name;
        std::function<void(KeptDrawList&)> change;
        Outcome outcome;
        // Moving the parent gives 3, for itself and its two children. Fading the layer gives 5,
        // since the hidden sprite has no command.
        size_t commandsRedrawn;  // When patched: the commands the changed ranges hold
    };
    const Case cases[] = {
        {"nothing", [](KeptDrawList&) {}, Outcome::Unchanged, 0},
        {"values set to what they are",
         [](KeptDrawList& t) {
             // These setters receive the values already in place, so they must not mark anything
             // as changed.
             t.over->setOpacity(255);
             t.parent->setPosition(100.f, 200.f);
             t.label->setString("12");
             t.hidden->setVisible(false);
         },
         Outcome::Unchanged, 0},
        {"a hidden sprite fades", [](KeptDrawList& t) { t.hidden->setOpacity(30); }, Outcome::Unchanged, 0},
        {"a sprite fades", [](KeptDrawList& t) { t.over->setOpacity(100); }, Outcome::Patched, 1},
        {"a sprite with children moves", [](KeptDrawList& t) { t.parent->setPosition(120.f, 201.5f); },
         Outcome::Patched, 3},
        {"a sprite turns and so does its child",
         [](KeptDrawList& t) {
             // The parent's turn already redraws both children, so the child's own scale must not
             // be counted a second time: 3 commands, not 4.
             t.parent->setRotation(33.3f);
             t.over->setScale(1.7f);
         },
         Outcome::Patched, 3},
        {"the layer fades", [](KeptDrawList& t) { t.layer->setOpacity(77); }, Outcome::Patched, 5},
        {"a solid's colour and a label's text",
         [](KeptDrawList& t) {
             // The solid and the label are unrelated nodes, and the parent's three commands are
             // not redrawn on their account.
             t.solid->setColor({1, 2, 3});
             t.label->setString("345");
         },
         Outcome::Patched, 2},
        {"a sprite's picture and flip",
         [](KeptDrawList& t) {
             // Another picture keeps the number of commands the same, so it can be patched. Taking
             // a picture away, as a later case does, removes a command and needs a rebuild.
             t.under->setTexture("a.png");
             t.under->setFlippedY(true);
         },
         Outcome::Patched, 1},
        {"a label emptied", [](KeptDrawList& t) { t.label->setString(""); }, Outcome::Rebuilt, 0},
        {"a sprite without its picture", [](KeptDrawList& t) { t.over->setTexture(nullptr); },
         Outcome::Rebuilt, 0},
        {"a sprite shown", [](KeptDrawList& t) { t.hidden->setVisible(true); }, Outcome::Rebuilt, 0},
        {"a sprite hidden", [](KeptDrawList& t) { t.parent->setVisible(false); }, Outcome::Rebuilt, 0},
        {"a child added", [](KeptDrawList& t) { t.over->addChild(Sprite::create("b.png")); },
         Outcome::Rebuilt, 0},
        {"a child reordered", [](KeptDrawList& t) { t.layer->reorderChild(t.solid, 9); }, Outcome::Rebuilt,
         0},
        {"a changed child removed and gone",
         [](KeptDrawList& t) {
             // Marks the sprite as changed first, then removes it and drains the pool so that it
             // is destroyed before the refresh. The refresh must not go back to the node through
             // the recorded change.
             t.over->setOpacity(3);
             t.over->removeFromParent();
             AutoreleasePool::drain();
         },
         Outcome::Rebuilt, 0},
        {"another scene", [](KeptDrawList&) { Director::getInstance()->pushScene(Scene::create()); },
         Outcome::Rebuilt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new director and scene, so revisions and changes from the previous one
        // cannot leak in. This also replaces the scene made by the framework's own call before the
        // test body.
        SetUp();
        // Nothing has changed since SetUp(), so this reads the current revision. It is saved as a
        // number because the list itself is refreshed again below.
        const uint64_t before = director()->refreshDrawList().revision();
        c.change(*this);
        const DrawList& kept = director()->refreshDrawList();
        DrawList fresh;
        // Built from the whole scene without using the kept list, as the measure for it.
        director()->buildDrawList(fresh);
        // Stops the test on a mismatch, because the loop below indexes both lists with the same
        // positions.
        ASSERT_EQ(kept.size(), fresh.size());
        for (size_t i = 0; i < fresh.size(); ++i)
            EXPECT_TRUE(sameCommand(kept.commands()[i], fresh.commands()[i])) << "command " << i;
        size_t redrawn = 0;
        // A range includes its first command and excludes its end, so the difference is the number
        // of commands it holds.
        for (const DrawList::Range& r : kept.changedRanges()) redrawn += r.end - r.first;
        switch (c.outcome) {
            case Outcome::Unchanged:
                EXPECT_EQ(kept.revision(), before);
                break;
            case Outcome::Patched:
                // The changed ranges apply to the list as it was at the base revision. A patch
                // raises the revision by exactly one, even when the case called two setters before
                // the refresh.
                EXPECT_EQ(kept.baseRevision(), before);
                EXPECT_EQ(kept.revision(), before + 1);
                EXPECT_EQ(redrawn, c.commandsRedrawn);
                break;
            case Outcome::Rebuilt:
                // A base of 0 says that there is no earlier list to patch, so the whole list has
                // to be drawn again.
                EXPECT_EQ(kept.baseRevision(), 0u);
                EXPECT_GT(kept.revision(), before);
                break;
        }
        // Resets the director that holds the kept list, so the reference to it must not be used
        // after this.
        TearDown();
    }
}

}  // namespace
