// Scene graph nodes: plain node, scene and layer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ox/Base.h"

namespace ox {

class Action;
class Touch;
class Event;
class DrawList;

class Node;
// A node's children and its running actions; their memory comes from the free lists that
// nodes and actions use, since both come and go with the nodes.
using NodeList = std::vector<Node*, RefBlockAllocator<Node*>>;
using ActionList = std::vector<RefPtr<Action>, RefBlockAllocator<RefPtr<Action>>>;

// A node of the scene graph. Positions are in the parent's coordinates (design
// points, origin bottom left, y up). Children draw in ascending z-order, equal z in
// order of arrival; a node draws itself before its children of z >= 0 and after those
// of z < 0.
class Node : public Ref {
  public:
    static Node* create();  // Autoreleased empty node
    ~Node() override;
    virtual bool init();

    // [SECTION] Tree
    virtual void addChild(Node* child);                            // z-order 0, tag -1
    virtual void addChild(Node* child, int localZOrder);           // tag -1
    virtual void addChild(Node* child, int localZOrder, int tag);  // Retains child
    void removeFromParent();                                       // With clean-up
    void removeFromParentAndCleanup(bool cleanup);
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren();  // With clean-up
    void removeAllChildrenWithCleanup(bool cleanup);
    void reorderChild(Node* child, int localZOrder);  // Moves to the end of its new z group
    void setLocalZOrder(int z);                       // Same as parent->reorderChild(this, z)
    [[nodiscard]] int getLocalZOrder() const { return zOrder_; }
    [[nodiscard]] Node* getParent() const { return parent_; }
    [[nodiscard]] const NodeList& getChildren() const { return children_; }  // In draw order
    [[nodiscard]] Node* getChildByTag(int tag) const;
    void setTag(int tag) { tag_ = tag; }
    [[nodiscard]] int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    [[nodiscard]] const std::string& getName() const { return name_; }

