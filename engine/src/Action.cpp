// Timed actions: intervals, composites and instant steps (timing rules in ox/Action.h).
#include "ox/Action.h"

#include <algorithm>
#include <cmath>

#include "Internal.h"

namespace ox {

namespace {

// An interval of 1 second whose elapsed time has reached 0.9999995 ends in this frame instead of
// waiting for one more because of rounding.
constexpr double kFinishTolerance = 1e-6;  // Elapsed time within this of the duration counts as done

// A new action whose first reference goes to the pool.
template <class T>
T* pooled(T* action) {
    // The pool releases this reference at its next drain, so an action that nothing has retained
    // by then is destroyed.
    action->autorelease();
    return action;
}

// Works in float so that falling values interpolate as well as rising ones, then rounds to
// nearest: 0 to 255 at t 0.5 gives 127.5, stored as 128. At t 1 the result is exactly the end
// value, so callers need no special case for it. t must stay within 0 to 1, or the result may not
// fit a byte.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    return uint8_t(std::lround(float(from) + (float(to) - float(from)) * t));
}

}  // namespace

// [SECTION] Action

bool Action::halted() const {
    // Climbs from this action through its enclosing composites, because a call-back may stop an
    // outer action while only an inner step is running. Composites ask this after each child's
    // advance, before touching their own progress.
    for (const Action* a = this; a; a = a->parent_) {
        if (a->done_) return true;
    }
    return false;
}

void Action::adoptStep(Action* step) {
    // An action has room for one parent only: adopting it into a second composite would redirect
    // the climb in halted() to that one.
    step->parent_ = this;
}

void Action::reset() {
    done_ = false;
}

// [SECTION] ActionInterval

float ActionInterval::advance(float dt) {
    // The result tells a composite what to do next: negative means still running, zero or more
    // means finished with that much of dt unused.
    if (done_) return 0.f;
    if (!started_) {
        // Start values are read now, where the previous step left the node.
        started_ = true;
        start();
    }
    // Summed in double, so that many small frame times add up with little drift.
    elapsed_ += double(dt);
    // The test for a duration of zero or less comes first and also keeps the division below from
    // dividing by zero.
    if (duration_ <= 0.f || elapsed_ >= double(duration_) - kFinishTolerance) {
        apply(1.f);
        done_ = true;
        // With a duration of 0.5 and 0.6 elapsed, 0.1 is handed on. The lower bound of 0 matters
        // when the tolerance ended the action slightly early: a negative remainder would read as
        // still running.
        return float(std::max(0.0, elapsed_ - double(std::max(duration_, 0.f))));
    }
    apply(float(elapsed_ / double(duration_)));
    return -1.f;
}

// Clearing started_ makes the next advance call start() again, so a repeated MoveBy sets off from
// where its last run ended: a delta of 10 run three times moves the node by 30.
void ActionInterval::reset() {
    Action::reset();
    elapsed_ = 0.0;
    started_ = false;
}

MoveTo* MoveTo::create(float duration, const Vec2& target) {
    return pooled(new MoveTo(duration, target));
}
void MoveTo::start() {
    from_ = target_->getPosition();
}
void MoveTo::apply(float t) {
    // The end is assigned directly, since from_ + (to_ - from_) can miss to_ by a rounding error.
    target_->setPosition(t >= 1.f ? to_ : from_ + (to_ - from_) * t);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return pooled(new MoveBy(duration, delta));
}
void MoveBy::start() {
    from_ = target_->getPosition();
}
void MoveBy::apply(float t) {
    // Computed from the start position each time, so a position set by other code during the run
    // is overwritten at the next advance.
    target_->setPosition(from_ + delta_ * t);
}

