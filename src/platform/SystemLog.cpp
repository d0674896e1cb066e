// The system log: formatted, tagged lines to the platform's log (on the desktop, standard
// error when OX_SYSTEM_LOG is set) and to the observer.
#include "platform/SystemLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#if defined(__ANDROID__)
#include <android/log.h>
#endif

#include "platform/ObserverSlot.h"

namespace {

ObserverSlot<int, const std::string&, const std::string&>& logObserver() {
    static ObserverSlot<int, const std::string&, const std::string&> slot;
    return slot;
}

#if !defined(__ANDROID__)
// The letter of a priority as the phone's log shows it.
char priorityLetter(int priority) {
    switch (priority) {
        case LOG_PRIORITY_DEBUG:
            return 'D';
        case LOG_PRIORITY_INFO:
            return 'I';
        case LOG_PRIORITY_WARN:
            return 'W';
        default:
            return '?';
    }
}
#endif

// The one place a line leaves for the platform's log.
void writePlatformLog(int priority, const char* tag, const std::string& line) {
#if defined(__ANDROID__)
    // The phone's log numbers its priorities as SystemLogPriority does.
    __android_log_write(priority, tag, line.c_str());
#else
    // The environment is read once: the game logs on hot paths (every point of a clear).
    static const bool toStandardError = std::getenv("OX_SYSTEM_LOG") != nullptr;
    if (toStandardError) {
        std::fprintf(stderr, "%c/%s: %s\n", priorityLetter(priority), tag, line.c_str());
    }
#endif
}

}  // namespace

void systemLog(int priority, const char* tag, const char* fmt, ...) {
    // Most lines fit the buffer on the stack and are formatted once; a longer one is
    // formatted again at its measured length.
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    std::string line;
    if (length > 0 && static_cast<size_t>(length) < sizeof buffer) {
        line.assign(buffer, static_cast<size_t>(length));
    } else if (length > 0) {
        line.resize(static_cast<size_t>(length));
        std::vsnprintf(line.data(), line.size() + 1, fmt, again);
    }
    va_end(again);

    writePlatformLog(priority, tag, line);
    logObserver().notify(priority, tag, line);
}

void setSystemLogObserver(
    std::function<void(int priority, const std::string& tag, const std::string& line)> fn) {
    logObserver().set(std::move(fn));
}
