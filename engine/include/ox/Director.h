// The director: design resolution, scenes, the frame loop and its fixed order.
//
// Frame order of mainLoop(dt), kept on every backend:
//   1. drain the main-thread queue (ox/MainThread.h);
//   2. deliver input: the backend's pending events (touches, keys, background and
//      foreground);
//   3. advance the actions of every node that has some (rules in ox/Action.h);
//   4. run the per-frame updates (Node::scheduleUpdate), in order of scheduling;
//   5. drop finished actions; release nodes that only the action runner still held;
//   6. draw: build the draw list of the running scene and present it (skipped when
//      the backend presents nothing, as the headless one);
//   7. end of frame: write the settings store if a value changed, drain the
//      autorelease pool, advance the clock by dt.
// While the frame loop is stopped (stopAnimation) mainLoop does nothing but step 2: no
// action, update, draw or clock advance happens until startAnimation.
//
// Rest: a frame is quiet when it delivered no input, ran no posted closure, had no action
// to advance or left one running (an endless change of look on a node that is not shown
// does not count: it shows nothing and ends nothing), and ends with no touch held. Once kSettledFrames frames
// in a row were quiet (the per-frame updates have had frames to step through states that
// wait on nothing), and the last one drew nothing new, a window may run no frame at all
// until an event or a posted closure (MainThread::setWaker) wakes it.
//
// Details settled here:
// - Per-frame updates run for every scheduled node, in the running scene or not, until
//   unscheduleUpdate or a clean-up (Node::cleanup unschedules).
// - Only the top scene of the stack draws and takes touches; the scenes below stay
//   entered and their actions and updates go on. popScene exits and cleans up the top.
// - runWithScene on a non-empty stack replaces the running scene.
// - A frame that stops the loop in its input step still finishes its remaining steps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ox/Backend.h"
#include "ox/Base.h"

namespace ox {

class Node;
class Scene;
class EventDispatcher;
class TextureCache;

enum class ResolutionPolicy : int {
    EXACT_FIT = 0,
    NO_BORDER = 1,
    SHOW_ALL = 2,
    FIXED_HEIGHT = 3,  // The design height fills the screen height; the width follows the aspect
    FIXED_WIDTH = 4,
    // The whole design area shows: FIXED_HEIGHT where the screen is at least as wide as the
    // design's aspect; on a narrower screen the design width fills it and the height grows
    FIXED_HEIGHT_FIT_WIDTH = 5,
};

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

// The view the game draws into: the device surface and the design resolution mapped onto it.
class GLView : public Ref {
  public:
    static GLView* create(const std::string& viewName);  // Autoreleased
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    [[nodiscard]] static GLContextAttrs getGLContextAttrs();
    [[nodiscard]] const std::string& getViewName() const { return name_; }
    [[nodiscard]] Size getFrameSize() const;  // Device surface in pixels
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    [[nodiscard]] Size getDesignResolutionSize() const { return design_; }
    [[nodiscard]] ResolutionPolicy getResolutionPolicy() const { return policy_; }
    [[nodiscard]] Size getVisibleSize() const;  // Design points that fill the surface
    // A point on the surface (pixels, origin top left) in design points (origin bottom left).
    [[nodiscard]] Vec2 convertToDesign(float px, float py) const;

  private:
    std::string name_;
    Size design_;
    ResolutionPolicy policy_ = ResolutionPolicy::FIXED_HEIGHT;
};

class Director : public InputSink {
  public:
    static Director* getInstance();
    // Tears everything down (scenes, listeners, textures, queue, the pool) and forgets
    // the backend and the view; the next getInstance() starts afresh. For tests and shutdown.
    static void reset();

    void setBackend(Backend* backend);  // Not owned; must outlive the director's use
    [[nodiscard]] Backend* getBackend() const { return backend_; }

