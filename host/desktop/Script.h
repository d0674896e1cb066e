// Scripts of the scripted mode: one command a line, `#` starts a comment. Reading a
// script checks every line (command names, argument counts, numbers) before anything
// runs, so a typo never leaves a half-run script behind.
#pragma once

#include <array>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "GameAccess.h"

namespace launcher {

struct ScriptCommand {
    enum class Kind {
        Frames,
        Wait,
        UntilState,
        Down,
        Move,
        Up,
        Cancel,
        Tap,
        Drag,
        Place,
        Back,
        Key,
        Host,
        HostAnswer,
        Background,
        Foreground,
        Ads,
        Cafe,
        SetBoard,
        SetTray,
        SetStock,
        SetJewels,
        SetScore,
        Dump,
        Screenshot,
    };
    Kind kind = Kind::Dump;
    int line = 0;                  // 1-based line of the script
    std::string text;              // The command as written (without its comment), for messages
    long count = 0;                // frames, wait (as frames), until-state's frame budget, drag steps
    int state = 0;                 // until-state
    int id = 0;                    // Touch id
    std::array<float, 4> point{};  // Coordinates: x, y (down, move, up, tap) or x1, y1, x2, y2 (drag)
    std::array<int, 3> whole{};    // place: slot, column, row; set-stock: item, count; key code; set-*: value
    std::string word;              // host: method; ads: video|front; cafe: screenshot|record
    std::string path;              // cafe record, screenshot
    bool on = false;               // ads on|off
    std::array<std::string, 10> rows;        // set-board
    std::array<TraySlotShape, 3> traySlots;  // set-tray
    std::vector<std::string> words;          // host answer: the words after `answer`
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// Reads a whole script; the first line that cannot be read ends it with an error.
struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error;
};
ParsedScript parseScript(std::istream& in);

// Frames that `wait seconds` runs: ceil(seconds x 60); 0 for anything not above 0, and
// never more than the largest frame count a script may ask for.
long framesForSeconds(double seconds);

}  // namespace launcher
