// Action timing: frames at which steps fire and actions end, nesting, start values,
// registration timing and stopping from inside a call-back.
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"

namespace {

using namespace ox;

// What fired in which frame (frames counted from 1).
struct Fired {
    std::string name;
    unsigned long frame;
    // Google Test compares the expected and recorded vectors element by element with this, so both
    // the name and the frame must match.
    bool operator==(const Fired& o) const { return name == o.name && frame == o.frame; }
};
// Lets a failed comparison print entries such as a@30 instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Fired& f) {
    return os << f.name << "@" << f.frame;
}

// A node that records its running-action count as seen by its own update().
class Probe : public Node {
  public:
    // The node starts out owned by the autorelease pool, so the caller has to add it to a tree or
    // retain it before the pool drains. The flag is written from the destructor and must therefore
    // outlive the node.
    static Probe* create(bool* destroyed = nullptr) {
        auto* p = new Probe();
        p->destroyed_ = destroyed;
        p->autorelease();
        return p;
    }
    ~Probe() override {
        if (destroyed_) *destroyed_ = true;
    }
    void update(float) override {
        // Counted before the hook runs, so an action that onUpdate starts shows up in the next
        // frame's entry at the earliest.
        counts.push_back(getNumberOfRunningActions());
        if (onUpdate) onUpdate();
    }
    std::vector<int> counts;  // One per frame
    std::function<void()> onUpdate;

  private:
    bool* destroyed_ = nullptr;
};

// The members are public because the lambdas in the timing table are not members of the class and
// reach mark() through a plain reference.
class ActionTest : public oxtest::EngineTest {
  public:
    // While a frame runs, the director's total still counts just the finished ones; adding one
    // gives the current frame, counted from 1.
    static unsigned long frameNow() { return director()->getTotalFrames() + 1; }
    // A call-back step that records the frame it runs in.
    CallFunc* mark(const std::string& name) {
        // The name is copied into the closure because the step runs long after the argument is
        // gone. The fixture is held by pointer, so the action must not run after the test object
        // has ended.
        return CallFunc::create([this, name] { fired.push_back({name, frameNow()}); });
    }
    std::vector<Fired> fired;
};

// One row of the table. The action is built by a function rather than stored, because the rows are
// created before a test has set up its director and its list of fired steps.
struct TimingCase {
    const char* name;
    std::function<Action*(ActionTest&)> make;
    std::vector<Fired> expected;
    int doneFrame;          // The frame whose update() first sees no running action; 0 = never
    float dt = 1.f / 60.f;  // Frame time
};
void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

class ActionTiming : public ActionTest, public ::testing::WithParamInterface<TimingCase> {};

// Checks two things for each row: which steps fired in which frame, and in which frame the node's
// own update() first saw the action gone.
TEST_P(ActionTiming, FiresAndEndsInTheExpectedFrames) {
    const TimingCase& c = GetParam();
    Probe* node = Probe::create();
    runScene()->addChild(node);
    node->scheduleUpdate();
    node->runAction(c.make(*this));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1) << "counts from registration on";

    // Forty frames are two thirds of a second at the default frame time, enough for the finite
    // rows to end and for the endless ones to show their rhythm.
    frames(40, c.dt);
    EXPECT_EQ(fired, c.expected);
    ASSERT_EQ(node->counts.size(), 40u);
    for (int f = 1; f <= 40; ++f) {
        // update() runs after the actions have advanced, so the frame in which an action ends
        // already counts 0. With doneFrame 30, entries 1 to 29 are 1 and entries 30 to 40 are 0.
        const bool done = c.doneFrame > 0 && f >= c.doneFrame;
        EXPECT_EQ(node->counts[f - 1], done ? 0 : 1) << "frame " << f;
    }
}

