// Running a closure on the main thread: a thread-safe queue drained at the start of
// every frame, in the order of posting. A window that rests between events installs a
// waker, which every post calls, so that the closure's frame comes at once.
#pragma once

#include <functional>

namespace ox {

class MainThread {
  public:
    static void post(std::function<void()> fn);  // Any thread; then calls the waker, if any
    static size_t drain();                       // Main thread: run everything posted so far; how many
    // Called, on the posting thread, after each post (empty: none). It must be safe to call
    // from any thread, and it must not post.
    static void setWaker(std::function<void()> waker);
    [[nodiscard]] static size_t pending();
    static void
    markCurrentThread();  // The calling thread is the main thread (the director marks its creator)
    [[nodiscard]] static bool isMainThread();
};

}  // namespace ox
