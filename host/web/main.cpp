// The game in a browser page. The page's file system has the assets preloaded under
// /assets and the player's data under /data, kept in the browser's IndexedDB: main()
// loads /data from it and then starts the game, which runs one frame per display
// refresh. There is no Java host: the game library is loaded as the desktop launcher
// does with --no-host, and the page itself answers the host's language queries; every
// other host call takes its default. The program has no threads: the Play Games
// stand-in's work and the stores' writes run on the page's thread at a frame's end. The
// page (web/page.js) writes /data back to IndexedDB after every change and calls the
// functions below.
#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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
#include "platform/JniCall.h"

extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);
extern "C" void Java_kalvio_GooglePlay_nativeOnActivityCreated(JNIEnv* env, jclass cls, jobject activity,
                                                               jobject savedState);

namespace {

constexpr const char* kAssets = "/assets";
constexpr const char* kData = "/data";
constexpr double kLongestStep = 0.1;  // A longer stall (a hidden tab) advances the game by this much only

// The player's language as the page's host reports it: a language code in lower case
// ("ko") and a region in upper case ("KR", or empty).
struct Language {
    std::string code;
    std::string country;
};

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
Language language;

// A language tag's parts ("ko-KR", "en_us", "zh-Hant-TW"): its first subtag as the code
// when that is 2 to 8 letters, and a 2-letter or 3-digit region; nothing for anything else.
std::optional<Language> parseTag(const std::string& tag) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(tag);
    while (std::getline(in, part, tag.find('_') != std::string::npos ? '_' : '-')) parts.push_back(part);
    if (parts.empty()) return std::nullopt;
    const auto all = [](const std::string& text, int (*test)(int)) {
        return std::all_of(text.begin(), text.end(), [test](unsigned char c) { return test(c) != 0; });
    };
    Language out;
    if (parts[0].size() < 2 || parts[0].size() > 8 || !all(parts[0], std::isalpha)) return std::nullopt;
    for (char c : parts[0]) out.code += char(std::tolower(static_cast<unsigned char>(c)));
    for (size_t i = 1; i < parts.size() && out.country.empty(); ++i) {
        const std::string& p = parts[i];
        if ((p.size() == 2 && all(p, std::isalpha)) || (p.size() == 3 && all(p, std::isdigit)))
            for (char c : p) out.country += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// The language the game is told, from the page's list of tags in order of preference
// (comma-separated): the first whose text table the assets hold; when none has one, the
// first valid tag (the game then falls back to English, as on a phone); "en" for an
// empty or unreadable list.
Language pickLanguage(const std::string& tags) {
    std::optional<Language> first;
    std::string tag;
    std::istringstream in(tags);
    while (std::getline(in, tag, ',')) {
        const auto parsed = parseTag(tag);
        if (!parsed) continue;
        if (ox::FileUtils::getInstance()->isFileExist("DataSheet/data/" + parsed->code + ".data"))
            return *parsed;
        if (!first) first = parsed;
    }
    return first.value_or(Language{"en", ""});
}

// The page is the host for the language queries: the activity's getLang and the
// platform's language and country.
bool answerHostCall(const HostCall& call, JniResultKind kind, JniCallResult& result) {
    if (kind != JniResultKind::String || !call.arguments.empty()) return false;
    if (call.classPath == AppActivityClassName && call.method == "getLang")
        result.text = language.code;
    else if (call.classPath == PlatformClassName && call.method == "getPlatformLanguage")
        result.text = language.code;
    else if (call.classPath == PlatformClassName && call.method == "getPlatformCountry")
        result.text = language.country;
    else
        return false;
    return true;
}

// The engine's system font is the game's one font file: the site holds it once.
void linkSystemFont() {
    namespace fs = std::filesystem;
    const fs::path systemFont = fs::path(kAssets) / "fonts/system.ttf";
    std::error_code ec;
    if (fs::exists(systemFont, ec)) return;
    fs::create_directories(systemFont.parent_path(), ec);
    fs::create_symlink("../ZawgyiOne2008.ttf", systemFont, ec);
    if (ec) std::cerr << "blocks: the system font could not be linked (" << ec.message() << ")\n";
}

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
    // The Play Games stand-in has no thread of its own here: its queued work runs now.
    gpg::standin::waitIdle();
    const double spent = emscripten_get_now() - now;
    // The audio waits until the first frame is on the screen: the next frame.
    if (game->frames == 1) game->backend.openAudio();
    if (game->frames == 0) {
        EM_ASM({
            Module.oxFirstFrameMs = performance.now();
            var status = document.getElementById("status");
            if (status) status.style.display = "none";
            if (Module.oxOnFirstFrame) Module.oxOnFirstFrame();
        });
    }
    ++game->frames;
    game->frameMsTotal += spent;
    game->frameMsMax = std::max(game->frameMsMax, spent);
}

// Configures the engine on the web backend and launches the game as a phone does.
bool start(bool signedIn, const std::string& languages) {
    game = new WebGame();
    if (!game->backend.isOpen()) {
        std::cerr << "blocks: the canvas could not be drawn on (" << game->backend.error() << ")\n";
        return false;
    }
    ox::Director::getInstance()->setBackend(&game->backend);
    auto* files = ox::FileUtils::getInstance();
    files->setAssetsRoot(kAssets);
    files->setWritablePath(kData);
    linkSystemFont();
    language = pickLanguage(languages);
    setNativeHost(answerHostCall);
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
// languages: the player's language tags in order of preference, comma-separated.
EMSCRIPTEN_KEEPALIVE void oxbowStart(int signedIn, const char* languages) {
    if (start(signedIn != 0, languages ? languages : ""))
        EM_ASM({ Module.oxStarted = true; });
    else
        EM_ASM({ Module.oxFailStart("The game could not start: the page cannot draw (no WebGL?)."); });
}

// The scripted mode's dump of the state now, as the same JSON text (always UTF-8). The
// caller frees it.
EMSCRIPTEN_KEEPALIVE char* oxbowDumpJson() {
    if (!game) return copyForPage("null");
    launcher::DumpSources sources{game->journal, game->backend.recorder()};
    return copyForPage(launcher::dumpText(sources));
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
    // Not when the page has already said why it cannot start (no IndexedDB).
    EM_ASM(
        {
            if (Module.oxStartFailed) return;
            // One tab at a time; the page waits while another has the data (web/storage.js).
            Module.oxOpenData(
                UTF8ToString($0), function(err) {
                    // The game then runs on what it has, but never writes over the saved copy.
                    if (err) {
                        console.error("blocks: the saved data could not be loaded:", err);
                        Module.oxLoadFailed = true;
                    }
                    Module.oxDataLoaded = true;
                    // What the page copied at once when it last saved is the newest.
                    if (!err && Module.oxRestoreQuickCopy) Module.oxRestoreQuickCopy();
                    var signedIn = new URLSearchParams(location.search).has("signed-in");
                    Module.ccall("oxbowStart", null, [ "number", "string" ],
                                 [ signedIn ? 1 : 0, Module.oxLanguages().join(",") ]);
                });
        },
        kData);
    return 0;
}
