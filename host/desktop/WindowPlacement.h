// Where the game's window opens, and what it remembers between runs. The first window
// has the game's design shape (809 x 1439) at 85% of the usable height of the screen (less
// where the screen is too narrow), centred; after that the window opens where it was
// closed, at its size and fullscreen or not, as kept in
// $XDG_CONFIG_HOME/oxbow-blocks/window.json (else ~/.config/oxbow-blocks/window.json).
// A kept place that no longer lies on a screen (a smaller or missing display) is moved
// onto the screen or, when it no longer fits, given up for the first window's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backend/sdl/SdlBackend.h"

namespace launcher {

struct WindowPlacement {
    ox::WindowRect place;
    bool fullscreen = false;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The first window on a screen whose usable part is area.
ox::WindowRect firstWindow(const ox::WindowRect& area);

// Where to open: remembered when it still fits one of the areas (moved inside the area
// that holds most of it), else the first window on the first area. With no area at all,
// the remembered place or a centred window of the design's shape.
WindowPlacement chooseWindow(const std::optional<WindowPlacement>& remembered,
                             const std::vector<ox::WindowRect>& areas);

// The file's text, and back. parsePlacement gives nullopt, with why set, for a file that
// is not a placement (bad JSON, missing or wrong-typed fields, a size out of range).
std::string placementText(const WindowPlacement& placement);
std::optional<WindowPlacement> parsePlacement(const std::string& text, std::string& why);

// The file it is kept in; empty when neither XDG_CONFIG_HOME nor HOME is an absolute path.
std::string placementFile();

// The remembered placement: nullopt when there is none, or, with one line on stderr,
// when the file is damaged (it is then ignored, and replaced when the window closes).
std::optional<WindowPlacement> loadPlacement(const std::string& file);
// Keeps the placement (the folder is made when missing); false, with one line on
// stderr, when it cannot be written.
bool savePlacement(const std::string& file, const WindowPlacement& placement);

// The game's window: its title, class (the desktop entry's id) and icon, and where it
// opens: at size, centred, when given (--screen), else as chooseWindow picks from file.
ox::WindowSetup gameWindowSetup(const std::optional<ox::WindowRect>& size, const std::string& file);

}  // namespace launcher
