#include "StopSignals.h"

#include <semaphore.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "ox/MainThread.h"

namespace launcher {

namespace {

std::atomic<int> received{0};  // The first stop signal, or 0
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
void (*endRun)(int) = nullptr;
sem_t arrived;  // Posted by the handler (sem_post may be called from one)

void noteSignal(int signal) {
    int none = 0;
    received.compare_exchange_strong(none, signal);
    sem_post(&arrived);
}

// A window resting until its next event wakes for a signal too: a thread of its own
// waits for the handler and posts an empty closure, which wakes the loop (the frame then
// ends the run through stopIfSignalled).
void wakeOnSignal() {
    static const bool started = [] {
        if (sem_init(&arrived, 0, 0) != 0) return false;
        std::thread([] {
            while (sem_wait(&arrived) != 0 && errno == EINTR) {
            }
            ox::MainThread::post([] {});
        }).detach();
        return true;
    }();
    (void)started;
}

}  // namespace

void watchStopSignals(void (*end)(int exitCode)) {
    endRun = end;
    wakeOnSignal();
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

bool stopSignalReceived() {
    return received.load() != 0;
}

void stopIfSignalled() {
    const int signal = received.load();
    if (signal == 0 || !endRun) return;
    const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
    std::fprintf(stderr, "blocks: ending on %s\n", name);
    endRun(128 + signal);
}

}  // namespace launcher
