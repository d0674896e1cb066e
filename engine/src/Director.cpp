// The director: design resolution, the scene stack and the fixed frame order.
#include "ox/Director.h"

#include <algorithm>

#include "Internal.h"
#include "ox/Action.h"
#include "ox/Application.h"
#include "ox/Clock.h"
#include "ox/Event.h"
#include "ox/MainThread.h"
#include "ox/Node.h"
#include "ox/Settings.h"
#include "ox/Sprite.h"

namespace ox {

namespace {
Director* g_director = nullptr;
GLContextAttrs g_contextAttrs;
}  // namespace

Director* detail::directorIfAny() {
    return g_director;
}

// [SECTION] GLView

GLView* GLView::create(const std::string& viewName) {
    auto* view = new GLView();
    view->name_ = viewName;
    view->autorelease();
    return view;
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) {
    g_contextAttrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs() {
    return g_contextAttrs;
}

Size GLView::getFrameSize() const {
    Director* director = detail::directorIfAny();
    Backend* backend = director ? director->getBackend() : nullptr;
    return backend ? backend->frameSize() : Size();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    design_ = {width, height};
    policy_ = policy;
}

Size GLView::getVisibleSize() const {
    const Size frame = getFrameSize();
    if (frame.width <= 0.f || frame.height <= 0.f || design_.width <= 0.f || design_.height <= 0.f)
        return design_;
    const float sx = frame.width / design_.width, sy = frame.height / design_.height;
    switch (policy_) {
        case ResolutionPolicy::FIXED_HEIGHT:
            return {frame.width * design_.height / frame.height, design_.height};
        case ResolutionPolicy::FIXED_WIDTH:
            return {design_.width, frame.height * design_.width / frame.width};
        case ResolutionPolicy::FIXED_HEIGHT_FIT_WIDTH:
            // Compared as products so that a screen of exactly the design's aspect keeps the
            // fixed-height result bit for bit.
            if (frame.width * design_.height >= design_.width * frame.height)
                return {frame.width * design_.height / frame.height, design_.height};
            return {design_.width, frame.height * design_.width / frame.width};
        case ResolutionPolicy::NO_BORDER: {
            // The design area covers the screen; the visible part is what fits.
            const float s = std::max(sx, sy);
            return {frame.width / s, frame.height / s};
        }
        case ResolutionPolicy::EXACT_FIT:
        case ResolutionPolicy::SHOW_ALL:
            break;
    }
    return design_;
}

Vec2 GLView::convertToDesign(float px, float py) const {
    // The visible design area fills the surface (the same mapping the backends draw with).
    const Size frame = getFrameSize();
    const Size visible = getVisibleSize();
    if (frame.width <= 0.f || frame.height <= 0.f) return {px, visible.height - py};
    return {px * visible.width / frame.width, (frame.height - py) * visible.height / frame.height};
}

// [SECTION] Action runner

// Advances the actions of every listed node and drops them when they are over.
class ActionRunner {
  public:
    static void advanceAll(const std::vector<RefPtr<Node>>& nodes, unsigned long phase, float dt) {
        // Nodes listed during this phase are appended behind; their actions wait for the
        // next phase anyway, so walking by index over a growing list is enough.
        for (size_t i = 0; i < nodes.size(); ++i) {
            RefPtr<Node> node = nodes[i];  // Held: a call-back may remove the node
            for (size_t k = 0; k < node->actions_.size(); ++k) {
                // Not held: a node's list only grows until the frame's end (a call-back that
                // runs an action may move its entries, never drop one), and the node is held.
                Action* action = node->actions_[k].get();
                if (action->isDone() || action->registeredPhase_ >= phase) continue;
                if (action->advance(dt) >= 0.f) action->done_ = true;
            }
        }
    }

    // Compacts the list in place; the nodes that leave it go to released, which the
    // caller empties once the list is whole again (releasing may delete nodes).
    static void dropFinished(std::vector<RefPtr<Node>>& nodes, std::vector<RefPtr<Node>>& released) {
        size_t kept = 0;
        for (size_t i = 0; i < nodes.size(); ++i) {
            auto& actions = nodes[i]->actions_;
            std::erase_if(actions, [](const RefPtr<Action>& a) { return a->isDone(); });
            if (actions.empty()) {
                nodes[i]->inActionList_ = false;
                released.push_back(std::move(nodes[i]));
            } else if (kept != i) {
                nodes[kept++] = std::move(nodes[i]);
            } else {
                ++kept;
            }
        }
        nodes.resize(kept);
    }

    static void unlistAll(std::vector<RefPtr<Node>>& nodes) {
        for (RefPtr<Node>& node : nodes) {
            if (node) node->inActionList_ = false;
        }
        std::vector<RefPtr<Node>> dropped;
        dropped.swap(nodes);
    }
};

// [SECTION] Director

Director::Director()
    : dispatcher_(std::make_unique<EventDispatcher>()), textures_(std::make_unique<TextureCache>()) {
    MainThread::markCurrentThread();
}

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

void Director::reset() {
    Director* director = g_director;
    if (director) {
        // Leave the scenes top down, then stop everything they started.
        for (auto it = director->scenes_.rbegin(); it != director->scenes_.rend(); ++it) {
            if ((*it)->isRunning()) (*it)->onExit();
            (*it)->cleanup();
        }
        std::vector<RefPtr<Scene>> scenes;
        scenes.swap(director->scenes_);
        scenes.clear();
        for (RefPtr<Node>& node : director->updateNodes_) node->updateScheduled_ = false;
        std::vector<RefPtr<Node>> updates;
        updates.swap(director->updateNodes_);
        updates.clear();
        ActionRunner::unlistAll(director->actionNodes_);
        director->dispatcher_->removeAllEventListeners();
        director->textures_->removeAllTextures();
        director->view_ = nullptr;
    }
    detail::discardMainThreadQueue();
    AutoreleasePool::drain();
    if (director) {
        // Nodes that outlive the director may be queued again by the next one.
        for (Node* node : director->drawChanges_) node->changeQueued_ = false;
        director->drawChanges_.clear();
    }
    g_director = nullptr;
    delete director;
}

void Director::setBackend(Backend* backend) {
    backend_ = backend;
}

void Director::setOpenGLView(GLView* view) {
    view_ = view;
}

Size Director::getVisibleSize() const {
    if (view_) return view_->getVisibleSize();
    return backend_ ? backend_->frameSize() : Size();
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // A second call replaces the running scene.
    if (!scenes_.empty()) {
        RefPtr<Scene> old = scenes_.back();
        scenes_.pop_back();
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    pushScene(scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    rebuildDrawList_ = true;
    scenes_.emplace_back(scene);
    scene->onEnter();
}

void Director::popScene() {
    if (scenes_.empty()) return;
    rebuildDrawList_ = true;
    RefPtr<Scene> top = scenes_.back();
    scenes_.pop_back();
    if (top->isRunning()) top->onExit();
    top->cleanup();
}

Scene* Director::getRunningScene() const {
    return scenes_.empty() ? nullptr : scenes_.back().get();
}

void Director::mainLoop(float dt) {
    inputSeen_ = false;
    if (!animating_) {
        if (backend_) backend_->pumpEvents(*this);
        quietFrames_ = inputSeen_ ? 0 : quietFrames_ + 1;
        return;
    }
    // 1. Closures posted from other threads (and from the previous frame's drain).
    const bool ranPosted = MainThread::drain() > 0;
    // 2. Input.
    if (backend_) backend_->pumpEvents(*this);
    // 3. Actions.
    const bool hadActions = anyActionShows();
    ++actionPhase_;
    ActionRunner::advanceAll(actionNodes_, actionPhase_, dt);
    // 4. Per-frame updates, in order of scheduling; a node unscheduled meanwhile is skipped.
    // The copy goes into a kept buffer, so a frame allocates nothing for it.
    updatesRunning_.assign(updateNodes_.begin(), updateNodes_.end());
    for (const RefPtr<Node>& node : updatesRunning_) {
        if (node->updateScheduled_) node->update(dt);
    }
    releaseHeld(updatesRunning_);
    // 5. Finished actions, and the nodes only they kept alive.
    ActionRunner::dropFinished(actionNodes_, actionsReleased_);
    releaseHeld(actionsReleased_);
    // 6. Draw, unless the backend shows nothing (a frame nobody sees builds no list).
    if (backend_ && backend_->presentsFrames())
        backend_->present(refreshDrawList(), clear_, getVisibleSize());
    // 7. End of frame.
    Settings::getInstance()->flushIfChanged();
    AutoreleasePool::drain();
    Clock::advance(dt);
    totalTime_ += double(dt);
    ++frames_;
    const bool quiet =
        !ranPosted && !inputSeen_ && !hadActions && !anyActionShows() && !dispatcher_->isTouchHeld();
    quietFrames_ = quiet ? quietFrames_ + 1 : 0;
}

bool Director::anyActionShows() const {
    // An endless change of look on a node nobody sees (a hidden hint that blinks forever)
    // shows nothing and ends nothing anyone waits for.
    return std::any_of(actionNodes_.begin(), actionNodes_.end(), [](const RefPtr<Node>& node) {
        if (node->isVisibleInTree()) return true;
        return std::any_of(node->actions().begin(), node->actions().end(), [](const RefPtr<Action>& a) {
            return !a->isDone() && !(a->isEndless() && a->changesOnlyItsLook());
        });
    });
}

void Director::releaseHeld(std::vector<RefPtr<Node>>& held) {
    // Swapped out first: a node deleted here may reach the director again.
    std::vector<RefPtr<Node>> releasing;
    releasing.swap(held);
    releasing.clear();
    held.swap(releasing);  // The emptied buffer keeps its capacity for the next frame
}

void Director::buildDrawList(DrawList& out) const {
    out.clear();
    if (Scene* scene = getRunningScene()) scene->visit(out, Affine(), 1.f);
}

const DrawList& Director::refreshDrawList() {
    if (!rebuildDrawList_ && !drawChanges_.empty() && !patchDrawList()) rebuildDrawList_ = true;
    if (rebuildDrawList_) {
        // Numbered across directors: a node that outlives one never matches the next's list.
        static uint64_t builds = 0;
        drawList_.beginRebuild(++builds);
        Node::keptListBuilt_ = true;
        if (Scene* scene = getRunningScene()) scene->visit(drawList_, Affine(), 1.f);
        rebuildDrawList_ = false;
    }
    for (Node* node : drawChanges_) node->changeQueued_ = false;
    drawChanges_.clear();
    return drawList_;
}

bool Director::patchDrawList() {
    drawList_.beginPatch();
    for (Node* node : drawChanges_) {
        // The ancestors' transform and opacity, folded from the root down as visit folds
        // them, so the commands come out bit for bit as a rebuild would make them.
        drawAncestors_.clear();
        bool covered = false;  // An ancestor that changed too redraws this node with its own
        for (const Node* n = node->parent_; n && !covered; n = n->parent_) {
            covered = n->changeQueued_;
            drawAncestors_.push_back(n);
        }
        if (covered) continue;
        Affine toWorld;
        float opacity = 1.f;
        for (auto it = drawAncestors_.rbegin(); it != drawAncestors_.rend(); ++it) {
            toWorld = toWorld * (*it)->nodeToParentTransform();
            opacity = Node::cascadeOpacity(opacity, (*it)->opacity_);
        }
        drawPatch_.clear();
        node->visit(drawPatch_, toWorld, opacity);
        if (drawPatch_.size() != size_t(node->drawEnd_ - node->drawFirst_)) return false;
        drawList_.replace(node->drawFirst_, drawPatch_);
    }
    return true;
}

void Director::queueDrawnChange(Node* node) {
    // Only a node drawn in the kept list as it stands: any other is not seen, or the list
    // is rebuilt before it could be.
    if (node->changeQueued_ || node->drawBuild_ != drawList_.build()) return;
    node->changeQueued_ = true;
    drawChanges_.push_back(node);
}

void Director::noteRedrawn(const Node& node) {
    if (node.drawBuild_ == drawList_.build()) rebuildDrawList_ = true;
}

void Director::forgetDrawnChange(const Node* node) {
    std::erase(drawChanges_, node);
}

void Director::touchBegan(int id, Vec2 designPoint) {
    inputSeen_ = true;
    dispatcher_->dispatchTouchBegan(id, designPoint);
}
void Director::touchMoved(int id, Vec2 designPoint) {
    inputSeen_ = true;
    dispatcher_->dispatchTouchMoved(id, designPoint);
}
void Director::touchEnded(int id, Vec2 designPoint) {
    inputSeen_ = true;
    dispatcher_->dispatchTouchEnded(id, designPoint);
}
void Director::touchCancelled(int id) {
    inputSeen_ = true;
    dispatcher_->dispatchTouchCancelled(id);
}
void Director::keyPressed(int code) {
    inputSeen_ = true;
    dispatcher_->dispatchKeyPressed(code);
}
void Director::keyReleased(int code) {
    inputSeen_ = true;
    dispatcher_->dispatchKeyReleased(code);
}

void Director::enterBackground() {
    inputSeen_ = true;
    if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
    // A phone may end a backgrounded app without warning: what was set is written now.
    Settings::getInstance()->flush();
}

void Director::enterForeground() {
    inputSeen_ = true;
    if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
}

void Director::registerActionNode(Node* node) {
    if (!node || node->inActionList_) return;
    node->inActionList_ = true;
    actionNodes_.emplace_back(node);
}

void Director::registerUpdateNode(Node* node) {
    if (node && std::find(updateNodes_.begin(), updateNodes_.end(), node) == updateNodes_.end())
        updateNodes_.emplace_back(node);
}

void Director::unregisterUpdateNode(Node* node) {
    auto it = std::find(updateNodes_.begin(), updateNodes_.end(), node);
    if (it == updateNodes_.end()) return;
    // Erase through a local: releasing the node may run its destructor.
    RefPtr<Node> hold = *it;
    updateNodes_.erase(it);
}

}  // namespace ox
