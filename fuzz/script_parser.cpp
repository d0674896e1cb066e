// The scripted mode's script reader: any bytes as a script. It either reads every line
// or names the first it cannot read; the frame counts it keeps stay in range.
#include <cstdlib>
#include <sstream>
#include <string>

#include "Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const launcher::ParsedScript script = launcher::parseScript(in);
    if (script.error && (script.error->line < 1 || script.error->message.empty())) std::abort();
    for (const auto& command : script.commands)
        if (command.count < 0 || command.line < 1) std::abort();
    return 0;
}
