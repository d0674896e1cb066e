// The engine's warning handler.
#include "ox/Log.h"

#include <mutex>
#include <utility>

namespace ox {

namespace {

std::mutex& handlerMutex() {
    static std::mutex mutex;
    return mutex;
}

WarningHandler& handler() {
    static WarningHandler installed;
    return installed;
}

}  // namespace

void setWarningHandler(WarningHandler fn) {
    std::lock_guard<std::mutex> lock(handlerMutex());
    handler() = std::move(fn);
}

void warn(const std::string& line) {
    WarningHandler fn;
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        fn = handler();
    }
    // Called outside the lock, so a handler may warn or replace itself
    if (fn) fn(line);
}

}  // namespace ox
