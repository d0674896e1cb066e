// The SDK thread: tasks in order, counted in the stand-in's pending work for waitIdle.
#include "Worker.h"

#include "StandinState.h"

namespace gpg::detail {

namespace {

void finishWork() {
    auto& state = standinState();
    std::lock_guard lock(state.mutex);
    if (--state.pendingWork == 0) state.settled.notify_all();
}

}  // namespace

Worker::Worker(std::function<void()> onIdle) : onIdle_(std::move(onIdle)), thread_([this] { run(); }) {}

Worker::~Worker() {
    stop();
}

void Worker::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    {
        // Counted before it is queued, so waitIdle never sees a gap between a task and
        // the work it posts.
        auto& state = standinState();
        std::lock_guard stateLock(state.mutex);
        ++state.pendingWork;
    }
    queue_.push_back(std::move(task));
    wake_.notify_one();
}

void Worker::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void Worker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) break;  // Stopping and drained
        auto task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        task();
        lock.lock();
        const bool drained = queue_.empty();
        lock.unlock();
        if (drained && onIdle_) onIdle_();
        finishWork();
        lock.lock();
    }
    stopped_ = true;
}

}  // namespace gpg::detail
