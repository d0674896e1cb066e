// The scenario runner's check reader: any bytes as a scenario script, read, and every
// check it holds evaluated against a small dump. A check may fail; it may not crash.
#include <string>
#include <vector>

#include "ScenarioScript.h"

namespace {

const std::vector<nlohmann::json>& dumps() {
    static const std::vector<nlohmann::json> kept = {nlohmann::json::parse(R"({"frame": 204, "time": 3.4,
      "scene": "game", "gameState": 2, "board": ["..........", "0........a"],
      "tray": [{"available": true, "cells": [".....", "..3.."]}],
      "sounds": [["sound/drop.mp3", 0.6, false]], "labels": {"score": "120"},
      "settings": {"HighScore": 120, "SOUND": false}, "urls": []})")};
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const scenario::Scenario read =
        scenario::readScenario(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& check : read.checks) (void)scenario::evaluate(check, dumps());
    return 0;
}