ScaleTo* ScaleTo::create(float duration, float scale) {
    return pooled(new ScaleTo(duration, scale, scale));
}
ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return pooled(new ScaleTo(duration, scaleX, scaleY));
}
void ScaleTo::start() {
    fromX_ = target_->getScaleX();
    fromY_ = target_->getScaleY();
}
void ScaleTo::apply(float t) {
    if (t >= 1.f)
        target_->setScale(toX_, toY_);
    else
        target_->setScale(fromX_ + (toX_ - fromX_) * t, fromY_ + (toY_ - fromY_) * t);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return pooled(new RotateTo(duration, degrees));
}
void RotateTo::start() {
    from_ = target_->getRotation();
}
void RotateTo::apply(float t) {
    // Interpolates the plain numbers without looking for the shorter way round: from 350 to 10 the
    // node turns back through 340 degrees.
    target_->setRotation(t >= 1.f ? to_ : from_ + (to_ - from_) * t);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return pooled(new FadeTo(duration, opacity));
}
void FadeTo::start() {
    from_ = target_->getOpacity();
}
void FadeTo::apply(float t) {
    target_->setOpacity(lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float duration) {
    return pooled(new FadeIn(duration));
}
FadeOut* FadeOut::create(float duration) {
    return pooled(new FadeOut(duration));
}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return pooled(new TintTo(duration, Color3B(r, g, b)));
}
void TintTo::start() {
    from_ = target_->getColor();
}
void TintTo::apply(float t) {
    target_->setColor(
        {lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
}

DelayTime* DelayTime::create(float duration) {
    return pooled(new DelayTime(duration));
}

// [SECTION] Sequence

Sequence* Sequence::create(std::initializer_list<Action*> steps) {
    return create(steps.begin(), steps.end());
}

Sequence* Sequence::create(const std::vector<Action*>& steps) {
    return create(steps.data(), steps.data() + steps.size());
}

Sequence* Sequence::create(Action* const* first, Action* const* last) {
    auto* sequence = new Sequence();
    sequence->steps_.reserve(size_t(last - first));
    for (; first != last; ++first) {
        // Null entries are skipped, so a caller can leave out a step by passing null.
        if (!*first) continue;
        sequence->adoptStep(*first);
        sequence->steps_.emplace_back(*first);
    }
    return pooled(sequence);
}

// With steps of 0.3 and 0.2 seconds, an advance of 0.4 finishes the first, gives the second the
// remaining 0.1 and returns -1, as the second is still running.
float Sequence::advance(float dt) {
    if (done_) return 0.f;
    float left = dt;
    // The steps are not held while they run: the sequence keeps them until it is destroyed,
    // and whoever advances it holds it.
    while (current_ < steps_.size()) {
        const float rest = steps_[current_]->advance(left);
        if (halted()) return 0.f;  // A call-back stopped it
        if (rest < 0.f) return -1.f;
        // The time the step did not use goes to the next one in this same advance.
        left = rest;
        ++current_;
    }
    // A sequence with no steps arrives here at once and returns the whole dt.
    done_ = true;
    return left;
}

void Sequence::reset() {
    Action::reset();
    current_ = 0;
    for (const RefPtr<Action>& step : steps_) step->reset();
}

float Sequence::getDuration() const {
    float total = 0.f;
    for (const RefPtr<Action>& step : steps_) total += step->getDuration();
    return total;
}

bool Sequence::changesOnlyItsLook() const {
    return std::all_of(steps_.begin(), steps_.end(),
                       [](const RefPtr<Action>& a) { return a->changesOnlyItsLook(); });
}

// Each step keeps its own target and acts on that, so the target must be passed down through every
// level of nesting.
void Sequence::setTarget(Node* target) {
    Action::setTarget(target);
    for (const RefPtr<Action>& step : steps_) step->setTarget(target);
}

// [SECTION] Spawn

Spawn* Spawn::create(std::initializer_list<Action*> parts) {
    return create(parts.begin(), parts.end());
}

Spawn* Spawn::create(const std::vector<Action*>& parts) {
    return create(parts.data(), parts.data() + parts.size());
}

Spawn* Spawn::create(Action* const* first, Action* const* last) {
    auto* spawn = new Spawn();
    spawn->parts_.reserve(size_t(last - first));
    for (; first != last; ++first) {
        if (!*first) continue;
        spawn->adoptStep(*first);
        spawn->parts_.emplace_back(*first);
    }
    return pooled(spawn);
}

// Parts run side by side, so each gets the full dt. With parts of 0.2 and 0.5 seconds, an advance
// of 0.6 leaves 0.4 and 0.1, and the smaller, 0.1, is returned.
float Spawn::advance(float dt) {
    if (done_) return 0.f;
    bool running = false;
    float left = dt;  // What the longest part finishing now leaves over
    for (size_t i = 0; i < parts_.size(); ++i) {
        Action* part = parts_[i].get();  // Kept by the spawn, as a sequence keeps its steps
        // A finished part would return 0 if advanced again, which would pull left down to 0 and
        // lose time owed to the following step.
        if (part->isDone()) continue;
        const float rest = part->advance(dt);
        if (halted()) return 0.f;
        if (rest < 0.f)
            running = true;
        else
            left = std::min(left, rest);
    }
    if (running) return -1.f;
    done_ = true;
    return left;
}

void Spawn::reset() {
    Action::reset();
    for (const RefPtr<Action>& part : parts_) part->reset();
}

float Spawn::getDuration() const {
    float longest = 0.f;
    for (const RefPtr<Action>& part : parts_) longest = std::max(longest, part->getDuration());
    return longest;
}

bool Spawn::changesOnlyItsLook() const {
    return std::all_of(parts_.begin(), parts_.end(),
                       [](const RefPtr<Action>& a) { return a->changesOnlyItsLook(); });
}

void Spawn::setTarget(Node* target) {
    Action::setTarget(target);
    for (const RefPtr<Action>& part : parts_) part->setTarget(target);
}

// [SECTION] Repeat and RepeatForever

Repeat* Repeat::create(Action* inner, unsigned int times) {
    auto* repeat = new Repeat();
    if (inner) {
        repeat->adoptStep(inner);
        repeat->inner_ = inner;
    }
    repeat->times_ = times;
    return pooled(repeat);
}

float Repeat::advance(float dt) {
    if (done_) return 0.f;
    float left = dt;
    // Without an inner action, or with times_ at 0, the loop is passed over and the whole dt is
    // returned.
    while (inner_ && count_ < times_) {
        const float rest = inner_->advance(left);
        if (halted()) return 0.f;
        if (rest < 0.f) return -1.f;
        // One run is over; the next starts in this advance with what is left.
        left = rest;
        // Reset only when another run follows, so after the last run the inner action stays
        // finished.
        if (++count_ < times_) inner_->reset();
    }
    done_ = true;
    return left;
}

void Repeat::reset() {
    Action::reset();
    count_ = 0;
    if (inner_) inner_->reset();
}

float Repeat::getDuration() const {
    return inner_ ? inner_->getDuration() * float(times_) : 0.f;
}

void Repeat::setTarget(Node* target) {
    Action::setTarget(target);
    if (inner_) inner_->setTarget(target);
}

RepeatForever* RepeatForever::create(Action* inner) {
    auto* repeat = new RepeatForever();
    if (inner) {
        repeat->adoptStep(inner);
        repeat->inner_ = inner;
    }
    return pooled(repeat);
}

float RepeatForever::advance(float dt) {
    if (done_) return 0.f;
    if (!inner_) return -1.f;
    float left = dt;
    for (;;) {
        const float rest = inner_->advance(left);
        if (halted()) return 0.f;
        if (rest < 0.f) return -1.f;
        inner_->reset();
        // A run that takes no time happens once per advance, never in an endless loop.
        if (inner_->getDuration() <= 0.f || rest >= left) return -1.f;
        // Reached only when rest is smaller than left, so the time shrinks with every pass and the
        // loop ends.
        left = rest;
    }
}

void RepeatForever::reset() {
    Action::reset();
    if (inner_) inner_->reset();
}

void RepeatForever::setTarget(Node* target) {
    Action::setTarget(target);
    if (inner_) inner_->setTarget(target);
}

// [SECTION] Instant actions

float ActionInstant::advance(float dt) {
    if (done_) return 0.f;
    // Done before the step runs, so a call-back already sees the lower running count.
    done_ = true;
    execute();
    // An instant step uses no time, so all of dt passes to the next step of a sequence.
    return dt;
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    return pooled(new CallFunc(std::move(fn)));
}
void CallFunc::execute() {
    if (fn_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    return pooled(new CallFuncN(std::move(fn)));
}
void CallFuncN::execute() {
    if (fn_) fn_(target_);
}

Show* Show::create() {
    return pooled(new Show());
}
void Show::execute() {
    target_->setVisible(true);
}

Hide* Hide::create() {
    return pooled(new Hide());
}
void Hide::execute() {
    target_->setVisible(false);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return pooled(new RemoveSelf(cleanup));
}
void RemoveSelf::execute() {
    target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace ox
