// Setting up the engine and launching the game, in the order a phone does it.
#pragma once

#include <ctime>

#include "HostBridge.h"
#include "LauncherOptions.h"
#include "ox/Backend.h"

namespace launcher {

struct StartupPlan {
    bool simulatedClock = false;  // The clock starts at clockStart and advances with the frames
    std::time_t clockStart = 0;
    bool scripted = false;  // The host never leaves the process (links and ads are only recorded)
};

// Configures the engine on backend (assets, data folder, settings store and the given
// settings, clock, main thread, Play Games stand-in), starts the host unless --no-host,
// loads the game library and runs the application's launch. False, with one line on
// stderr, when something could not be started.
bool startGame(const LauncherOptions& options, ox::Backend& backend, HostBridge& host,
               const StartupPlan& plan);

// Writes the settings store and waits for the Play Games stand-in before the process
// ends; false when the settings store or the stand-in's store could not be written.
bool finishGame();

}  // namespace launcher
