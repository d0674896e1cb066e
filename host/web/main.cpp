// The game in a browser page. The page's file system has the assets preloaded under
// /assets and the player's data under /data, kept in the browser's IndexedDB: main()
// loads /data from it and then starts the game, which runs one frame per display
// refresh. There is no Java host: the game library is loaded as the desktop launcher
// does with --no-host, so every host call takes its default. The page (web/page.js)
// writes /data back to IndexedDB after every change and calls the functions below.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "AppLaunch.h"
#include "CallJournal.h"
#include "GameAccess.h"
#include "StateDump.h"
#include "backend/web/WebBackend.h"
#include "gpg/standin.h"
#include "ox/Director.h"
#include "ox/FileUtils.h"
#include "ox/MainThread.h"
#include "ox/Settings.h"

extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);
extern "C" void Java_kalvio_GooglePlay_nativeOnActivityCreated(JNIEnv* env, jclass cls, jobject activity,
                                                               jobject savedState);

namespace {

constexpr const char* kAssets = "/assets";
constexpr const char* kData = "/data";
constexpr double kLongestStep = 0.1;  // A longer stall (a hidden tab) advances the game by this much only

struct WebGame {
    ox::WebBackend backend;
    launcher::CallJournal journal;
    double lastFrame = 0.0;  // emscripten_get_now() at the previous frame, in ms
    // The game's own frame time: the time spent in the director's frame, drawing included.
    unsigned long frames = 0;
    double frameMsTotal = 0.0;
    double frameMsMax = 0.0;
};

WebGame* game = nullptr;

char* copyForPage(const std::string& text) {
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

void frame() {
    const double now = emscripten_get_now();
    const double dt = std::min((now - game->lastFrame) / 1000.0, kLongestStep);
    game->lastFrame = now;
    ox::Director::getInstance()->mainLoop(float(dt));
    const double spent = emscripten_get_now() - now;
    if (game->frames == 0) {
        EM_ASM({
            Module.oxFirstFrameMs = performance.now();
            var status = document.getElementById("status");
            if (status) status.style.display = "none";
        });
    }
    ++game->frames;
    game->frameMsTotal += spent;
    game->frameMsMax = std::max(game->frameMsMax, spent);
}

// Configures the engine on the web backend and launches the game as a phone does.
bool start(bool signedIn) {
    game = new WebGame();
    if (!game->backend.isOpen()) {
        std::cerr << "blocks: the canvas could not be drawn on (" << game->backend.error() << ")\n";
        return false;
    }
    ox::Director::getInstance()->setBackend(&game->backend);
    auto* files = ox::FileUtils::getInstance();
    files->setAssetsRoot(kAssets);
    files->setWritablePath(kData);
    ox::Settings::getInstance()->open(kData);
    ox::MainThread::markCurrentThread();
    gpg::standin::setStoreFolder(kData);
    gpg::standin::setSignInSucceeds(signedIn);

    // The journal records host and community calls and links for the dump; links are
    // then opened for real.
    game->journal.install([](const std::string& url) { game->backend.openURL(url); });
    JNI_OnLoad(nullptr, nullptr);
    // The Play Games services come to life when a phone's activity is created; the page
    // is that activity. The stand-in keeps everything in /data and reaches nothing else.
    Java_kalvio_GooglePlay_nativeOnActivityCreated(nullptr, nullptr, nullptr, nullptr);
    if (!launcher::launchApplication()) return false;
    game->lastFrame = emscripten_get_now();
    emscripten_set_main_loop(frame, 0, 0);
    return true;
}

}  // namespace

extern "C" {

// Called by main() once /data is loaded from IndexedDB. signedIn: the Play Games
// stand-in's sign-in succeeds (the page's address asks for it, as the launcher's option).
EMSCRIPTEN_KEEPALIVE void oxbowStart(int signedIn) {
    if (start(signedIn != 0))
        EM_ASM({ Module.oxStarted = true; });
    else
        EM_ASM({ Module.oxStartFailed = true; });
}

// The scripted mode's dump of the state now, as the same JSON text. The caller frees it.
EMSCRIPTEN_KEEPALIVE char* oxbowDumpJson() {
    if (!game) return copyForPage("null");
    launcher::DumpSources sources{game->journal, game->backend.recorder()};
    return copyForPage(launcher::dumpState(sources).dump());
}

// The page was hidden (hidden != 0) or shown again: the game goes to the background or
// comes back.
EMSCRIPTEN_KEEPALIVE void oxbowPageHidden(int hidden) {
    if (game) game->backend.setPageHidden(hidden != 0, *ox::Director::getInstance());
}

// Writes the settings store and waits for the Play Games stand-in's writes, so that the
// page can copy /data to IndexedDB with everything in it.
EMSCRIPTEN_KEEPALIVE void oxbowFlushSettings() {
    if (!game) return;
    ox::Settings::getInstance()->flush();
    gpg::standin::waitIdle();
}

// Where a finger goes to drag the piece of tray slot `slot` so that the bottom-left corner
// of its occupied cells lands on board square (column, row), as the scripted mode's
// `place` does: {"start":[x,y],"finger":[x,y]} in design points, or null when the slot
// holds no piece. The caller frees it.
EMSCRIPTEN_KEEPALIVE char* oxbowPieceDrag(int slot, int column, int row) {
    TitleMain* layer = game ? launcher::gameLayer() : nullptr;
    if (!layer || slot < 0 || slot > 2) return copyForPage("null");
    const auto drag = launcher::pieceDragTo(*layer, slot, column, row);
    if (!drag) return copyForPage("null");
    nlohmann::json out = {{"start", {drag->start.x, drag->start.y}},
                          {"finger", {drag->finger.x, drag->finger.y}}};
    return copyForPage(out.dump());
}

// The game's frame count and frame times in ms, as JSON. The caller frees it.
EMSCRIPTEN_KEEPALIVE char* oxbowFrameStats() {
    if (!game) return copyForPage("null");
    const double mean = game->frames ? game->frameMsTotal / double(game->frames) : 0.0;
    return copyForPage("{\"frames\":" + std::to_string(game->frames) + ",\"meanFrameMs\":" +
                       std::to_string(mean) + ",\"maxFrameMs\":" + std::to_string(game->frameMsMax) + "}");
}

}  // extern "C"

int main() {
    // Mount the player's folder on IndexedDB and load it; the game starts when it is in.
    EM_ASM(
        {
            // One tab at a time; the page waits while another has the data (web/storage.js).
            Module.oxOpenData(
                UTF8ToString($0), function(err) {
                    // The game then runs on what it has, but never writes over the saved copy.
                    if (err) {
                        console.error("blocks: the saved data could not be loaded:", err);
                        Module.oxLoadFailed = true;
                    }
                    Module.oxDataLoaded = true;
                    var signedIn = new URLSearchParams(location.search).has("signed-in");
                    Module.ccall("oxbowStart", null, ["number"], [signedIn ? 1 : 0]);
                });
        },
        kData);
    return 0;
}