const TimingCase kTimingCases[] = {
    TimingCase{"call_back_after_a_delay_runs_in_the_frame_the_delay_ends",
               [](ActionTest& t) {
                   return Sequence::create({DelayTime::create(0.5f), t.mark("a")});
               },
               {{"a", 30}},
               30},
    TimingCase{
        "leftover_time_goes_to_the_next_step",
        // 0.025 ends in frame 2 with 1/120 s left; the second 0.025 ends in frame 3.
        [](ActionTest& t) {
            // Each delay is one and a half frames long. If the half frame left over in frame 2
            // were dropped, the second delay would end in frame 4 instead of 3.
            return Sequence::create({DelayTime::create(0.025f), DelayTime::create(0.025f), t.mark("a")});
        },
        {{"a", 3}},
        3},
    TimingCase{"sequence_of_spawns_with_call_backs",
               [](ActionTest& t) {
                   // A spawn lasts as long as its longest member. The first takes 6 frames, though
                   // "a" fires at once; "b" then fires in frame 6, "c" 12 frames later in 18, and
                   // the 0.3 s delay lets "d" run in frame 24.
                   return Sequence::create(
                       {Spawn::create({DelayTime::create(0.1f), t.mark("a")}),
                        Spawn::create({t.mark("b"), Sequence::create({DelayTime::create(0.2f), t.mark("c")}),
                                       DelayTime::create(0.3f)}),
                        t.mark("d")});
               },
               {{"a", 1}, {"b", 6}, {"c", 18}, {"d", 24}},
               24},
    TimingCase{"repeat_runs_its_step_the_given_number_of_times",
               [](ActionTest& t) {
                   // Each round takes 6 frames and the next begins without a gap, so the third
                   // ends the action in frame 18.
                   return Repeat::create(Sequence::create({DelayTime::create(0.1f), t.mark("r")}), 3);
               },
               {{"r", 6}, {"r", 12}, {"r", 18}},
               18},
    TimingCase{"repeat_forever_never_ends",
               [](ActionTest& t) {
                   // A round is 15 frames; the third would end in frame 45, outside the 40 that
                   // are run.
                   return RepeatForever::create(Sequence::create({DelayTime::create(0.25f), t.mark("f")}));
               },
               {{"f", 15}, {"f", 30}},
               0},
    TimingCase{"repeat_forever_of_an_instant_step_runs_once_per_frame",
               [](ActionTest& t) {
                   // The delay ends in frame 36 and the first repeat runs there. An instant step
                   // uses up no time, so repeating until the frame's time was spent would never
                   // return.
                   return Sequence::create({DelayTime::create(0.6f), RepeatForever::create(t.mark("i"))});
               },
               {{"i", 36}, {"i", 37}, {"i", 38}, {"i", 39}, {"i", 40}},
               0},
    TimingCase{"at_a_frame_time_of_0_02_s_the_finish_tolerance_ends_a_step_in_its_frame",
               // Five float frames of 0.02 s fall short of 0.1 by a few billionths.
               [](ActionTest& t) {
                   // Without the tolerance the delay would still be running after frame 5 and the
                   // call-back would slip to frame 6.
                   return Sequence::create({DelayTime::create(0.1f), t.mark("a")});
               },
               {{"a", 5}},
               5,
               0.02f},
    TimingCase{"zero_duration_interval_and_instant_complete_in_the_first_frame",
               [](ActionTest& t) {
                   // A move of no length uses up none of the frame, so the step behind it still
                   // runs in frame 1.
                   return Sequence::create({MoveBy::create(0.f, {5.f, 0.f}), t.mark("z")});
               },
               {{"z", 1}},
               1},
};

INSTANTIATE_TEST_SUITE_P(Table, ActionTiming, ::testing::ValuesIn(kTimingCases),
                         [](const ::testing::TestParamInfo<TimingCase>& p) {
                             // Google Test accepts only letters, digits and underscores here and
                             // needs each name to be unique, hence spellings such as 0_02 in the
                             // table.
                             return std::string(p.param.name);
                         });

