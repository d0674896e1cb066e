#include "StopSignals.h"

#include <signal.h>

#include <atomic>
#include <cstdio>

namespace launcher {

namespace {

std::atomic<int> received{0};  // The first stop signal, or 0
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
void (*endRun)(int) = nullptr;

void noteSignal(int signal) {
    int none = 0;
    received.compare_exchange_strong(none, signal);
}

}  // namespace

void watchStopSignals(void (*end)(int exitCode)) {
    endRun = end;
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // One the run was started ignoring (nohup, a shell's background job) stays ignored.
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

void stopIfSignalled() {
    const int signal = received.load();
    if (signal == 0 || !endRun) return;
    const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
    std::fprintf(stderr, "blocks: ending on %s\n", name);
    endRun(128 + signal);
}

}  // namespace launcher
