// Node tree, transforms, drawing walk and life cycle; Scene and Layer.
#include "ox/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "Internal.h"
#include "ox/Action.h"
#include "ox/Assert.h"
#include "ox/Backend.h"
#include "ox/Director.h"
#include "ox/Event.h"

namespace ox {

namespace {

// Cosine and sine of a clockwise turn; exact for quarter turns so that turned boxes
// keep whole-number edges.
void clockwiseTurn(float degrees, float& cosine, float& sine) {
    const double turns = std::fmod(double(degrees), 360.0);
    const double quarter = turns / 90.0;
    if (quarter == std::floor(quarter)) {
        static constexpr float kCos[4] = {1.f, 0.f, -1.f, 0.f};
        static constexpr float kSin[4] = {0.f, 1.f, 0.f, -1.f};
        const int q = (int(quarter) % 4 + 4) % 4;
        cosine = kCos[q];
        sine = kSin[q];
        return;
    }
    const double rad = turns * std::numbers::pi / 180.0;
    cosine = float(std::cos(rad));
    sine = float(std::sin(rad));
}

EventDispatcher* dispatcherIfAny() {
    Director* director = detail::directorIfAny();
    return director ? director->getEventDispatcher() : nullptr;
}

// Children of a node, each held for the duration of a walk that may run game code.
std::vector<RefPtr<Node>> heldChildren(const NodeList& children) {
    return {children.begin(), children.end()};
}

}  // namespace

// [SECTION] Node

Node::Node() = default;

Node::~Node() {
    // A listener keeps only a plain pointer to its node, and so does the list of changes.
    // Most nodes never had one (the cells of the board and the pieces come and go by the
    // hundred): those skip the walk over every listener.
    if (EventDispatcher* dispatcher = hadListener_ ? dispatcherIfAny() : nullptr)
        dispatcher->removeEventListenersForNode(this);
    if (Director* director = changeQueued_ ? detail::directorIfAny() : nullptr)
        director->forgetDrawnChange(this);
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
}

Node* Node::create() {
    return detail::autoreleased(new Node());
}

bool Node::init() {
    return true;
}

void Node::addChild(Node* child) {
    addChild(child, 0, -1);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, -1);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child == this || child->parent_) return;
    child->retain();
    child->parent_ = this;
    child->tag_ = tag;
    insertChild(child, localZOrder);
    if (running_) child->onEnter();
}

namespace {
unsigned long long g_arrivals = 0;  // Main thread only, as every node
}  // namespace

void Node::insertChild(Node* child, int z) {
    child->zOrder_ = z;
    child->arrival_ = ++g_arrivals;
    // A node that gets children mostly gets a few: room for them at once, not one by one.
    constexpr size_t kFirstChildren = 4;
    if (children_.capacity() == 0) children_.reserve(kFirstChildren);
    // After every child of the same or a lower z: equal z keeps the order of arrival.
    auto at = std::upper_bound(children_.begin(), children_.end(), z,
                               [](int value, const Node* n) { return value < n->zOrder_; });
    children_.insert(at, child);
    ++treeChanges_;
    redrawn();
}