    [[nodiscard]] GLView* getOpenGLView() const { return view_.get(); }
    void setOpenGLView(GLView* view);
    void setContentScaleFactor(float f) { contentScale_ = f; }
    [[nodiscard]] float getContentScaleFactor() const { return contentScale_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    [[nodiscard]] bool isDisplayStats() const { return displayStats_; }
    void setAnimationInterval(float seconds) { interval_ = seconds; }
    [[nodiscard]] float getAnimationInterval() const { return interval_; }
    [[nodiscard]] Size getVisibleSize() const;
    [[nodiscard]] Vec2 getVisibleOrigin() const { return {0.f, 0.f}; }
    [[nodiscard]] Size getWinSize() const { return getVisibleSize(); }

    void runWithScene(Scene* scene);  // The first scene
    void pushScene(Scene* scene);     // The new scene runs; the one below stays on the stack
    void popScene();
    [[nodiscard]] Scene* getRunningScene() const;
    [[nodiscard]] size_t sceneCount() const { return scenes_.size(); }

    void stopAnimation() { animating_ = false; }  // Stop the frame loop
    void startAnimation() { animating_ = true; }  // Start it again
    [[nodiscard]] bool isAnimating() const { return animating_; }
    void setClearColor(const Color4F& c) { clear_ = c; }
    [[nodiscard]] const Color4F& getClearColor() const { return clear_; }

    [[nodiscard]] EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }
    [[nodiscard]] TextureCache* getTextureCache() const { return textures_.get(); }

    void mainLoop(float dt);  // One frame, in the order above
    // Quiet frames in a row so far (see Rest above).
    [[nodiscard]] unsigned long quietFrames() const { return quietFrames_; }
    static constexpr unsigned long kSettledFrames = 3;
    [[nodiscard]] unsigned long getTotalFrames() const { return frames_; }
    [[nodiscard]] double getTotalTime() const { return totalTime_; }  // Simulated seconds
    [[nodiscard]] bool quitRequested() const { return quit_; }

    // Builds the draw list of the running scene afresh (a screenshot's).
    void buildDrawList(DrawList& out) const;
    // Brings the kept draw list, which step 6 presents, up to date with the running scene
    // and returns it: unchanged (the same revision) when nothing drawn changed; the
    // commands of the nodes that changed redrawn in place when only their look or place
    // did; rebuilt when nodes were added, removed, reordered, shown or hidden, or the
    // scene changed. Either way its commands are those buildDrawList would make.
    const DrawList& refreshDrawList();

    // InputSink: what the backend reports.
    void touchBegan(int id, Vec2 designPoint) override;
    void touchMoved(int id, Vec2 designPoint) override;
    void touchEnded(int id, Vec2 designPoint) override;
    void touchCancelled(int id) override;
    void keyPressed(int code) override;
    void keyReleased(int code) override;
    void enterBackground() override;
    void enterForeground() override;
    void quit() override { quit_ = true; }

    // Bookkeeping used by Node (not for game code).
    void registerActionNode(Node* node);
    void registerUpdateNode(Node* node);
    void unregisterUpdateNode(Node* node);
    [[nodiscard]] unsigned long actionPhase() const { return actionPhase_; }
    void queueDrawnChange(Node* node);         // The node's commands in the kept list may look otherwise
    void noteRedrawn(const Node& node);        // The node's commands there may be more, fewer or others
    void forgetDrawnChange(const Node* node);  // A queued node goes away

  private:
    Director();
    static void releaseHeld(std::vector<RefPtr<Node>>& held);  // Empties held, keeping its buffer
    [[nodiscard]] bool anyActionShows() const;                 // Some running action may change what is seen
    bool patchDrawList();  // False when a changed node's commands changed in number
    Backend* backend_ = nullptr;
    RefPtr<GLView> view_;
    std::vector<RefPtr<Scene>> scenes_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::unique_ptr<TextureCache> textures_;
    std::vector<RefPtr<Node>> actionNodes_;
    std::vector<RefPtr<Node>> updateNodes_;
    std::vector<RefPtr<Node>> updatesRunning_;   // This frame's copy of updateNodes_
    std::vector<RefPtr<Node>> actionsReleased_;  // Nodes whose last action just finished
    DrawList drawList_;                          // Kept from frame to frame (refreshDrawList)
    DrawList drawPatch_;                         // A changed node's commands, redrawn
    std::vector<Node*> drawChanges_;             // Nodes drawn in drawList_ that changed since
    std::vector<const Node*> drawAncestors_;     // A changed node's ancestors, while it is redrawn
    bool rebuildDrawList_ = true;
    Color4F clear_{0.f, 0.f, 0.f, 1.f};
    float contentScale_ = 1.f;
    float interval_ = 1.f / 60.f;
    double totalTime_ = 0.0;
    unsigned long frames_ = 0;
    unsigned long actionPhase_ = 0;
    unsigned long quietFrames_ = 0;
    bool inputSeen_ = false;  // Some input reached the director in this frame
    bool displayStats_ = false;
    bool animating_ = true;
    bool quit_ = false;
};

}  // namespace ox
