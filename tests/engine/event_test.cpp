// Touch dispatch: offer order, claiming, swallowing, several fingers, listeners changing
// during dispatch; key releases.
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace {

using namespace ox;
using Log = std::vector<std::string>;

// Plays touches and keys through the director and compares what the listeners write into one
// shared log with the exact order expected. The helpers build that setup: child() hangs a node
// under a parent, and listen() registers a logging listener on a node, so node order, z and
// registration order together decide the log. A test that plays several rounds clears the log
// between them, because entries pile up otherwise. Some tests replace single callbacks after
// registering, to look at a touch's positions or to change the tree in the middle of a dispatch.
class EventTest : public oxtest::EngineTest {
  protected:
    EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

    // A listener on node that logs "name:phase#id" and claims when claim is true.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim,
                                       bool swallow = false) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The callbacks run long after listen() has returned, so name and claim are captured by
        // value; a reference to name would dangle by then.
        l->onTouchBegan = [this, name, claim](Touch* t, Event*) {
            log.push_back(name + ":began#" + std::to_string(t->getId()));
            return claim;
        };
        l->onTouchMoved = [this, name](Touch* t, Event*) {
            log.push_back(name + ":moved#" + std::to_string(t->getId()));
        };
        l->onTouchEnded = [this, name](Touch* t, Event*) {
            log.push_back(name + ":ended#" + std::to_string(t->getId()));
        };
        l->onTouchCancelled = [this, name](Touch* t, Event*) {
            log.push_back(name + ":cancelled#" + std::to_string(t->getId()));
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

    // The parent keeps the node alive, so the returned pointer holds no reference of its own and
    // goes stale once the node is removed and nothing else holds it.
    Node* child(Node* parent, int z = 0) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }

    Log log;
};

// The offer runs against the drawing order. Drawing goes under (-1), scene, belowFirst (-2 inside
// first), first, onFirst, second, hidden (5), so the offer starts at hidden and ends at under. The
// two listeners on second share a node and keep their registration order.
TEST_F(EventTest, OffersTopMostFirstEqualZByArrivalOneNodeByRegistration) {
    Scene* scene = runScene();
    Node* under = child(scene, -1);
    Node* first = child(scene);
    Node* second = child(scene);
    Node* onFirst = child(first);
    Node* belowFirst = child(first, -2);  // Drawn before its parent
    Node* hidden = child(scene, 5);
    hidden->setVisible(false);  // Still offered: hiding does not change listening
    // Registered in an order unlike the expected one, so an offer that merely followed
    // registration would fail the comparison.
    listen(first, "first", false);
    listen(under, "under", false);
    listen(second, "second.1", false);
    listen(onFirst, "onFirst", false);
    listen(second, "second.2", false);
    listen(scene, "scene", false);
    listen(hidden, "hidden", false);
    listen(belowFirst, "belowFirst", false);

    director()->touchBegan(0, {10.f, 10.f});
    director()->touchMoved(0, {20.f, 10.f});
    director()->touchEnded(0, {20.f, 10.f});
    EXPECT_EQ(log, (Log{"hidden:began#0", "second.1:began#0", "second.2:began#0", "onFirst:began#0",
                        "first:began#0", "belowFirst:began#0", "scene:began#0", "under:began#0"}))
        << "a touch nobody claimed gets no further events";

    // Reordering a child puts it behind the others of its z: its whole subtree now draws
    // after the sibling that came later.
    log.clear();
    // The z is 0 already, so all this changes is the arrival order: first now counts as the latest
    // child of its z and is offered before second.
    first->setLocalZOrder(0);
    director()->touchBegan(1, {10.f, 10.f});
    EXPECT_EQ(log, (Log{"hidden:began#1", "onFirst:began#1", "first:began#1", "belowFirst:began#1",
                        "second.1:began#1", "second.2:began#1", "scene:began#1", "under:began#1"}));
}

