// One SDK thread with a queue of tasks, run in the order posted. A build without threads
// (OX_SINGLE_THREADED, the browser's) has no thread: the queue runs on the calling
// thread when runQueued() is called (waitIdle() calls it).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace gpg::detail {

class Worker {
  public:
    // onIdle runs on the worker's thread each time its queue runs empty, before the work
    // counts as finished.
    explicit Worker(std::function<void()> onIdle = {});
    ~Worker();  // stop()
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(std::function<void()> task);  // Any thread; dropped once the worker has stopped
    // Runs what is queued (and whatever those tasks post in turn), then joins the thread.
    // Call it from outside the worker.
    void stop();
    // Without threads: runs every live worker's queue until all are empty. With threads
    // it does nothing (each worker's thread runs its own).
    static void runQueued();

  private:
    void run();
    // Runs tasks until the queue is empty; lock holds mutex_ on entry and on return.
    void runTasks(std::unique_lock<std::mutex>& lock);

    const std::function<void()> onIdle_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    bool stopped_ = false;
    std::thread thread_;  // Last: starts once the fields above exist (never without threads)
};

}  // namespace gpg::detail
