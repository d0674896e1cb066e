// Node tree: transforms and bounding boxes, draw order, opacity and colour, reference
// counting and life cycle.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "EngineFixture.h"

namespace {

using namespace ox;

// A node that draws one command carrying its name, colour and accumulated opacity.
class Marker : public Node {
  public:
    // The pool owns the new node until the end of the frame, so a caller that needs it longer adds
    // it to a parent or holds it in a RefPtr. The flag behind destroyed, when given, must outlive
    // the node.
    static Marker* create(const std::string& name, bool* destroyed = nullptr) {
        auto* m = new Marker();
        m->setName(name);
        m->destroyed_ = destroyed;
        m->autorelease();
        return m;
    }
    ~Marker() override {
        if (destroyed_) *destroyed_ = true;
    }
    void draw(DrawList& list, const Affine& toWorld, float worldOpacity) override {
        DrawCommand cmd;
        cmd.kind = DrawCommand::Kind::Solid;
        cmd.toWorld = toWorld;
        cmd.size = getContentSize();
        // Uses the node's own colour, but takes alpha from the opacity multiplied down the tree,
        // rounded to the nearest of 0 to 255.
        cmd.color = {getColor().r, getColor().g, getColor().b, uint8_t(std::lround(worldOpacity * 255.f))};
        // The name travels in the command's text, which is how drawnNames tells the commands
        // apart.
        cmd.text = getName();
        list.add(cmd);
    }

  private:
    bool* destroyed_ = nullptr;
};

// Visits the tree from the identity transform at full opacity and returns the names in the order
// their commands were added, which is the draw order.
std::vector<std::string> drawnNames(Node* root) {
    DrawList list;
    root->visit(list, Affine(), 1.f);
    std::vector<std::string> names;
    for (const DrawCommand& cmd : list.commands()) names.push_back(cmd.text);
    return names;
}

struct BoxCase {
    const char* name;
    Vec2 anchor;
    Vec2 scale;
    float rotation;
    Rect expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name; otherwise it
// would dump the struct's raw bytes.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

// EngineTest already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class BoundingBox : public oxtest::EngineTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoundingBox, IsTheHullOfTheTransformedContent) {
    const BoxCase& c = GetParam();
    RefPtr<Node> node = Node::create();
    node->setContentSize({100.f, 50.f});
    node->setPosition(10.f, 20.f);
    node->setAnchorPoint(c.anchor);
    node->setScale(c.scale.x, c.scale.y);
    node->setRotation(c.rotation);
    const Rect box = node->getBoundingBox();
    // Turning goes through sines and cosines, so the edges are compared with a tolerance.
    EXPECT_NEAR(box.getMinX(), c.expected.getMinX(), 1e-3f);
    EXPECT_NEAR(box.getMinY(), c.expected.getMinY(), 1e-3f);
    EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3f);
    EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3f);
}

// Works out as 150 x 0.7071 / 2, about 53.03. At 45 degrees the hull is a square of about 106.07 a
// side.
const float kHalfDiagonal45 =
    (100.f + 50.f) * std::sqrt(0.5f) / 2.f;  // Half the hull of 100 x 50 at 45 degrees
// The position is where the anchor lands, and scale comes before rotation. For
// "centred_and_scaled" the anchor (50, 25) scales to (100, 75), so the corner is (10 - 100, 20 -
// 75) = (-90, -55). A quarter turn takes (x, y) to (y, -x): in "scale_before_turn" the content is
// 200 x 50 first and then reaches from y 20 down to -180.
const BoxCase kBoxCases[] = {
    {"anchor_at_origin", {0.f, 0.f}, {1.f, 1.f}, 0.f, {10.f, 20.f, 100.f, 50.f}},
    {"centred_anchor", {0.5f, 0.5f}, {1.f, 1.f}, 0.f, {-40.f, -5.f, 100.f, 50.f}},
    {"centred_and_scaled", {0.5f, 0.5f}, {2.f, 3.f}, 0.f, {-90.f, -55.f, 200.f, 150.f}},
    {"flipped_by_negative_scale", {0.f, 0.f}, {-1.f, 1.f}, 0.f, {-90.f, 20.f, 100.f, 50.f}},
    // Clockwise on screen: the content's right edge turns downwards.
    {"quarter_turn_about_the_origin", {0.f, 0.f}, {1.f, 1.f}, 90.f, {10.f, -80.f, 50.f, 100.f}},
    {"quarter_turn_about_the_centre", {0.5f, 0.5f}, {1.f, 1.f}, 90.f, {-15.f, -30.f, 50.f, 100.f}},
    {"scale_before_turn", {0.f, 0.f}, {2.f, 1.f}, 90.f, {10.f, -180.f, 50.f, 200.f}},
    {"half_turn", {0.f, 0.f}, {1.f, 1.f}, 180.f, {-90.f, -30.f, 100.f, 50.f}},
    {"eighth_turn_about_the_centre",
     {0.5f, 0.5f},
     {1.f, 1.f},
     45.f,
     {10.f - kHalfDiagonal45, 20.f - kHalfDiagonal45, 2.f * kHalfDiagonal45, 2.f * kHalfDiagonal45}},
};
INSTANTIATE_TEST_SUITE_P(Table, BoundingBox, ::testing::ValuesIn(kBoxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& p) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique, which is why the cases are named that
                             // way.
                             return std::string(p.param.name);
                         });

