// Timed actions run on nodes.
//
// Timing rules (kept by Director and tested in tests/engine/action_test.cpp):
// - Node::runAction registers the action at once; from that moment it counts in
//   Node::getNumberOfRunningActions() until it is done or stopped.
// - Each frame has one action phase (see ox/Director.h for the frame order). An action
//   registered before the action phase of frame N (in the main-thread queue, in touch
//   or key handling, or between frames) first advances in frame N, by the full frame
//   interval dt. An action registered during the action phase (from a call-back) or
//   later in the frame (in update()) first advances in frame N + 1.
// - An interval action of duration D is done in the first advance at which its elapsed
//   time reaches D (within 1e-6 s); it then applies its end value exactly. A duration-0
//   action and an instant action complete in their first advance.
// - A finished action stops counting as running in the same advance that finished it,
//   so update() of that frame already sees the lower count. Finished and stopped actions
//   are dropped from their node at the end of the frame.
// - Sequence and Repeat hand the time left over by a step that finishes to the next
//   step in the same advance: instant steps (call-backs, Show, Hide, RemoveSelf) after a
//   delay run in the frame in which the delay ends. Spawn advances all its parts by the
//   same time and is done when the longest is done.
// - Interval actions take their start values (position, scale, opacity, colour, angle)
//   when they first advance, so a step in a sequence starts from where the previous
//   steps left the node.
// - Stopping an action (or all actions of a node, or removing the node with clean-up)
//   from inside a call-back of that node is safe: nothing more of it runs. A node
//   removed from inside its own call-back stays alive until the end of the frame.
// - RepeatForever of a step that takes no time (an instant action, a zero duration)
//   runs it once per advance, never endlessly within one frame.
// - runAction re-arms the action it is given, so an action kept by the caller can be
//   run again after it finished. One action object runs on one node at a time.
// - RotateTo turns linearly from the current angle to the given one (no shortest-way
//   wrapping): RotateTo(0.2, 720) from 0 makes two full turns.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "ox/Node.h"

namespace ox {

class Action : public Ref {
  public:
    // Advance by dt; returns the time left over when the action finished in this advance
    // (0 or more), or a negative value when it is still running.
    virtual float advance(float dt) = 0;
    // Re-arm for another run (used by Repeat); start values are taken again.
    virtual void reset();
    [[nodiscard]] bool isDone() const { return done_; }
    void stop() { done_ = true; }  // Nothing more of it runs
    [[nodiscard]] virtual float getDuration() const = 0;
    [[nodiscard]] Node* getTarget() const { return target_; }
    virtual void setTarget(Node* target) { target_ = target; }
    // True when running it changes only its target's own place and look: no call-back, no
    // showing, hiding or removing. On a node that is not shown such an action changes
    // nothing on the screen.
    [[nodiscard]] virtual bool changesOnlyItsLook() const { return false; }
    [[nodiscard]] virtual bool isEndless() const { return false; }  // It never finishes

  protected:
    // True when this action or an action holding it was stopped or has finished; a
    // composite checks it after every step so that a call-back that stops it ends it.
    [[nodiscard]] bool halted() const;
    void adoptStep(Action* step);  // Keeps step as a part of this action

    Node* target_ = nullptr;
    Action* parent_ = nullptr;  // The composite that runs this action, if any
    bool done_ = false;

  private:
    friend class Node;
    friend class ActionRunner;
    unsigned long registeredPhase_ = 0;
};

using FiniteTimeAction = Action;

// An action spread over a duration; subclasses implement start() and apply(t), t in 0..1.
class ActionInterval : public Action {
  public:
    float advance(float dt) override;
    void reset() override;
    [[nodiscard]] float getDuration() const override { return duration_; }
    [[nodiscard]] bool changesOnlyItsLook() const override { return true; }

  protected:
    explicit ActionInterval(float duration) : duration_(duration) {}
    virtual void start() {}
    virtual void apply(float t) = 0;
    float duration_;
    double elapsed_ = 0.0;
    bool started_ = false;
};

class MoveTo : public ActionInterval {
  public:
    static MoveTo* create(float duration, const Vec2& target);

  protected:
    MoveTo(float d, Vec2 to) : ActionInterval(d), to_(to) {}
    void start() override;
    void apply(float t) override;
    Vec2 from_, to_;
};

class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float duration, const Vec2& delta);

  protected:
    MoveBy(float d, Vec2 delta) : ActionInterval(d), delta_(delta) {}
    void start() override;
    void apply(float t) override;
    Vec2 from_, delta_;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);

  protected:
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), toX_(sx), toY_(sy) {}
    void start() override;
    void apply(float t) override;
    float fromX_ = 1.f, fromY_ = 1.f, toX_, toY_;
};

