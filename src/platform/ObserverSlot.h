// A process-wide observer that any thread may replace or notify.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

template <class... Args>
class ObserverSlot {
  public:
    void set(std::function<void(Args...)> fn) {
        std::shared_ptr<const std::function<void(Args...)>> next;
        if (fn) next = std::make_shared<const std::function<void(Args...)>>(std::move(fn));
        std::lock_guard<std::mutex> lock(mutex_);
        fn_.swap(next);
    }
    // Calls the observer, if any, on the calling thread. It runs on a reference taken
    // under the lock, so it may notify or replace itself without deadlocking; taking the
    // reference copies no closure, so a notification with no observer costs only the lock.
    void notify(Args... args) const {
        std::shared_ptr<const std::function<void(Args...)>> fn;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fn = fn_;
        }
        if (fn) (*fn)(std::forward<Args>(args)...);
    }

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const std::function<void(Args...)>> fn_;
};
