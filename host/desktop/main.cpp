// build/blocks: the game on the desktop. A window by default; --headless runs a script
// (--script) or, without one, a few minutes of self-play; with no display the window
// gives way to the self-play.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "CallJournal.h"
#include "GameAccess.h"
#include "GameStartup.h"
#include "GpuScreenshots.h"
#include "HeadlessDriver.h"
#include "HostBridge.h"
#include "LauncherOptions.h"
#include "Script.h"
#include "ScriptRunner.h"
#include "SelfPlay.h"
#include "StateDump.h"
#include "StopSignals.h"
#include "TextNumbers.h"
#include "WindowPlacement.h"
#include "backend/headless/HeadlessBackend.h"
#include "backend/sdl/SdlBackend.h"
#include "data/GameKeeper.h"
#include "data/SaveKeys.h"
#include "ox/Director.h"
#include "ox/Settings.h"

namespace {

using namespace launcher;

constexpr unsigned long kSelfPlayFrames = 3 * 60 * 60;  // Three minutes of simulated time

// The windowed mode's last step, however the run ends: keeping the window's place.
std::function<void()> keepWindow;

// Ends the process once everything the game keeps is written; a run that would end well
// ends with 1 when its last save failed (the store has already said why). The Java VM
// and the stand-ins' threads may still be alive, so no static destructor is left to
// race them.
[[noreturn]] void finish(int code) {
    if (keepWindow) keepWindow();
    if (!finishGame() && code == 0) code = 1;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

[[noreturn]] void scriptFailed(const std::string& script, const ScriptError& error) {
    std::cerr << "blocks: " << shortenedPath(script) << " line " << error.line << ": " << error.message
              << std::endl;
    finish(error.exitCode);
}

int runScripted(const LauncherOptions& options) {
    std::string text;
    if (const auto problem = readScriptFile(options.scriptPath, text)) {
        std::cerr << "blocks: " << *problem << "\n";
        return kExitBadScript;
    }
    std::istringstream in(std::move(text));
    const ParsedScript script = parseScript(in);
    if (script.error) scriptFailed(options.scriptPath, *script.error);

    const ox::Size screen{float(options.screenWidth), float(options.screenHeight)};
    std::unique_ptr<ox::HeadlessBackend> backendHeld;
    if (options.renderer == "gpu") {
        auto gpu = std::make_unique<GpuScreenshotBackend>(screen);
        if (!gpu->isOpen()) {
            std::cerr << "blocks: --renderer gpu: no window for the GPU path (" << gpu->error() << ")\n";
            return 1;
        }
        backendHeld = std::move(gpu);
    } else {
        backendHeld = std::make_unique<ox::HeadlessBackend>(screen);
    }
    ox::HeadlessBackend& backend = *backendHeld;
    HostBridge host;
    CallJournal journal;
    journal.install();
    const StartupPlan plan{true, options.startTime.value_or(kDefaultScriptedTime), true};
    if (!startGame(options, backend, host, plan)) finish(1);

    HeadlessDriver driver(host, backend);
    DumpSources sources{journal, backend.recorder()};
    ScriptRunner runner(driver, sources, std::cout);
    if (const auto error = runner.run(script.commands)) scriptFailed(options.scriptPath, *error);
    finish(0);
}

int runSelfPlay(LauncherOptions options) {
    // The player's own progress stays untouched unless a data folder was named.
    if (!options.dataDirGiven) options.dataDir += "/selfplay";
    // Each self-play starts at the title and keeps no game of its own.
    GameKeeper::instance().setEnabled(false);
    options.settings.push_back({savekeys::TUTORIAL, true});

    ox::HeadlessBackend backend({float(options.screenWidth), float(options.screenHeight)});
    // Nothing dumps the sounds or links of a self-play run: keeping them would grow
    // without bound over a long run.
    backend.setJournaling(false);
    HostBridge host;
    const StartupPlan plan{true, options.startTime.value_or(std::time(nullptr)), true};
    if (!startGame(options, backend, host, plan)) finish(1);
    // A game takes a few milliseconds here: the store's file is replaced (and synced) at most
    // ten times a second, rather than after every game that set a value, and at the end.
    ox::Settings::getInstance()->setWriteSpacing(std::chrono::milliseconds(100));

    HeadlessDriver driver(host, backend);
    SelfPlayer player(driver, std::cout, options.player);
    // A number of games plays as fast as it can, with no bound of time; otherwise three
    // simulated minutes (and two real ones at most).
    SelfPlayLimits limits;
    if (options.games > 0) {
        limits.games = options.games;
        limits.realTimeBound = false;
    } else {
        limits.frames = kSelfPlayFrames;
    }
    const SelfPlaySummary summary = player.play(limits);
    const std::string picture = options.dataDir + "/selfplay-last-frame.png";
    if (!driver.screenshot(picture)) {
        std::cerr << "blocks: cannot write " << shortenedPath(picture) << "\n";
        finish(1);
    }
    const long simulated = static_cast<long>(ox::Director::getInstance()->getTotalTime());
    if (summary.stalled) {
        std::cerr << "blocks: self-play stopped: game " << summary.games + 1
                  << " made no progress for a minute of simulated play (at " << simulated << " s)\n";
        finish(1);
    }
    if (options.games > 0) {
        std::cout << "self-play: " << summary.games << " games, " << summary.moves << " moves, " << simulated
                  << " s simulated" << std::endl;
    } else {
        std::cout << "self-play: " << summary.games << " games finished in " << simulated
                  << " s of simulated play; last frame saved to " << picture << std::endl;
    }
    finish(0);
}

int runWindowed(const LauncherOptions& options) {
    const ox::WindowRenderer renderer = options.renderer == "gpu"        ? ox::WindowRenderer::Gpu
                                        : options.renderer == "software" ? ox::WindowRenderer::Software
                                                                         : ox::WindowRenderer::Automatic;
    // A window of a given size opens centred and leaves the remembered place alone.
    std::optional<ox::WindowRect> size;
    if (options.screenGiven)
        size = {ox::WindowSetup::kCentred, ox::WindowSetup::kCentred, options.screenWidth,
                options.screenHeight};
    const std::string placeFile = size ? std::string() : placementFile();
    ox::SdlBackend backend(gameWindowSetup(size, placeFile), renderer);
    if (!backend.isOpen()) {
        std::cerr << "blocks: no window could be opened (" << backend.error()
                  << "); running headless self-play\n";
        return runSelfPlay(options);
    }
    HostBridge host;
    StartupPlan plan;
    if (options.startTime) {
        plan.simulatedClock = true;
        plan.clockStart = *options.startTime;
    }
    if (!placeFile.empty())
        keepWindow = [&backend, placeFile] {
            savePlacement(placeFile, {backend.windowedPlace(), backend.isFullscreen()});
        };
    if (!startGame(options, backend, host, plan)) finish(1);
    // A window that loses the focus is left by the player: a game in progress pauses.
    backend.setFocusLostHandler([] {
        if (TitleMain* game = gameLayer()) game->pauseForInterruption();
    });

    // Each frame starts with the host's queued calls; the host's gameOver closes the game.
    // The settings store is written at the end of every frame, so closing loses nothing.
    // While a host answer is on its way the window keeps its frames, for the call it
    // queues; a stop signal wakes a resting window (StopSignals.h).
    const int code = ox::runWindowLoop(
        backend, *ox::Director::getInstance(),
        [&host] {
            stopIfSignalled();
            host.runQueued();
            return !host.gameOverRequested();
        },
        [&host] { return stopSignalReceived() || host.pendingAnswers() > 0; });
    finish(code);
}

}  // namespace

int main(int argc, char** argv) {
    watchStopSignals(&finish);
    LauncherOptions options;
    if (const auto code = parseCommandLine(argc, argv, options)) return *code;
    if (!options.scriptPath.empty()) return runScripted(options);
    if (options.headless) return runSelfPlay(options);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::cerr << "blocks: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running headless "
                     "self-play\n";
        return runSelfPlay(options);
    }
    return runWindowed(options);
}