class NodeTest : public oxtest::EngineTest {};

TEST_F(NodeTest, SpaceConversionsComposeAncestorsAndInvert) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    parent->setPosition(100.f, 100.f);
    parent->setScale(2.f);
    parent->setRotation(90.f);
    Node* child = Node::create();
    child->setContentSize({10.f, 10.f});
    child->setPosition(5.f, 0.f);
    scene->addChild(parent);
    parent->addChild(child);

    // (1, 0) in the child is (6, 0) in the parent, then doubled and turned clockwise.
    const Vec2 world = child->convertToWorldSpace({1.f, 0.f});
    // (6, 0) doubled is (12, 0), a clockwise quarter turn makes it (0, -12), and the parent's
    // position brings it to (100, 88).
    EXPECT_NEAR(world.x, 100.f, 1e-4f);
    EXPECT_NEAR(world.y, 88.f, 1e-4f);
    const Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 1.f, 1e-4f);
    EXPECT_NEAR(back.y, 0.f, 1e-4f);

    // With a scale of zero the transform has no inverse. The answer must then lie outside any
    // ordinary rectangle; a point such as (0, 0) would count as inside the child's 10 x 10
    // content.
    parent->setScale(0.f);
    const Vec2 lost = child->convertToNodeSpace({0.f, 0.f});
    EXPECT_FALSE(Rect(-1e9f, -1e9f, 2e9f, 2e9f).containsPoint(lost)) << "a flattened node contains no point";
}

TEST_F(NodeTest, ChildrenDrawByZThenArrivalAroundTheirParent) {
    RefPtr<Node> parent = Marker::create("parent");
    parent->addChild(Marker::create("a"), 1);
    parent->addChild(Marker::create("b"), -1);
    parent->addChild(Marker::create("c"), 0);
    parent->addChild(Marker::create("d"), -1);
    parent->addChild(Marker::create("e"), 0);
    // Negative z draws before the parent, zero and above after it. Within one z the earlier
    // arrival comes first: "b" before "d", "c" before "e".
    EXPECT_EQ(drawnNames(parent), (std::vector<std::string>{"b", "d", "parent", "c", "e", "a"}));

    // The child list is in z order and leaves out the parent: b, d, c, e, a. The name is checked
    // next because the index depends on that order.
    Node* c = parent->getChildren()[2];
    ASSERT_EQ(c->getName(), "c");
    c->setLocalZOrder(0);  // Same z: to the end of its group
    EXPECT_EQ(drawnNames(parent), (std::vector<std::string>{"b", "d", "parent", "e", "c", "a"}));
    parent->reorderChild(c, -5);
    EXPECT_EQ(drawnNames(parent), (std::vector<std::string>{"c", "b", "d", "parent", "e", "a"}));

    // Raised past a whole group to the end of the next, lowered into the middle; a node
    // that is not a child is left alone.
    Node* b = parent->getChildren()[1];
    // Moving "c" to -5 made the list c, b, d, e, a.
    ASSERT_EQ(b->getName(), "b");
    parent->reorderChild(b, 0);
    EXPECT_EQ(drawnNames(parent), (std::vector<std::string>{"c", "d", "parent", "e", "b", "a"}));
    Node* a = parent->getChildren().back();
    // From z 1 to -1: "a" joins the end of that group, behind "d" and still ahead of the parent.
    a->setLocalZOrder(-1);
    EXPECT_EQ(drawnNames(parent), (std::vector<std::string>{"c", "d", "a", "parent", "e", "b"}));
    RefPtr<Node> stranger = Marker::create("stranger");
    parent->reorderChild(stranger.get(), 0);
    parent->reorderChild(nullptr, 0);
    EXPECT_EQ(drawnNames(parent), (std::vector<std::string>{"c", "d", "a", "parent", "e", "b"}));

    // An invisible node hides its whole subtree.
    b->addChild(Marker::create("under-b"));
    // Only "b" is hidden; "under-b" stays visible itself and is skipped because its parent is not
    // visited.
    b->setVisible(false);
    EXPECT_EQ(drawnNames(parent), (std::vector<std::string>{"c", "d", "a", "parent", "e"}));
}

