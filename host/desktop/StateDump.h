// The scripted mode's `dump`: the game's state as one JSON object, with a fixed key
// order and numbers written the same way on every run.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "CallJournal.h"
#include "backend/headless/HeadlessBackend.h"

namespace launcher {

// What the dump reads besides the game layer: the journals it empties.
struct DumpSources {
    CallJournal& journal;
    ox::RecordingAudio& audio;
};

// The state now. During the splash only frame, time and scene, and the journals are
// left for the first dump of the game scene.
nlohmann::ordered_json dumpState(DumpSources& sources);

// The same as one line of JSON text. Texts that are not UTF-8 (a damaged text table)
// are written with U+FFFD in place of each bad byte, so the line is always UTF-8.
std::string dumpText(DumpSources& sources);

}  // namespace launcher
