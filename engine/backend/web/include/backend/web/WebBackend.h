// The browser backend: the SDL2 backend built for the browser (SDL2's own emscripten
// support draws into the page's canvas, turns mouse and touch into the one finger and
// Escape and Backspace into the Back key), with links opened in a new tab and a
// journal of the sounds played, which the page's state dump reports.
#pragma once

#include <cstddef>
#include <string>

#include "backend/headless/HeadlessBackend.h"
#include "backend/sdl/SdlBackend.h"

namespace ox {

class WebBackend : public SdlBackend {
  public:
    WebBackend();

    AudioDevice& audio() override { return audio_; }
    // Web links only, in a new tab that cannot reach back into the game's page.
    void openURL(const std::string& url) override;

    RecordingAudio& recorder() { return audio_.journal(); }
    // Opens the browser's audio: the page does once its first frame is on the screen, so
    // that the start does not wait for it. Until then sounds play silently.
    void openAudio();
    // The page was hidden (another tab, a minimised browser, a phone's home screen) or
    // shown again: the app goes to the background or comes back, at once, as a phone's
    // does. (A hidden page gets no frames, so this cannot wait for the next event pump.)
    void setPageHidden(bool hidden, InputSink& sink);

  private:
    // A dump shows the sounds played since the one before; a page nobody dumps would
    // otherwise keep every sound of every game. The last 256 are more than any dump
    // between two moves of play shows.
    static constexpr std::size_t kJournalKept = 256;
    JournalingAudio audio_;
};

}  // namespace ox
