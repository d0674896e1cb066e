// A process-wide observer that any thread may replace or notify.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

template <class... Args>
class ObserverSlot {
  public:
    void set(std::function<void(Args...)> fn) {
        std::lock_guard<std::mutex> lock(mutex_);
        fn_ = std::move(fn);
    }
    // Calls the observer, if any, on the calling thread. It runs on a copy taken under
    // the lock, so it may notify or replace itself without deadlocking.
    void notify(Args... args) const {
        std::function<void(Args...)> fn;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fn = fn_;
        }
        if (fn) fn(std::forward<Args>(args)...);
    }

  private:
    mutable std::mutex mutex_;
    std::function<void(Args...)> fn_;
};
