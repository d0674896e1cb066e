// The main-thread queue: closures posted from any thread, run at the start of a frame.
#include "ox/MainThread.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "Internal.h"

namespace ox {

namespace {

struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> closures;
    std::function<void()> waker;  // Guarded by mutex
    std::atomic<std::thread::id> mainThread{};
    // Set under the mutex whenever closures wait: a frame with nothing posted reads this
    // and takes no lock (a closure posted meanwhile waits for the next drain, as it would
    // have after the lock).
    std::atomic<bool> waiting{false};
};

Queue& queue() {
    static Queue q;
    return q;
}

}  // namespace

void MainThread::post(std::function<void()> fn) {
    if (!fn) return;
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.closures.push_back(std::move(fn));
    q.waiting.store(true, std::memory_order_release);
    if (q.waker) q.waker();
}

void MainThread::setWaker(std::function<void()> waker) {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.waker = std::move(waker);
}

size_t MainThread::drain() {
    Queue& q = queue();
    if (!q.waiting.load(std::memory_order_acquire)) return 0;
    // Take what is queued now; closures posted while these run wait for the next drain.
    std::unique_lock lock(q.mutex);
    // An idle frame finds nothing and allocates nothing (a deque allocates when made).
    q.waiting.store(false, std::memory_order_relaxed);
    if (q.closures.empty()) return 0;
    std::deque<std::function<void()>> batch;
    batch.swap(q.closures);
    lock.unlock();
    for (auto& fn : batch) fn();
    return batch.size();
}

size_t MainThread::pending() {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    return q.closures.size();
}

void MainThread::markCurrentThread() {
    queue().mainThread = std::this_thread::get_id();
}

bool MainThread::isMainThread() {
    return queue().mainThread.load() == std::this_thread::get_id();
}

void detail::discardMainThreadQueue() {
    Queue& q = queue();
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(q.mutex);
    dropped.swap(q.closures);
    q.waiting.store(false, std::memory_order_relaxed);
}

}  // namespace ox