class RotateTo : public ActionInterval {
  public:
    static RotateTo* create(float duration, float degrees);  // Turns from the current angle to degrees
  protected:
    RotateTo(float d, float deg) : ActionInterval(d), to_(deg) {}
    void start() override;
    void apply(float t) override;
    float from_ = 0.f, to_;
};

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);

  protected:
    FadeTo(float d, uint8_t op) : ActionInterval(d), to_(op) {}
    void start() override;
    void apply(float t) override;
    uint8_t from_ = 255, to_;
};

class FadeIn : public FadeTo {  // To opacity 255
  public:
    static FadeIn* create(float duration);

  protected:
    explicit FadeIn(float d) : FadeTo(d, 255) {}
};

class FadeOut : public FadeTo {  // To opacity 0
  public:
    static FadeOut* create(float duration);

  protected:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

class TintTo : public ActionInterval {
  public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);

  protected:
    TintTo(float d, Color3B to) : ActionInterval(d), to_(to) {}
    void start() override;
    void apply(float t) override;
    Color3B from_, to_;
};

class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);

  protected:
    explicit DelayTime(float d) : ActionInterval(d) {}
    void apply(float) override {}
};

class Sequence : public Action {
  public:
    // Sequence::create({a, b, c}); a null step is left out.
    static Sequence* create(std::initializer_list<Action*> steps);
    static Sequence* create(const std::vector<Action*>& steps);
    float advance(float dt) override;
    void reset() override;
    [[nodiscard]] float getDuration() const override;
    void setTarget(Node* target) override;
    [[nodiscard]] bool changesOnlyItsLook() const override;  // Every step does

  protected:
    Sequence() = default;
    static Sequence* create(Action* const* first, Action* const* last);
    std::vector<RefPtr<Action>, RefBlockAllocator<RefPtr<Action>>> steps_;
    size_t current_ = 0;
};

class Spawn : public Action {
  public:
    // Spawn::create({a, b}); a null part is left out.
    static Spawn* create(std::initializer_list<Action*> parts);
    static Spawn* create(const std::vector<Action*>& parts);
    float advance(float dt) override;
    void reset() override;
    [[nodiscard]] float getDuration() const override;
    void setTarget(Node* target) override;
    [[nodiscard]] bool changesOnlyItsLook() const override;  // Every part does

  protected:
    Spawn() = default;
    static Spawn* create(Action* const* first, Action* const* last);
    std::vector<RefPtr<Action>, RefBlockAllocator<RefPtr<Action>>> parts_;
};

class Repeat : public Action {
  public:
    static Repeat* create(Action* inner, unsigned int times);
    float advance(float dt) override;
    void reset() override;
    [[nodiscard]] float getDuration() const override;
    void setTarget(Node* target) override;
    [[nodiscard]] bool changesOnlyItsLook() const override { return inner_ && inner_->changesOnlyItsLook(); }

  protected:
    Repeat() = default;
    RefPtr<Action> inner_;
    unsigned int times_ = 0;
    unsigned int count_ = 0;
};

class RepeatForever : public Action {
  public:
    static RepeatForever* create(Action* inner);
    float advance(float dt) override;
    void reset() override;
    [[nodiscard]] float getDuration() const override { return 0.f; }
    void setTarget(Node* target) override;
    [[nodiscard]] bool changesOnlyItsLook() const override { return inner_ && inner_->changesOnlyItsLook(); }
    [[nodiscard]] bool isEndless() const override { return true; }

  protected:
    RepeatForever() = default;
    RefPtr<Action> inner_;
};

// Instant actions.
class ActionInstant : public Action {
  public:
    float advance(float dt) override;
    [[nodiscard]] float getDuration() const override { return 0.f; }

  protected:
    virtual void execute() = 0;
};

class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(std::function<void()> fn);

  protected:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    void execute() override;
    std::function<void()> fn_;
};

class CallFuncN : public ActionInstant {  // The call-back receives the target node
  public:
    static CallFuncN* create(std::function<void(Node*)> fn);

  protected:
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    void execute() override;
    std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
  public:
    static Show* create();

  protected:
    void execute() override;
};

class Hide : public ActionInstant {
  public:
    static Hide* create();

  protected:
    void execute() override;
};

class RemoveSelf : public ActionInstant {  // Removes the target from its parent
  public:
    static RemoveSelf* create(bool cleanup = true);

  protected:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    void execute() override;
    bool cleanup_;
};

}  // namespace ox
