// The system log (the desktop stand-in of the phone's log): tagged lines with a priority.
// Lines go to the platform's log (writePlatformLog in SystemLog.cpp: the phone's log on
// Android; on the desktop standard error when the environment variable OX_SYSTEM_LOG is set), and
// to any observer installed (tests read them there).
#pragma once

#include <functional>
#include <string>

enum SystemLogPriority : int { LOG_PRIORITY_DEBUG = 3, LOG_PRIORITY_INFO = 4, LOG_PRIORITY_WARN = 5 };

void systemLog(int priority, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void setSystemLogObserver(
    std::function<void(int priority, const std::string& tag, const std::string& line)> fn);
