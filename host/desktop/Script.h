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

// Exit codes of the scripted mode: a script that cannot be read or run is the command
// line's fault; a picture that cannot be written is the run's.
inline constexpr int kExitBadScript = 2;
inline constexpr int kExitCannotWrite = 1;

struct ScriptError {
    int line = 0;
    std::string message;
    int exitCode = kExitBadScript;
};

// Reads a whole script; the first line that cannot be read ends it with an error.
struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error;
};
ParsedScript parseScript(std::istream& in);

// The largest script the scripted mode reads: far beyond any hand-written one, and small
// enough that a device or a huge file given by mistake is refused at once.
inline constexpr size_t kLargestScript = 1 << 20;

// Reads the script file at path whole into text; the reason as one line ("the script
// ... is larger than 1 MB", "cannot read the script ...: Is a directory") when it cannot,
// the path cut short as script lines are. A read that fails midway is a failure,
// never the end of the script.
std::optional<std::string> readScriptFile(const std::string& path, std::string& text);

// Frames that `wait seconds` runs: ceil(seconds x 60); 0 for anything not above 0, and
// never more than the largest frame count a script may ask for.
long framesForSeconds(double seconds);

}  // namespace launcher
