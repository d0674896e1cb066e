// The browser backend on top of the SDL2 backend.
#include "backend/web/WebBackend.h"

#include <emscripten.h>

#include <cstdio>

namespace ox {

unsigned int JournalingAudio::playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                                         float gain) {
    journal_.playEffect(fullPath, loop, pitch, pan, gain);
    return device_.playEffect(fullPath, loop, pitch, pan, gain);
}

unsigned int JournalingAudio::playEffectNamed(const std::string& name, const std::string& fullPath, bool loop,
                                              float pitch, float pan, float gain) {
    journal_.playEffectNamed(name, fullPath, loop, pitch, pan, gain);
    return device_.playEffect(fullPath, loop, pitch, pan, gain);
}

void JournalingAudio::playMusic(const std::string& fullPath, bool loop) {
    journal_.playMusic(fullPath, loop);
    device_.playMusic(fullPath, loop);
}

void JournalingAudio::stopMusic() {
    journal_.stopMusic();
    device_.stopMusic();
}

void JournalingAudio::pauseMusic() {
    journal_.pauseMusic();
    device_.pauseMusic();
}

void JournalingAudio::resumeMusic() {
    journal_.resumeMusic();
    device_.resumeMusic();
}

// The canvas takes its size from the page (it fills the window), so the size given
// here only matters before the page's style applies.
WebBackend::WebBackend() : SdlBackend("Oxbow Blocks"), audio_(SdlBackend::audio()) {}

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
