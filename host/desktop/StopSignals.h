// Ending a run on SIGINT, SIGTERM or SIGHUP as it ends on its own: on the main thread,
// between frames, with every store written. The handlers only note the signal (whichever
// thread takes it) and wake a resting window (ox::MainThread::post); the Java VM, started
// with -Xrs, installs none of its own for these, so it never ends the process from one of
// its threads while the main thread still draws.
#pragma once

namespace launcher {

// Installs the handlers (a signal the process was started ignoring stays ignored); end
// is what stopIfSignalled() calls, with 128 + the signal.
void watchStopSignals(void (*end)(int exitCode));
// Main thread, between frames: ends the run through end() once a signal has come.
void stopIfSignalled();
[[nodiscard]] bool stopSignalReceived();  // Any thread: a stop signal has come

}  // namespace launcher
