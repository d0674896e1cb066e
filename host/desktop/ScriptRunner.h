// Runs a read script on the headless game: touches, waits, set-up commands and dumps.
#pragma once

#include <optional>
#include <ostream>
#include <vector>

#include "HeadlessDriver.h"
#include "Script.h"
#include "StateDump.h"

namespace launcher {

class ScriptRunner {
  public:
    ScriptRunner(HeadlessDriver& driver, DumpSources& sources, std::ostream& out)
        : driver_(driver), sources_(sources), out_(out) {}

    // Runs the commands in order; the first that cannot be run ends the run with its error.
    std::optional<ScriptError> run(const std::vector<ScriptCommand>& commands);

  private:
    std::optional<std::string> runCommand(const ScriptCommand& command);  // The failure, if any
    std::optional<std::string> untilState(const ScriptCommand& command);
    std::optional<std::string> onGame(const ScriptCommand& command);  // Commands that need the game layer

    HeadlessDriver& driver_;
    DumpSources& sources_;
    std::ostream& out_;
};

}  // namespace launcher
