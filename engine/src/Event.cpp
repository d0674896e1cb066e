// Touch and key listeners and their dispatch.
#include "ox/Event.h"

#include <algorithm>

#include "Internal.h"
#include "ox/Director.h"

namespace ox {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

// [SECTION] Registration

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->node_) return;
    listener->node_ = node;
    node->hadListener_ = true;
    listener->registration_ = ++registrations_;
    listeners_.emplace_back(listener);
    listenersChanged();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    // Compares pointers only: the caller may hold a listener that was already removed.
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    RefPtr<EventListener> hold = *it;
    hold->node_ = nullptr;  // Marks it as gone for a dispatch in progress
    listeners_.erase(it);
    listenersChanged();
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    std::vector<RefPtr<EventListener>> removed;
    std::erase_if(listeners_, [&](const RefPtr<EventListener>& l) {
        if (l->type_ != type) return false;
        l->node_ = nullptr;
        removed.push_back(l);
        return true;
    });
    if (!removed.empty()) listenersChanged();
}

void EventDispatcher::removeEventListenersForNode(Node* node) {
    std::vector<RefPtr<EventListener>> removed;
    std::erase_if(listeners_, [&](const RefPtr<EventListener>& l) {
        if (l->node_ != node) return false;
        l->node_ = nullptr;
        removed.push_back(l);
        return true;
    });
    if (!removed.empty()) listenersChanged();
}

void EventDispatcher::removeAllEventListeners() {
    for (const RefPtr<EventListener>& l : listeners_) l->node_ = nullptr;
    std::vector<RefPtr<EventListener>> removed;
    removed.swap(listeners_);
    listenersChanged();
    decltype(claims_) claims;
    claims.swap(claims_);
}

// [SECTION] Touches

void EventDispatcher::touchListenersInOrder(Listeners& out) {
    out.clear();
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    if (scene != rankedScene_ || Node::treeChanges() != rankedTree_) rankListeners(*scene);
    // Enabled, and running (a node can leave the running tree and come back without
    // another node moving).
    for (const RefPtr<EventListener>& l : ranked_) {
        if (l->enabled_ && l->node_->isRunning()) out.push_back(l);
    }
}

void EventDispatcher::rankListeners(const Scene& scene) {
    // Each listener's node gets its place in the draw order as a path from the scene down:
    // one step (z, arrival) for every node below the scene on the way, the z doubled, then
    // a last step (-1, 0) for the node's own picture, which comes after its children of z
    // below 0 (doubled: -2 and less) and before the others (0 and more). One node is drawn
    // before another when its path comes first, step by step. The buffers keep their memory
    // from one ranking to the next.
    pathsNow_.clear();
    entriesNow_.clear();
    for (const RefPtr<EventListener>& l : listeners_) {
        if (l->type_ != EventListener::Type::TouchOneByOne) continue;
        const size_t first = pathsNow_.size();
        pathsNow_.push_back({-1, 0});
        const Node* n = l->node_;
        for (; n->parent_; n = n->parent_) pathsNow_.push_back({2 * (long long)n->zOrder_, n->arrival_});
        if (n != &scene) {
            pathsNow_.resize(first);
            continue;
        }
        std::reverse(pathsNow_.begin() + std::ptrdiff_t(first), pathsNow_.end());
        entriesNow_.push_back({l.get(), uint32_t(first), uint32_t(pathsNow_.size() - first)});
    }
    rankedTree_ = Node::treeChanges();
    // Most changes of a tree's shape are elsewhere (cells come and go under the board):
    // when every listener's path is what it was, so is the order.
    if (&scene == rankedScene_ && pathsNow_ == rankPaths_ && entriesNow_ == rankEntries_) return;
    rankPaths_.swap(pathsNow_);
    rankEntries_.swap(entriesNow_);
    rankedScene_ = &scene;
    sorted_.assign(rankEntries_.begin(), rankEntries_.end());
    const auto drawnBefore = [this](const RankEntry& x, const RankEntry& y) {
        const DrawStep* a = rankPaths_.data() + x.first;
        const DrawStep* b = rankPaths_.data() + y.first;
        return std::lexicographical_compare(a, a + x.length, b, b + y.length);
    };
    // The node drawn last (on top) first; one node's listeners in order of registration.
    std::sort(sorted_.begin(), sorted_.end(), [&](const RankEntry& x, const RankEntry& y) {
        if (x.listener->node_ != y.listener->node_) return drawnBefore(y, x);
        return x.listener->registration_ < y.listener->registration_;
    });
    ranked_.clear();
    for (const RankEntry& entry : sorted_) ranked_.emplace_back(entry.listener);
}

namespace {

bool stillRegistered(const EventListener& l) {
    return l.getNode() != nullptr;
}

}  // namespace

void EventDispatcher::dispatchTouchBegan(int id, Vec2 location) {
    // The same id beginning again means its old touch was lost: cancel it first.
    if (claims_.count(id)) dispatchTouchCancelled(id);

    RefPtr<Touch> touch = detail::adopt(new Touch());
    touch->id_ = id;
    touch->location_ = touch->previous_ = touch->start_ = location;
    Event event(Event::Type::Touch);

    Listeners offered;
    touchListenersInOrder(offered);
    Claim claim{touch, {}};
    for (const RefPtr<EventListener>& l : offered) {
        // A handler called before may have removed or disabled this listener.
        if (!stillRegistered(*l) || !l->isEnabled()) continue;
        auto* touchListener = static_cast<EventListenerTouchOneByOne*>(l.get());
        if (!touchListener->onTouchBegan || !touchListener->onTouchBegan(touch.get(), &event)) continue;
        claim.listeners.push_back(l);
        if (touchListener->isSwallowTouches()) break;
    }
    if (!claim.listeners.empty()) claims_[id] = std::move(claim);
}

