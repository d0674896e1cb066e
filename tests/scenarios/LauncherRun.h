// Runs build/blocks as a child process and collects what it printed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace scenario {

struct RunResult {
    int exitCode = -1;  // 128 + the signal when it was killed
    std::string out;
    std::string err;
};

// Runs the launcher with `args` from the folder `work` (created when missing), in this
// process's environment less the variables named in `unset`; stdout and stderr go
// through files in that folder.
RunResult runLauncher(const std::vector<std::string>& args, const std::filesystem::path& work,
                      const std::vector<std::string>& unset = {});

// The same, killed with SIGKILL as soon as it has printed `lines` lines on stdout (or
// ended before that); exitCode is then 128 + 9.
RunResult runLauncherKilledAfter(const std::vector<std::string>& args, const std::filesystem::path& work,
                                 int lines);

std::string readFile(const std::filesystem::path& path);

}  // namespace scenario
