// The browser backend on top of the SDL2 backend.
#include "backend/web/WebBackend.h"

#include <emscripten.h>

#include <cstdio>

namespace ox {

// The canvas takes its size from the page (it fills the window), so the size given
// here only matters before the page's style applies.
WebBackend::WebBackend() : SdlBackend("Oxbow Blocks"), audio_(SdlBackend::audio(), kJournalKept) {}

void WebBackend::openAudio() {
    static_cast<SdlAudio&>(SdlBackend::audio()).open();
}

void WebBackend::openURL(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        std::fprintf(stderr, "openURL: not a web link, not opened: %s\n", url.c_str());
        return;
    }
    // noopener: the new tab gets no handle on this page.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, url.c_str());
}

void WebBackend::setPageHidden(bool hidden, InputSink& sink) {
    if (hidden)
        leaveScreen(sink);
    else
        returnToScreen(sink);
}

}  // namespace ox