void EventDispatcher::dispatchTouchMoved(int id, Vec2 location) {
    auto it = claims_.find(id);
    if (it == claims_.end()) return;
    const Claim claim = it->second;  // A copy (from the free lists): handlers may end or start touches
    claim.touch->previous_ = claim.touch->location_;
    claim.touch->location_ = location;
    Event event(Event::Type::Touch);
    for (const RefPtr<EventListener>& l : claim.listeners) {
        auto* touchListener = static_cast<EventListenerTouchOneByOne*>(l.get());
        if (stillRegistered(*l) && l->isEnabled() && touchListener->onTouchMoved)
            touchListener->onTouchMoved(claim.touch.get(), &event);
    }
}

void EventDispatcher::dispatchTouchEnded(int id, Vec2 location) {
    auto it = claims_.find(id);
    if (it == claims_.end()) return;
    const Claim claim = std::move(it->second);
    claims_.erase(it);
    claim.touch->previous_ = claim.touch->location_;
    claim.touch->location_ = location;
    Event event(Event::Type::Touch);
    // A claiming listener hears the end even when disabled meanwhile, so it can let go.
    for (const RefPtr<EventListener>& l : claim.listeners) {
        auto* touchListener = static_cast<EventListenerTouchOneByOne*>(l.get());
        if (stillRegistered(*l) && touchListener->onTouchEnded)
            touchListener->onTouchEnded(claim.touch.get(), &event);
    }
}

void EventDispatcher::dispatchTouchCancelled(int id) {
    auto it = claims_.find(id);
    if (it == claims_.end()) return;
    const Claim claim = std::move(it->second);
    claims_.erase(it);
    Event event(Event::Type::Touch);
    for (const RefPtr<EventListener>& l : claim.listeners) {
        auto* touchListener = static_cast<EventListenerTouchOneByOne*>(l.get());
        if (stillRegistered(*l) && touchListener->onTouchCancelled)
            touchListener->onTouchCancelled(claim.touch.get(), &event);
    }
}

// [SECTION] Keys

namespace {

struct NamedKey {
    const char* name;
    KeyCode code;
};

// The first row of a code is its name; later rows are other names for it.
constexpr NamedKey kKeyNames[] = {
    {"Back", KeyCode::BACK},
    {"Escape", KeyCode::BACK},
    {"Backspace", KeyCode::BACK},
    {"Left", KeyCode::LEFT},
    {"Right", KeyCode::RIGHT},
    {"Up", KeyCode::UP},
    {"Down", KeyCode::DOWN},
    {"Tab", KeyCode::TAB},
    {"Return", KeyCode::ENTER},
    {"Enter", KeyCode::ENTER},
    {"Space", KeyCode::SPACE},
    {"1", KeyCode::KEY_1},
    {"2", KeyCode::KEY_2},
    {"3", KeyCode::KEY_3},
    {"A", KeyCode::KEY_A},
    {"D", KeyCode::KEY_D},
    {"E", KeyCode::KEY_E},
    {"P", KeyCode::KEY_P},
    {"Q", KeyCode::KEY_Q},
    {"S", KeyCode::KEY_S},
    {"W", KeyCode::KEY_W},
    {"PadA", KeyCode::PAD_A},
    {"PadX", KeyCode::PAD_X},
    {"PadY", KeyCode::PAD_Y},
    {"PadStart", KeyCode::PAD_START},
    {"PadLeftShoulder", KeyCode::PAD_LEFT_SHOULDER},
    {"PadRightShoulder", KeyCode::PAD_RIGHT_SHOULDER},
    {"PadLeftTrigger", KeyCode::PAD_LEFT_TRIGGER},
    {"PadRightTrigger", KeyCode::PAD_RIGHT_TRIGGER},
    {"PadLeft", KeyCode::PAD_LEFT},
    {"PadRight", KeyCode::PAD_RIGHT},
    {"PadUp", KeyCode::PAD_UP},
    {"PadDown", KeyCode::PAD_DOWN},
};

bool sameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return i == a.size() && b[i] == '\0';
}

}  // namespace

std::string keyName(KeyCode code) {
    for (const NamedKey& key : kKeyNames) {
        if (key.code == code) return key.name;
    }
    return {};
}

KeyCode keyCodeOfName(const std::string& name) {
    for (const NamedKey& key : kKeyNames) {
        if (sameName(name, key.name)) return key.code;
    }
    return KeyCode::NONE;
}

void EventDispatcher::dispatchKey(int code, bool pressed) {
    std::vector<RefPtr<EventListener>> keyboards;
    for (const RefPtr<EventListener>& l : listeners_) {
        if (l->type_ == EventListener::Type::Keyboard) keyboards.push_back(l);
    }
    Event event(Event::Type::Keyboard);
    for (const RefPtr<EventListener>& l : keyboards) {
        auto* keyListener = static_cast<EventListenerKeyboard*>(l.get());
        const auto& handler = pressed ? keyListener->onKeyPressed : keyListener->onKeyReleased;
        if (stillRegistered(*l) && l->isEnabled() && handler) handler(KeyCode(code), &event);
    }
}

void EventDispatcher::dispatchKeyPressed(int code) {
    dispatchKey(code, true);
}

void EventDispatcher::dispatchKeyReleased(int code) {
    dispatchKey(code, false);
}

}  // namespace ox
