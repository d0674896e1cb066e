// The SDK thread: tasks in order, counted in the stand-in's pending work for waitIdle.
#include "Worker.h"

#include <algorithm>
#include <vector>

#include "StandinState.h"

namespace gpg::detail {

namespace {

void finishWork() {
    auto& state = standinState();
    std::lock_guard lock(state.mutex);
    if (--state.pendingWork == 0) state.settled.notify_all();
}

#ifdef OX_SINGLE_THREADED
// The live workers, whose queues runQueued() runs (there is only the calling thread).
std::vector<Worker*>& liveWorkers() {
    static std::vector<Worker*> workers;
    return workers;
}
#endif

}  // namespace

#ifdef OX_SINGLE_THREADED
Worker::Worker(std::function<void()> onIdle) : onIdle_(std::move(onIdle)) {
    liveWorkers().push_back(this);
}
#else
Worker::Worker(std::function<void()> onIdle) : onIdle_(std::move(onIdle)), thread_([this] { run(); }) {}
#endif

Worker::~Worker() {
    stop();
#ifdef OX_SINGLE_THREADED
    auto& workers = liveWorkers();
    workers.erase(std::remove(workers.begin(), workers.end(), this), workers.end());
#endif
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
#ifdef OX_SINGLE_THREADED
    std::unique_lock lock(mutex_);
    runTasks(lock);
    stopped_ = true;
#else
    wake_.notify_one();
    thread_.join();
#endif
}

void Worker::runQueued() {
#ifdef OX_SINGLE_THREADED
    // A task may post to another worker, or create or end one: go round until a whole
    // round finds every queue empty.
    for (bool ran = true; ran;) {
        ran = false;
        for (size_t i = 0; i < liveWorkers().size(); ++i) {
            Worker* worker = liveWorkers()[i];
            std::unique_lock lock(worker->mutex_);
            if (worker->queue_.empty()) continue;
            ran = true;
            worker->runTasks(lock);
        }
    }
#endif
}

void Worker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) break;  // Stopping and drained
        runTasks(lock);
    }
    stopped_ = true;
}

void Worker::runTasks(std::unique_lock<std::mutex>& lock) {
    while (!queue_.empty()) {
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
}

}  // namespace gpg::detail