TEST_F(NodeTest, OpacityCascadesAndColourStaysOwn) {
    RefPtr<Node> parent = Marker::create("parent");
    parent->setOpacity(128);
    parent->setColor({255, 0, 0});
    parent->setPosition(100.f, 100.f);
    parent->setScale(2.f);
    Node* child = Marker::create("child");
    child->setOpacity(128);
    child->setPosition(10.f, 0.f);
    parent->addChild(child);

    DrawList list;
    parent->visit(list, Affine(), 1.f);
    ASSERT_EQ(list.commands().size(), 2u);
    const DrawCommand& p = list.commands()[0];
    const DrawCommand& c = list.commands()[1];
    EXPECT_EQ(p.color, Color4B(255, 0, 0, 128));
    // 128 x 128 / 255 is about 64.25, which rounds to 64. The parent's red does not reach the
    // child, which keeps its white.
    EXPECT_EQ(c.color, Color4B(255, 255, 255, 64)) << "128/255 of 128/255, own colour";
    // The child's (10, 0) is doubled to (20, 0) and moved by the parent's (100, 100).
    const Vec2 origin = c.toWorld.apply({0.f, 0.f});
    EXPECT_EQ(origin, Vec2(120.f, 100.f));
}

TEST_F(NodeTest, ParentsHoldChildrenAndThePoolHoldsNewObjects) {
    bool destroyed = false;
    Scene* scene = runScene();
    Marker* node = Marker::create("n", &destroyed);
    // The one reference is the pool's; addChild adds the parent's.
    EXPECT_EQ(node->getReferenceCount(), 1u);
    scene->addChild(node, 3, 42);
    EXPECT_EQ(node->getReferenceCount(), 2u);
    EXPECT_EQ(scene->getChildByTag(42), node);
    EXPECT_EQ(node->getLocalZOrder(), 3);
    frames(1);  // The pool is drained at the end of the frame
    EXPECT_EQ(node->getReferenceCount(), 1u);

    RefArray* array = RefArray::createWithCapacity(4);
    // The array is a pooled object as well and is in no tree, so the test keeps its own reference
    // to it.
    RefPtr<RefArray> keepArray(array);
    array->addObject(node);
    node->removeFromParent();
    EXPECT_FALSE(destroyed) << "the array still holds it";
    EXPECT_EQ(node->getParent(), nullptr);
    // The pool and the parent have let go by now, so this drops the last reference and the
    // destructor runs at once.
    array->removeAllObjects();
    EXPECT_TRUE(destroyed);
}

// A reference-counted object of a given size, filled with a byte that tells it apart.
template <std::size_t N>
class Payload : public Ref {
  public:
    explicit Payload(unsigned char mark) : mark_(mark) {
        std::fill(std::begin(bytes_), std::end(bytes_), mark);
    }
    // Another object written over this one shows up as a byte that differs, provided that its mark
    // is not the same.
    [[nodiscard]] bool intact() const {
        return std::all_of(std::begin(bytes_), std::end(bytes_),
                           [this](unsigned char b) { return b == mark_; });
    }

  private:
    unsigned char mark_;
    unsigned char bytes_[N];
};