NodeList::iterator Node::findChild(const Node* child) {
    // The children stand sorted by (z, arrival), and no two share an arrival: a binary
    // search finds the child, where a walk would cost a layer of hundreds of cells.
    const auto before = [](const Node* n, const Node* key) {
        return n->zOrder_ != key->zOrder_ ? n->zOrder_ < key->zOrder_ : n->arrival_ < key->arrival_;
    };
    const auto it = std::lower_bound(children_.begin(), children_.end(), child, before);
    return it != children_.end() && *it == child ? it : children_.end();
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    RefPtr<Node> hold(child);
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // onExit may have moved the child already.
    const auto it = findChild(child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
    ++treeChanges_;
    redrawn();
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    for (const RefPtr<Node>& child : heldChildren(children_)) {
        if (child->parent_ == this) detachChild(child.get(), cleanup);
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    const int oldZ = child->zOrder_;
    const auto it = findChild(child);
    if (!OX_VERIFY(it != children_.end())) return;  // A child is always among its parent's children
    child->zOrder_ = localZOrder;
    child->arrival_ = ++g_arrivals;
    // Behind every other child of the same or a lower z, as a fresh insertion would put it;
    // the children in between shift by one place (one move, no erase and insert).
    const auto after = [](int value, const Node* n) { return value < n->zOrder_; };
    if (localZOrder >= oldZ) {
        const auto to = std::upper_bound(it + 1, children_.end(), localZOrder, after);
        std::rotate(it, it + 1, to);
    } else {
        const auto to = std::upper_bound(children_.begin(), it, localZOrder, after);
        std::rotate(to, it, it + 1);
    }
    ++treeChanges_;
    redrawn();
}

void Node::setLocalZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        zOrder_ = z;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

// Each setter notes a change only when the value differs: a node set to what it already
// is does not make the window draw again.
void Node::setPosition(const Vec2& p) {
    if (p.x != position_.x || p.y != position_.y) drawnChanged();
    position_ = p;
}

void Node::setAnchorPoint(const Vec2& a) {
    if (a.x != anchor_.x || a.y != anchor_.y) drawnChanged();
    anchor_ = a;
}

void Node::setScale(float sx, float sy) {
    if (sx != scaleX_ || sy != scaleY_) drawnChanged();
    scaleX_ = sx;
    scaleY_ = sy;
}

void Node::setRotation(float degrees) {
    if (degrees != rotation_) drawnChanged();
    rotation_ = degrees;
}

void Node::changeVisibility(bool visible) {
    // Shown or hidden, the node's commands join or leave its parent's (which matters only
    // once a kept list was built; until then the parent is not even looked at).
    if (keptListBuilt_) {
        if (parent_)
            parent_->redrawn();
        else
            redrawn();
    }
    visible_ = visible;
}

void Node::setOpacity(uint8_t opacity) {
    if (opacity != opacity_) drawnChanged();
    opacity_ = opacity;
}

void Node::setColor(const Color3B& c) {
    if (c.r != color_.r || c.g != color_.g || c.b != color_.b) drawnChanged();
    color_ = c;
}

void Node::setContentSize(const Size& s) {
    if (s.width != contentSize_.width || s.height != contentSize_.height) drawnChanged();
    contentSize_ = s;
}

Affine Node::nodeToParentTransform() const {
    // Position, then the clockwise turn, then the scale, then the anchor offset.
    float cosine = 1.f, sine = 0.f;
    if (rotation_ != 0.f) clockwiseTurn(rotation_, cosine, sine);  // Most nodes are upright
    Affine t;
    t.a = cosine * scaleX_;
    t.b = -sine * scaleX_;
    t.c = sine * scaleY_;
    t.d = cosine * scaleY_;
    const Vec2 offset(-anchor_.x * contentSize_.width, -anchor_.y * contentSize_.height);
    t.tx = position_.x + t.a * offset.x + t.c * offset.y;
    t.ty = position_.y + t.b * offset.x + t.d * offset.y;
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    for (const Node* n = parent_; n; n = n->parent_) t = n->nodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const {
    return nodeToParentTransform().applyToRect(Rect(0.f, 0.f, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return nodeToWorldTransform().apply(local);
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return nodeToWorldTransform().inverse().apply(world);
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_) return false;
    }
    return true;
}

// [SECTION] Actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    action->reset();
    action->setTarget(this);
    Director* director = Director::getInstance();
    action->registeredPhase_ = director->actionPhase();
    actions_.emplace_back(action);
    director->registerActionNode(this);
    return action;
}

void Node::stopAllActions() {
    // Marked only: the director drops them at the end of the frame, so a running
    // call-back never loses the action that runs it.
    for (const RefPtr<Action>& action : actions_) action->stop();
}

void Node::stopAction(Action* action) {
    for (const RefPtr<Action>& a : actions_) {
        if (a.get() == action) a->stop();
    }
}

int Node::countRunningActions() const {
    int running = 0;
    for (const RefPtr<Action>& action : actions_) {
        if (!action->isDone()) ++running;
    }
    return running;
}

// [SECTION] Frame and life cycle

void Node::scheduleUpdate() {
    if (updateScheduled_) return;
    updateScheduled_ = true;
    Director::getInstance()->registerUpdateNode(this);
}

void Node::unscheduleUpdate() {
    if (!updateScheduled_) return;
    updateScheduled_ = false;
    if (Director* director = detail::directorIfAny()) director->unregisterUpdateNode(this);
}

void Node::update(float) {}

void Node::onEnter() {
    running_ = true;
    for (const RefPtr<Node>& child : heldChildren(children_)) {
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

void Node::onExit() {
    for (const RefPtr<Node>& child : heldChildren(children_)) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
    running_ = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleUpdate();
    for (const RefPtr<Node>& child : heldChildren(children_)) child->cleanup();
}

// [SECTION] Drawing

void Node::draw(DrawList&, const Affine&, float) {}

void Node::visit(DrawList& list, const Affine& parentToWorld, float parentOpacity) {
    if (!visible_) return;
    const size_t first = list.size();
    const Affine toWorld = parentToWorld * nodeToParentTransform();
    const float opacity = cascadeOpacity(parentOpacity, opacity_);
    // Children are kept sorted by z: those below zero draw under this node's picture.
    size_t i = 0;
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i)
        children_[i]->visit(list, toWorld, opacity);
    draw(list, toWorld, opacity);
    for (; i < children_.size(); ++i) children_[i]->visit(list, toWorld, opacity);
    if (list.build() != 0) {
        drawBuild_ = list.build();
        drawFirst_ = uint32_t(first);
        drawEnd_ = uint32_t(list.size());
    }
}

void Node::noteDrawnChange() {
    if (Director* director = detail::directorIfAny()) director->queueDrawnChange(this);
}

void Node::noteRedrawn() {
    if (Director* director = detail::directorIfAny()) director->noteRedrawn(*this);
}

// [SECTION] Scene

Scene* Scene::create() {
    return detail::autoreleased(new Scene());
}

bool Scene::init() {
    setAnchorPoint({0.f, 0.f});
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

// [SECTION] Layer

Layer* Layer::create() {
    return detail::autoreleased(new Layer());
}

bool Layer::init() {
    setAnchorPoint({0.f, 0.f});
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

bool Layer::onTouchBegan(Touch*, Event*) {
    return false;
}
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onKeyPressed(KeyCode, Event*) {}
void Layer::onKeyReleased(KeyCode, Event*) {}

void Layer::setKeyboardEnabled(bool enabled) {
    if (enabled && !keyListener_) {
        auto* listener = EventListenerKeyboard::create();
        listener->onKeyPressed = [this](KeyCode code, Event* event) { onKeyPressed(code, event); };
        listener->onKeyReleased = [this](KeyCode code, Event* event) { onKeyReleased(code, event); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
        keyListener_ = listener;
    } else if (!enabled && keyListener_) {
        if (EventDispatcher* dispatcher = dispatcherIfAny()) dispatcher->removeEventListener(keyListener_);
        keyListener_ = nullptr;
    }
}

void Layer::onExit() {
    setKeyboardEnabled(false);
    Node::onExit();
}

}  // namespace ox
