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
    if (scene != rankedScene_ || Node::treeChanges() != rankedTree_) {
        // Ranks the listeners' own nodes against each other (each comparison walks up to
        // their common ancestor), so ranking costs what the listeners cost, not the scene;
        // a touch on an unchanged scene only reads the ranking.
        ranked_.clear();
        for (const RefPtr<EventListener>& l : listeners_) {
            if (l->type_ != EventListener::Type::TouchOneByOne) continue;
            const Node* root = l->node_;
            while (root->getParent()) root = root->getParent();
            if (root == scene) ranked_.push_back(l);
        }
        // The node drawn last (on top) first; one node's listeners in order of registration.
        std::sort(ranked_.begin(), ranked_.end(),
                  [](const RefPtr<EventListener>& x, const RefPtr<EventListener>& y) {
                      if (x->node_ != y->node_) return y->node_->isDrawnBefore(*x->node_);
                      return x->registration_ < y->registration_;
                  });
        rankedScene_ = scene;
        rankedTree_ = Node::treeChanges();
    }
    // Enabled, and running (a node can leave the running tree and come back without
    // another node moving).
    for (const RefPtr<EventListener>& l : ranked_) {
        if (l->enabled_ && l->node_->isRunning()) out.push_back(l);
    }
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
