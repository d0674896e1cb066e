/*
 * Sorts observed host calls and opened links into three lists under one mutex; a take hands over a
 * list and leaves it empty. Nothing is recorded before install, whose two callbacks hold this
 * journal's address, so it must outlive them.
 */
#include "CallJournal.h"

#include <utility>

#include "ox/Application.h"
#include "platform/CafeSdk.h"

namespace launcher {

namespace {

template <class T>
std::vector<T> takeAll(std::mutex& mutex, std::vector<T>& list) {
    std::lock_guard lock(mutex);
    // The swap happens under the lock, so a call recorded meanwhile lands in this take or the
    // next, not in both.
    return std::exchange(list, {});
}

}  // namespace

void CallJournal::install(std::function<void(const std::string&)> open) {
    setHostCallObserver([this](const HostCall& call) { record(call); });
    ox::Application::setURLOpener([this, open = std::move(open)](const std::string& url) {
        recordUrl(url);
        // Runs after recordUrl has released the mutex, so open may itself take from the journal
        // without a deadlock.
        if (open) open(url);
    });
}

void CallJournal::record(const HostCall& call) {
    std::lock_guard lock(mutex_);
    (call.classPath == cafe::CafeSdkClassName ? cafeCalls_ : hostCalls_).push_back(call);
}

void CallJournal::recordUrl(const std::string& url) {
    std::lock_guard lock(mutex_);
    urls_.push_back(url);
}

std::vector<HostCall> CallJournal::takeHostCalls() {
    return takeAll(mutex_, hostCalls_);
}
std::vector<HostCall> CallJournal::takeCafeCalls() {
    return takeAll(mutex_, cafeCalls_);
}
std::vector<std::string> CallJournal::takeUrls() {
    return takeAll(mutex_, urls_);
}

}  // namespace launcher
