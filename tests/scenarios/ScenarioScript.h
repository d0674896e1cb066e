// A scenario script as the runner reads it: the launcher's commands plus the runner's
// own comment lines (#args, #expect, #expect-exit, #expect-stderr), and the evaluation
// of #expect checks against the dumps the launcher printed.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace scenario {

struct Check {
    int line = 0;          // Line of the #expect in the script
    int dump = -1;         // Index of the dump it looks at (the last `dump` above it); -1: none
    std::string text;      // The check as written, for messages
    std::string path;      // Dotted path with [index] parts, e.g. tray[1].cells[4]
    bool size = false;     // size(PATH): the number of elements or characters
    std::string op;        // == != < <= > >= contains !contains absent present
    nlohmann::json value;  // The right-hand side (none for absent / present)
};

struct Scenario {
    std::vector<std::string> args;           // Extra launcher arguments (#args)
    int expectedExit = 0;                    // #expect-exit
    std::vector<std::string> stderrNeedles;  // #expect-stderr: texts stderr must contain
    int dumps = 0;                           // `dump` commands in the script
    std::vector<Check> checks;
    std::vector<std::string> errors;  // Runner lines that could not be read
};

Scenario readScenario(const std::string& text);

// The failure of one check against the dumps, or nullopt when it holds.
std::optional<std::string> evaluate(const Check& check, const std::vector<nlohmann::json>& dumps);

}  // namespace scenario