// Objects of neighbouring sizes, of a size too large to keep, and objects that cross
// threads share no memory while they live, however their blocks are reused.
TEST(RefMemory, ReusedBlocksNeverOverlapLiveObjects) {
    // live[i] and checks[i] belong together: the check knows the size that the Ref pointer no
    // longer tells, so both lists are always filtered alike.
    std::vector<Ref*> live;
    std::vector<bool (*)(const Ref*)> checks;
    // The tag is a null pointer used only for its type and is never read through. The new object
    // starts with one reference, owned by the test and not by the pool, so a single release frees
    // it.
    const auto make = [&](auto* tag, unsigned char mark) {
        using T = std::remove_pointer_t<decltype(tag)>;
        live.push_back(new T(mark));
        checks.push_back([](const Ref* r) { return static_cast<const T*>(r)->intact(); });
    };
    // Each round adds 200 x 5 = 1000 objects and frees every second one, which leaves 500, then
    // 750, then 875.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 200; ++i) {
            const auto mark = static_cast<unsigned char>(i);
            make(static_cast<Payload<1>*>(nullptr), mark);
            make(static_cast<Payload<5>*>(nullptr), mark);
            make(static_cast<Payload<17>*>(nullptr), mark);
            make(static_cast<Payload<200>*>(nullptr), mark);
            make(static_cast<Payload<2000>*>(nullptr), mark);
        }
        for (size_t i = 0; i < live.size(); ++i) ASSERT_TRUE(checks[i](live[i])) << "object " << i;
        // Every other one goes back, and the next round takes their blocks again.
        for (size_t i = 0; i < live.size(); i += 2) live[i]->release();
        // Collects only the odd entries, because the even ones have just been freed and their
        // pointers must not be used again.
        std::vector<Ref*> kept;
        std::vector<bool (*)(const Ref*)> keptChecks;
        for (size_t i = 1; i < live.size(); i += 2) {
            kept.push_back(live[i]);
            keptChecks.push_back(checks[i]);
        }
        live.swap(kept);
        checks.swap(keptChecks);
    }
    // Threads one after another (a thread may be given the memory of the one before it) each
    // free a share of them, make and free their own, leave one for this thread to free, and
    // end with blocks kept.
    const size_t share = live.size() / 8;
    std::vector<Ref*> leftByWorkers;
    // With 875 objects a share is 109, so the four workers free the first 436 and leave 439 for
    // the last loop.
    for (size_t w = 0; w < 4; ++w) {
        std::thread worker([&, w] {
            for (size_t i = w * share; i < (w + 1) * share; ++i) live[i]->release();
            for (int i = 0; i < 100; ++i) (new Payload<40>(7))->release();
            // Marked 9, unlike the 7s just written to blocks of the same size, so bytes left from
            // an earlier use would not pass as intact.
            leftByWorkers.push_back(new Payload<40>(9));
        });
        // Joined inside the loop, so the threads never overlap and leftByWorkers needs no lock.
        worker.join();
    }
    for (Ref* left : leftByWorkers) {
        // The thread that made this object has ended; its memory must still be valid and must be
        // freeable from here.
        ASSERT_TRUE(static_cast<const Payload<40>*>(left)->intact());
        left->release();
    }
    for (size_t i = 4 * share; i < live.size(); ++i) {
        ASSERT_TRUE(checks[i](live[i])) << "object " << i;
        live[i]->release();
    }
}

TEST_F(NodeTest, EnteringAndLeavingTheRunningSceneReachesTheWholeSubtree) {
    Scene* scene = runScene();
    // Held here because the branch is used again after it has left the scene.
    RefPtr<Node> branch = Node::create();
    Node* leaf = Node::create();
    branch->addChild(leaf);
    EXPECT_FALSE(leaf->isRunning());
    scene->addChild(branch);
    EXPECT_TRUE(leaf->isRunning());
    branch->removeFromParentAndCleanup(false);
    EXPECT_FALSE(leaf->isRunning());
    // Leaving the running scene stops the nodes but does not take the subtree apart.
    EXPECT_EQ(branch->getChildren().size(), 1u);
}

TEST_F(NodeTest, UpdatesRunOncePerFrameInOrderOfScheduling) {
    struct Ticker : Node {
        std::vector<std::string>* log = nullptr;
        void update(float) override { log->push_back(getName()); }
    };
    std::vector<std::string> log;
    Scene* scene = runScene();
    std::vector<Ticker*> tickers;
    // Added in the opposite order to the scheduling below, so the expected log cannot come from
    // tree order.
    for (const char* name : {"second", "first"}) {
        auto* t = new Ticker();
        t->autorelease();
        t->setName(name);
        t->log = &log;
        scene->addChild(t);
        tickers.push_back(t);
    }
    tickers[1]->scheduleUpdate();
    tickers[0]->scheduleUpdate();
    tickers[0]->scheduleUpdate();  // Once is enough
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "first", "second"}));
    log.clear();
    // This is "first", leaving only "second" to be updated in the next frame.
    tickers[1]->removeFromParent();  // Clean-up ends its updates too
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"second"}));
}

}  // namespace