    // [SECTION] Transform and look
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    [[nodiscard]] const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    [[nodiscard]] float getPositionX() const { return position_.x; }
    [[nodiscard]] float getPositionY() const { return position_.y; }
    virtual void setAnchorPoint(const Vec2& a);
    [[nodiscard]] const Vec2& getAnchorPoint() const { return anchor_; }
    void setScale(float s) { setScale(s, s); }
    virtual void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    [[nodiscard]] float getScale() const { return scaleX_; }  // The x scale
    [[nodiscard]] float getScaleX() const { return scaleX_; }
    [[nodiscard]] float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degrees);  // Clockwise on screen
    [[nodiscard]] float getRotation() const { return rotation_; }
    // Inline for the common call that changes nothing (the game hides a hundred hidden
    // cells at every move of a finger).
    void setVisible(bool visible) {
        if (visible != visible_) changeVisibility(visible);
    }
    [[nodiscard]] bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t opacity);  // Multiplies into descendants
    [[nodiscard]] uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& c);  // Multiplied into this node's own picture
    [[nodiscard]] const Color3B& getColor() const { return color_; }
    virtual void setContentSize(const Size& s);
    [[nodiscard]] const Size& getContentSize() const { return contentSize_; }
    // The content rectangle transformed into the parent's coordinates (axis-aligned hull).
    [[nodiscard]] Rect getBoundingBox() const;
    [[nodiscard]] Vec2 convertToWorldSpace(const Vec2& local) const;  // Local point -> scene point
    [[nodiscard]] Vec2 convertToNodeSpace(const Vec2& world) const;   // Scene point -> local point
    [[nodiscard]] Affine nodeToParentTransform() const;
    [[nodiscard]] Affine nodeToWorldTransform() const;
    // True when this node and every ancestor are visible.
    [[nodiscard]] bool isVisibleInTree() const;
    // Counts the changes of every tree's shape (a child added, removed or reordered): the
    // draw order of any two nodes stays as it was while the count does.
    [[nodiscard]] static unsigned long long treeChanges() { return treeChanges_; }

    // [SECTION] Actions (timing rules: ox/Action.h)
    Action* runAction(Action* action);  // Retains the action; returns it
    void stopAllActions();
    void stopAction(Action* action);
    // Actions started and not yet done. Inline for the common node that has none: the
    // game asks it of a hundred or more nodes a frame.
    [[nodiscard]] int getNumberOfRunningActions() const {
        return actions_.empty() ? 0 : countRunningActions();
    }
    [[nodiscard]] const ActionList& actions() const { return actions_; }

    // [SECTION] Frame and life cycle
    void scheduleUpdate();  // update(dt) is called once per frame from now on
    void unscheduleUpdate();
    virtual void update(float dt);
    virtual void onEnter();  // The node joined the running scene
    virtual void onExit();   // The node left the running scene
    [[nodiscard]] bool isRunning() const { return running_; }
    virtual void cleanup();  // Stops the actions of this node and of all descendants

    // [SECTION] Drawing
    // Appends this node's picture (if any) to the draw list; called by visit().
    virtual void draw(DrawList& list, const Affine& toWorld, float worldOpacity);
    // Walks the visible subtree in draw order. Into a list being rebuilt under a build
    // number (DrawList::build), each node notes where its commands lie.
    void visit(DrawList& list, const Affine& parentToWorld, float parentOpacity);
    // The opacity a node of opacity ends up with under a parent of parentOpacity.
    [[nodiscard]] static float cascadeOpacity(float parentOpacity, uint8_t opacity) {
        return parentOpacity * float(opacity) / 255.f;
    }

  protected:
    Node();
    // What a draw override reads changed. Drawn changes only what this node's commands
    // look like (not how many there are); redrawn may change how many this node adds.
    // Both cost nothing unless the node was drawn into the director's kept list.
    void drawnChanged() {
        if (drawBuild_ != 0 && !changeQueued_) noteDrawnChange();
    }
    void redrawn() {
        if (drawBuild_ != 0) noteRedrawn();
    }

  private:
    friend class Director;
    friend class ActionRunner;
    friend class EventDispatcher;
    void insertChild(Node* child, int z);
    NodeList::iterator findChild(const Node* child);  // children_.end() when not a child
    [[nodiscard]] int countRunningActions() const;
    void changeVisibility(bool visible);
    void detachChild(Node* child, bool cleanup);
    void noteDrawnChange();
    void noteRedrawn();
    static inline bool keptListBuilt_ = false;          // Some director has built its kept draw list
    static inline unsigned long long treeChanges_ = 0;  // Main thread only, as every node

    Node* parent_ = nullptr;
    NodeList children_;
    ActionList actions_;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    Color3B color_;
    std::string name_;
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    float rotation_ = 0.f;
    int zOrder_ = 0;
    // When the node last joined its z group: siblings draw by (z, arrival), as they stand
    // in the parent's children.
    unsigned long long arrival_ = 0;
    int tag_ = -1;
    uint8_t opacity_ = 255;
    bool visible_ = true;
    bool running_ = false;
    bool updateScheduled_ = false;
    bool inActionList_ = false;  // Listed by the director's action phase
    bool changeQueued_ = false;  // Listed among the director's changed nodes
    bool hadListener_ = false;   // An event listener was registered for it at some time
    // Where this node's subtree lies in the director's kept draw list, as of the build it
    // was last drawn in (0: never drawn there).
    uint32_t drawFirst_ = 0;
    uint32_t drawEnd_ = 0;
    uint64_t drawBuild_ = 0;
};

// The root of a scene graph. Anchor (0, 0), content size = the visible size.
class Scene : public Node {
  public:
    static Scene* create();  // Autoreleased
    bool init() override;

  protected:
    Scene() = default;
};

// A node that takes touches and keys through listeners it registers itself (see
// ox/Event.h). The handlers below are what a subclass overrides; nothing calls them
// unless the subclass binds them to a listener. Anchor (0, 0), content size = the
// visible size.
class Layer : public Node {
  public:
    static Layer* create();  // Autoreleased
    bool init() override;

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onKeyPressed(KeyCode code, Event* event);
    virtual void onKeyReleased(KeyCode code, Event* event);

    // Registers (or removes) a key listener that forwards key presses and releases to
    // onKeyPressed and onKeyReleased.
    void setKeyboardEnabled(bool enabled);

    void onExit() override;  // Removes the key listener

  protected:
    Layer() = default;

  private:
    class EventListener* keyListener_ = nullptr;
};

}  // namespace ox
