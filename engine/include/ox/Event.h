// Touches, keys, their listeners and the dispatcher.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ox/Node.h"

namespace ox {

// One finger on the screen. Locations are in design points (origin bottom left, y up).
class Touch : public Ref {
  public:
    [[nodiscard]] int getId() const { return id_; }
    [[nodiscard]] Vec2 getLocation() const { return location_; }
    [[nodiscard]] Vec2 getPreviousLocation() const { return previous_; }
    [[nodiscard]] Vec2 getStartLocation() const { return start_; }

  private:
    friend class EventDispatcher;
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

class Event {
  public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type t) : type_(t) {}
    [[nodiscard]] Type getType() const { return type_; }

  private:
    Type type_;
};

class EventListener : public Ref {
  public:
    enum class Type { TouchOneByOne, Keyboard };
    [[nodiscard]] Type getType() const { return type_; }
    [[nodiscard]] Node* getNode() const { return node_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }

  protected:
    explicit EventListener(Type t) : type_(t) {}

  private:
    friend class EventDispatcher;
    Type type_;
    Node* node_ = nullptr;
    unsigned long long registration_ = 0;  // Order of registration with the dispatcher
    bool enabled_ = true;
};

// Single-touch listener: onTouchBegan claims the touch by returning true; a claimed
// touch sends its moved, ended and cancelled events to this listener only. With
// swallowing on, a claimed touch is not offered to listeners further down.
class EventListenerTouchOneByOne : public EventListener {
  public:
    static EventListenerTouchOneByOne* create();  // Autoreleased
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    [[nodiscard]] bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

  protected:
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

  private:
    bool swallow_ = false;
};

// The name of a key as the scripted mode and the help spell it ("Right", "Return", "1",
// "PadA"); "" for a code without one.
[[nodiscard]] std::string keyName(KeyCode code);
// The code of such a name (letters in either case; "Escape" and "Backspace" are BACK);
// NONE for a name that names no key.
[[nodiscard]] KeyCode keyCodeOfName(const std::string& name);

// Key presses and releases. A key held down repeats its press (keyboards do; controller
// buttons do not) before its one release.
class EventListenerKeyboard : public EventListener {
  public:
    static EventListenerKeyboard* create();  // Autoreleased
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

  protected:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

// Offers each new touch to the touch listeners of nodes in the running scene, the
// node drawn on top first (reverse draw order; listeners of one node in order of
// registration). Each finger is its own touch with its own id.
// - Only enabled listeners whose node is running in the running scene are offered a
//   touch; hiding a node does not stop its listeners (Menu checks visibility itself).
// - A touch nobody claimed gets no further events. A claimer still registered hears the
//   end or the cancel even when it was disabled meanwhile.
// - A touch that begins again under an id still claimed cancels the old touch first.
// - Listeners can be added and removed from inside handlers: a removed one is not
//   called again, an added one waits for the next touch.
// - Key presses and releases go to every enabled keyboard listener, in order of
//   registration, wherever its node is.
class EventDispatcher {
  public:
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);  // Retains
    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type type);
    void removeEventListenersForNode(Node* node);
    void removeAllEventListeners();  // Every listener, and every claimed touch

    // Dispatch now (used by backends and by the scripted driver).
    void dispatchTouchBegan(int id, Vec2 location);
    void dispatchTouchMoved(int id, Vec2 location);
    void dispatchTouchEnded(int id, Vec2 location);
    void dispatchTouchCancelled(int id);
    void dispatchKeyPressed(int code);
    void dispatchKeyReleased(int code);

    [[nodiscard]] size_t listenerCount() const { return listeners_.size(); }
    [[nodiscard]] bool isTouchHeld() const { return !claims_.empty(); }  // Some touch is claimed and not over

  private:
    // A touch's lists come and go with every touch: their memory comes from the free lists
    // that nodes use, so a touch takes nothing from the heap once those hold enough.
    using Listeners = std::vector<RefPtr<EventListener>, RefBlockAllocator<RefPtr<EventListener>>>;
    struct Claim {
        RefPtr<Touch> touch;
        Listeners listeners;
    };
    void touchListenersInOrder(Listeners& out);
    void rankListeners(const Scene& scene);  // Fills ranked_
    void listenersChanged() {
        ranked_.clear();
        rankEntries_.clear();  // A listener gone may come back at the same address
        rankedScene_ = nullptr;
    }
    void dispatchKey(int code, bool pressed);
    std::vector<RefPtr<EventListener>> listeners_;
    unsigned long long registrations_ = 0;
    // The touch listeners of the running scene in the order touches are offered, kept while
    // the scene, every tree's shape (Node::treeChanges) and the listeners stay as they are.
    Listeners ranked_;
    // A node's place in the draw order, step by step from the scene (see rankListeners).
    struct DrawStep {
        long long z;
        unsigned long long arrival;
        bool operator<(const DrawStep& o) const { return z != o.z ? z < o.z : arrival < o.arrival; }
        bool operator==(const DrawStep&) const = default;
    };
    struct RankEntry {
        EventListener* listener;
        uint32_t first, length;  // Its node's path among the paths
        bool operator==(const RankEntry&) const = default;
    };
    // The paths and the listeners of the scene as of the last ranking, in order of
    // registration; the same built again now; and the listeners sorted.
    std::vector<DrawStep> rankPaths_, pathsNow_;
    std::vector<RankEntry> rankEntries_, entriesNow_, sorted_;
    const Node* rankedScene_ = nullptr;
    unsigned long long rankedTree_ = 0;
    std::map<int, Claim, std::less<>, RefBlockAllocator<std::pair<const int, Claim>>> claims_;
};

}  // namespace ox
