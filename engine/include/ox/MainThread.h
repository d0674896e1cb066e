// Running a closure on the main thread: a thread-safe queue drained at the start of
// every frame, in the order of posting.
#pragma once

#include <functional>

namespace ox {

class MainThread {
  public:
    static void post(std::function<void()> fn);  // Any thread
    static void drain();                         // Main thread: run everything posted so far
    [[nodiscard]] static size_t pending();
    static void
    markCurrentThread();  // The calling thread is the main thread (the director marks its creator)
    [[nodiscard]] static bool isMainThread();
};

}  // namespace ox
