// The dump's `nodes`: every node of the game layer a player can see, under a stable
// name, with its rectangle on the screen and its look, so that layouts and effects can
// be checked from outside.
#pragma once

#include <nlohmann/json.hpp>

#include "game/TitleMain.h"

namespace launcher {

// An object keyed by name. A member node keeps its member's name ("scoreLabel",
// "item1"); the parts of a window or panel take the parent's name, a dot and what
// they show (the picture's file name without folder and extension, "label" for a text,
// "veil" for a colour layer), with "#2", "#3" ... for repeats. Each entry is
// {"rect": [x, y, w, h], "visible", "opacity", "colour"}: the axis-aligned rectangle in
// design points (x, y its bottom-left corner), whether the node and all its parents are
// shown, its opacity with its parents' multiplied in (0..255), and its own colour.
// A window's own rectangle is the hull of its parts other than the veil.
nlohmann::ordered_json sceneNodes(const TitleMain& game);

}  // namespace launcher