TEST_F(EventTest, ClaimedTouchesGoOnlyToTheirClaimers) {
    struct Case {
        const char* name;
        bool topSwallows;
        Log expected;
        // Stands last with a default, so a case that doesn't need it can leave it out.
        bool disableTopAfterBegan = false;
    };
    // In the shared case middle hears the began but declines it, so it is missing from the moves
    // and the end, while top and bottom both claimed and get everything.
    const Case cases[] = {
        {"swallowing claim stops the offer", true, {"top:began#1", "top:moved#1", "top:ended#1"}},
        {"a claimer disabled before the end still hears the end", true, {"top:began#1", "top:ended#1"}, true},
        {"claims without swallowing share the touch",
         false,
         {"top:began#1", "middle:began#1", "bottom:began#1", "top:moved#1", "bottom:moved#1", "top:ended#1",
          "bottom:ended#1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Each case builds its own scene, and the expected logs have no room for entries from
        // listeners of the case before.
        Scene* scene = runScene();
        listen(child(scene), "bottom", true);
        listen(child(scene), "middle", false);
        // Added last at equal z, so top is drawn over the others and is offered the touch first.
        auto* top = listen(child(scene), "top", true, c.topSwallows);
        director()->touchBegan(1, {0.f, 0.f});
        // Disabled after its claim, top misses the move but still gets the end, so a listener that
        // started something on began can finish it.
        if (c.disableTopAfterBegan) top->setEnabled(false);
        director()->touchMoved(1, {1.f, 0.f});
        director()->touchEnded(1, {1.f, 0.f});
        director()->touchMoved(1, {2.f, 0.f});  // Over: nothing more
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(EventTest, EachFingerIsItsOwnTouch) {
    Scene* scene = runScene();
    Node* node = child(scene);
    // Overwritten on every move, so after the dispatch it holds the last one: finger 2 started at
    // x 50, was at 60 before and is at 70 now.
    std::vector<Vec2> seen;
    auto* l = listen(node, "n", true, true);
    l->onTouchMoved = [&](Touch* t, Event*) {
        log.push_back("n:moved#" + std::to_string(t->getId()));
        seen = {t->getStartLocation(), t->getPreviousLocation(), t->getLocation()};
    };

    director()->touchBegan(1, {10.f, 10.f});
    // Finger 1 is claimed and swallowed at this point, yet finger 2 gets an offer of its own, as
    // swallowing holds per touch.
    director()->touchBegan(2, {50.f, 50.f});
    director()->touchMoved(2, {60.f, 50.f});
    director()->touchMoved(2, {70.f, 50.f});
    director()->touchEnded(1, {10.f, 10.f});
    // A cancel finishes the touch just as an end does, so the later end for finger 2 finds nothing
    // to report.
    director()->touchCancelled(2);
    director()->touchEnded(2, {70.f, 50.f});  // Already over
    EXPECT_EQ(log, (Log{"n:began#1", "n:began#2", "n:moved#2", "n:moved#2", "n:ended#1", "n:cancelled#2"}));
    EXPECT_EQ(seen, (std::vector<Vec2>{{50.f, 50.f}, {60.f, 50.f}, {70.f, 50.f}}));
}

TEST_F(EventTest, OnlyRunningNodesOfTheRunningSceneListen) {
    Scene* below = runScene();
    listen(child(below), "below", true);
    // No parent holds this node, so the RefPtr has to keep it alive while its listener is
    // registered.
    RefPtr<Node> detached = Node::create();
    listen(detached, "detached", true);
    Scene* top = Scene::create();
    director()->pushScene(top);
    // Declines, so the touch isn't used up here; the three silent listeners would all claim, and
    // any of them being offered the touch would show in the log.
    listen(child(top), "top", false);
    auto* disabled = listen(child(top), "disabled", true);
    disabled->setEnabled(false);

    director()->touchBegan(0, {0.f, 0.f});
    EXPECT_EQ(log, (Log{"top:began#0"}));
}

// The ranking is kept between touches: whatever changes between them shows in the next.
TEST_F(EventTest, EachTouchSeesTheTreeAndTheListenersAsTheyAreNow) {
    Scene* below = runScene();
    listen(child(below), "below", false);
    Scene* top = Scene::create();
    director()->pushScene(top);
    Node* low = child(top);
    listen(low, "low", false);
    auto* later = listen(child(top, 1), "later", false);
    later->setEnabled(false);
    RefPtr<Node> outside = Node::create();
    listen(outside, "outside", false);
    // Finger 0 begins anew in every round without an end in between; nobody claims it, so no round
    // leaves a claim for the next. The log is returned as a copy.
    const auto touch = [&] {
        log.clear();
        director()->touchBegan(0, {0.f, 0.f});
        return log;
    };
    EXPECT_EQ(touch(), (Log{"low:began#0"}));
    later->setEnabled(true);
    EXPECT_EQ(touch(), (Log{"later:began#0", "low:began#0"}));
    top->addChild(outside, 2);
    EXPECT_EQ(touch(), (Log{"outside:began#0", "later:began#0", "low:began#0"}));
    low->setLocalZOrder(3);
    EXPECT_EQ(touch(), (Log{"low:began#0", "outside:began#0", "later:began#0"}));
    // The RefPtr keeps outside alive, so its listener goes silent because the node left the
    // running scene, not because the node was freed.
    outside->removeFromParent();
    // The opposite case: low stays in the scene with z 3 and loses its listeners instead.
    dispatcher()->removeEventListenersForNode(low);
    EXPECT_EQ(touch(), (Log{"later:began#0"}));
    director()->popScene();
    EXPECT_EQ(touch(), (Log{"below:began#0"}));
}

// The kept ranking outlives changes elsewhere in the tree, and not a change on the way from
// the scene down to a listener's node.
TEST_F(EventTest, OnlyAChangeAboveAListenerReordersIt) {
    Scene* scene = runScene();
    Node* group = child(scene);
    listen(child(group), "grouped", false);
    listen(child(scene), "plain", false);
    const auto touch = [&] {
        log.clear();
        director()->touchBegan(0, {0.f, 0.f});
        return log;
    };
    EXPECT_EQ(touch(), (Log{"plain:began#0", "grouped:began#0"}));
    // Neither change lies on the path from the scene to a listener's node: one adds a leaf beside
    // group, the other adds and removes a leaf inside it. The order must come out the same.
    child(scene, 9);
    child(group, -3)->removeFromParent();
    EXPECT_EQ(touch(), (Log{"plain:began#0", "grouped:began#0"}));
    group->setLocalZOrder(0);  // Behind plain now, with the listener under it
    EXPECT_EQ(touch(), (Log{"grouped:began#0", "plain:began#0"}));
    // A z of -1 puts group under plain's node, which has z 0, so the listener below group is
    // offered last again.
    scene->reorderChild(group, -1);
    EXPECT_EQ(touch(), (Log{"plain:began#0", "grouped:began#0"}));
}

TEST_F(EventTest, ListenersAddedOrRemovedDuringDispatchAreSafe) {
    Scene* scene = runScene();
    Node* low = child(scene);
    Node* high = child(scene);
    // Would claim if asked, and high claims without swallowing, so low staying out of the log is
    // due to its removal alone.
    auto* lowListener = listen(low, "low", true);
    auto* highListener = listen(high, "high", true);
    // The top listener removes the one below it and registers a new one.
    highListener->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("high:began");
        dispatcher()->removeEventListener(lowListener);
        // At z 9 this node lies over high, but it joined during the offer, so touch 0 passes it by
        // and it gets no end either.
        listen(child(scene, 9), "late", true);
        return true;
    };
    // On its end it removes itself and destroys its own node.
    highListener->onTouchEnded = [&](Touch*, Event*) {
        log.push_back("high:ended");
        // The callback still reads its captured high after this call, so the dispatcher must keep
        // the listener and its closure alive until the callback returns.
        dispatcher()->removeEventListener(highListener);
        high->removeFromParent();
    };
    director()->touchBegan(0, {0.f, 0.f});
    director()->touchEnded(0, {0.f, 0.f});
    EXPECT_EQ(log, (Log{"high:began", "high:ended"}))
        << "removed: not called; added: waits for the next touch";
    log.clear();
    director()->touchBegan(1, {0.f, 0.f});
    EXPECT_EQ(log, (Log{"late:began#1"}));
}

TEST_F(EventTest, ARemovedNodeTakesItsListenersWithIt) {
    Scene* scene = runScene();
    Node* node = child(scene);
    listen(node, "n", true);
    frames(1);  // Only the scene holds the node from now on
    // Compared with a count taken beforehand, so listeners registered elsewhere don't matter to
    // the test.
    const size_t before = dispatcher()->listenerCount();
    director()->touchBegan(0, {0.f, 0.f});
    node->removeFromParent();  // Freed now: nothing else holds it
    EXPECT_EQ(dispatcher()->listenerCount(), before - 1);
    // The claimer was freed between began and end; the dispatcher must have dropped it from the
    // touch, or this would call into a dead listener.
    director()->touchEnded(0, {0.f, 0.f});
    EXPECT_EQ(log, (Log{"n:began#0"}));
}

TEST_F(EventTest, KeyReleasesReachEveryEnabledKeyboardListener) {
    struct KeyLayer : Layer {
        // A local class can't reach the fixture's members, so the log comes in as a pointer, which
        // must be set before the first key arrives.
        Log* log = nullptr;
        void onKeyReleased(KeyCode code, Event*) override {
            log->push_back("layer:" + std::to_string(int(code)));
        }
    };
    Scene* scene = runScene();
    auto* layer = new KeyLayer();
    layer->init();
    // Gives the reference from new to the pool; after that addChild() is what keeps the layer.
    layer->autorelease();
    layer->log = &log;
    layer->setKeyboardEnabled(true);
    scene->addChild(layer);
    RefPtr<Node> offStage = Node::create();  // Keys do not depend on the scene
    auto* plain = EventListenerKeyboard::create();
    plain->onKeyReleased = [&](KeyCode code, Event*) { log.push_back("plain:" + std::to_string(int(code))); };
    dispatcher()->addEventListenerWithSceneGraphPriority(plain, offStage);
    auto* off = EventListenerKeyboard::create();
    off->onKeyReleased = [&](KeyCode, Event*) { log.push_back("disabled"); };
    off->setEnabled(false);
    dispatcher()->addEventListenerWithSceneGraphPriority(off, offStage);

    // Set after registration and still called, and plain is the one listener that logs presses,
    // hence the single pressed entry.
    plain->onKeyPressed = [&](KeyCode code, Event*) {
        log.push_back("pressed:" + std::to_string(int(code)));
    };
    director()->keyPressed(int(KeyCode::ENTER));
    director()->keyReleased(int(KeyCode::BACK));
    EXPECT_EQ(log, (Log{"pressed:25", "layer:6", "plain:6"}));
    log.clear();
    layer->removeFromParent();  // Leaving the scene drops the layer's key listener
    // The raw number of BACK, as the layer:6 and plain:6 entries above show.
    director()->keyReleased(6);
    EXPECT_EQ(log, (Log{"plain:6"}));
}

TEST(KeyNames, NameTheKeysBothWays) {
    struct Case {
        const char* name;
        KeyCode code;
    };
    // Names match in any letter case and several may stand for one key, as Escape and Backspace do
    // for BACK. Righty checks that a known name at the start isn't enough, and unknown or empty
    // names give NONE.
    const Case cases[] = {
        {"Right", KeyCode::RIGHT}, {"return", KeyCode::ENTER}, {"1", KeyCode::KEY_1},
        {"w", KeyCode::KEY_W},     {"Escape", KeyCode::BACK},  {"BACKSPACE", KeyCode::BACK},
        {"PadA", KeyCode::PAD_A},  {"Righty", KeyCode::NONE},  {"", KeyCode::NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(keyCodeOfName(c.name), c.code) << c.name;
    // Each code's own name reads back as that code.
    for (int code = 0; code < 80; ++code) {
        const std::string name = keyName(KeyCode(code));
        // Codes without a name give an empty string, which would read back as NONE, so they are
        // skipped.
        if (!name.empty()) {
            EXPECT_EQ(keyCodeOfName(name), KeyCode(code)) << name;
        }
    }
    // Of the names accepted for BACK one is given out, so Escape read and written again becomes
    // Back.
    EXPECT_EQ(keyName(KeyCode::BACK), "Back");
}

}  // namespace