TEST_F(ActionTest, IntervalsTakeTheirStartValuesWhenTheirStepStarts) {
    Node* node = Node::create();
    runScene()->addChild(node);
    // The call-back changes the node between the two timed parts. Start values read when the
    // actions were created or registered would make the spawn begin at the origin, at full scale
    // and opacity, and give other results below.
    node->runAction(Sequence::create({
        MoveTo::create(0.5f, {100.f, 0.f}),
        CallFunc::create([node] {
            node->setPosition(200.f, 50.f);
            node->setScale(0.5f);
            node->setOpacity(100);
        }),
        Spawn::create({MoveBy::create(0.5f, {0.f, 100.f}), ScaleTo::create(0.5f, 1.5f),
                       FadeTo::create(0.5f, 200), TintTo::create(0.5f, 0, 0, 0),
                       RotateTo::create(0.5f, 90.f)}),
    }));
    frames(30);
    EXPECT_EQ(node->getPositionX(), 200.f) << "the call-back ran in the frame the move ended";
    EXPECT_NEAR(node->getPositionY(), 50.f, 1e-3f);
    frames(15);  // Half way through the spawn
    // Half of the spawn's 0.5 s: y goes from 50 to 100 on its way to 150, scale from 0.5 to 1 and
    // opacity from 100 to 150, with one step allowed for rounding to a whole number.
    EXPECT_NEAR(node->getPositionY(), 100.f, 0.01f);
    EXPECT_NEAR(node->getScale(), 1.f, 1e-4f);
    EXPECT_NEAR(node->getOpacity(), 150, 1);
    EXPECT_NEAR(node->getRotation(), 45.f, 0.01f);
    frames(15);
    EXPECT_EQ(node->getPosition(), Vec2(200.f, 150.f)) << "end values are exact";
    EXPECT_EQ(node->getScaleX(), 1.5f);
    EXPECT_EQ(node->getOpacity(), 200);
    EXPECT_EQ(node->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(node->getRotation(), 90.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionTest, ActionsRegisteredDuringTheFrameStartInTheNextOne) {
    Probe* node = Probe::create();
    runScene()->addChild(node);
    node->scheduleUpdate();

    // Between frames: first advances in the next frame (frame 1).
    node->runAction(mark("between"));
    // From the main-thread queue, before the action phase: same frame (frame 2).
    frames(1);
    MainThread::post([&] { node->runAction(mark("queued")); });
    // From a call-back in the action phase of frame 3, and from update() of frame 3: frame 4.
    frames(1);
    node->runAction(CallFunc::create([&] { node->runAction(mark("from-call-back")); }));
    // The hook runs in every frame, so the frame check keeps it from starting a new action each
    // time.
    node->onUpdate = [&] {
        if (frameNow() == 3) node->runAction(mark("from-update"));
    };
    // Runs frames 3 and 4: the first starts both actions, the second must run them.
    frames(2);
    EXPECT_EQ(fired,
              (std::vector<Fired>{{"between", 1}, {"queued", 2}, {"from-call-back", 4}, {"from-update", 4}}));
}

TEST_F(ActionTest, ActionsAdvanceOnNodesOutsideTheRunningScene) {
    runScene();
    // The node has no parent, so this pointer is what keeps it alive once the autorelease pool
    // lets go.
    RefPtr<Node> loose = Node::create();
    loose->runAction(MoveBy::create(0.1f, {10.f, 0.f}));
    frames(6);
    EXPECT_EQ(loose->getPosition(), Vec2(10.f, 0.f));
}

TEST_F(ActionTest, StoppingFromInsideACallBackEndsTheAction) {
    struct Case {
        const char* name;
        std::function<void(Node*)> stop;
        bool nested;
        bool freesNode;
    };
    const Case cases[] = {
        {"stopAllActions", [](Node* n) { n->stopAllActions(); }, false, false},
        {"stopAllActions inside a repeat", [](Node* n) { n->stopAllActions(); }, true, false},
        {"stopAction of the running action", [](Node* n) { n->stopAction(n->actions().front()); }, true,
         false},
        {"removeFromParent with clean-up", [](Node* n) { n->removeFromParent(); }, true, true},
    };
    bool destroyedFlags[std::size(cases)] = {};  // Outlive the loop: old scenes go later
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        fired.clear();
        // The director keeps counting across the cases, so expected frames are relative to this
        // value.
        const unsigned long start = director()->getTotalFrames();
        bool& destroyed = destroyedFlags[i];
        bool aliveAfterStop = false;
        Scene* scene = runScene();
        Probe* node = Probe::create(&destroyed);
        scene->addChild(node);
        // The delay ends in the third frame. The closure holds this round's locals by reference,
        // which is sound because the frames are run before the round ends.
        Action* body = Sequence::create({DelayTime::create(0.05f), CallFuncN::create([&](Node* n) {
                                             c.stop(n);
                                             // The flag is tested first, so a node that had
                                             // already been destroyed would not be asked for its
                                             // actions.
                                             aliveAfterStop =
                                                 !destroyed && n->getNumberOfRunningActions() == 0;
                                         }),
                                         mark("after")});
        // Five rounds of 3 frames would last until frame 15. The 13 frames run below cover four of
        // them, so a repeat that went on after the stop would add "after" entries.
        node->runAction(c.nested ? static_cast<Action*>(Repeat::create(body, 5)) : body);
        Node* other = Node::create();
        scene->addChild(other);
        other->runAction(Sequence::create({DelayTime::create(0.1f), mark("other")}));

        frames(13);  // The stop happens in frame 3
        EXPECT_TRUE(aliveAfterStop) << "the node outlives its own call-back";
        EXPECT_EQ(fired, (std::vector<Fired>{{"other", start + 6}}))
            << "nothing more of the stopped action runs; other nodes go on";
        EXPECT_EQ(destroyed, c.freesNode) << "a removed node is freed once the frame is over";
    }
}

TEST_F(ActionTest, RemovingANodeWithCleanupStopsTheActionsOfItsDescendants) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    scene->addChild(parent);
    parent->addChild(child);
    // Keeps the child alive after its parent is gone, so that its actions and position can still
    // be read.
    RefPtr<Node> keep(child);
    child->runAction(MoveBy::create(1.f, {100.f, 0.f}));
    frames(1);
    parent->removeFromParent();
    EXPECT_EQ(child->getNumberOfRunningActions(), 0);
    const Vec2 at = child->getPosition();
    frames(5);
    EXPECT_EQ(child->getPosition(), at);
}

TEST_F(ActionTest, ARemovedActionIsReleasedAtTheEndOfItsFrame) {
    Node* node = Node::create();
    runScene()->addChild(node);
    RefPtr<Action> action = node->runAction(DelayTime::create(0.05f));
    // The delay ends in the third frame, and by the end of that frame the references held by the
    // engine must be gone too.
    frames(3);
    EXPECT_TRUE(action->isDone());
    EXPECT_TRUE(node->actions().empty());
    EXPECT_EQ(action->getReferenceCount(), 1u) << "only this test still holds it";
}

}  // namespace
