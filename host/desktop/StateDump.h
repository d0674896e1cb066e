// The scripted mode's `dump`: the game's state as one JSON object, with a fixed key
// order and numbers written the same way on every run.
#pragma once

#include <nlohmann/json.hpp>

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

}  // namespace launcher
