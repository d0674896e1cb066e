// Runs build/blocks as a child process and collects what it printed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace scenario {

struct RunResult {
    int exitCode = -1;       // 128 + the signal when it was killed
    bool signalled = false;  // It was killed by a signal, rather than exiting
    std::string out;
    std::string err;
};

// Runs the launcher with `args` from the folder `work` (created when missing), in this
// process's environment less the variables named in `unset`; stdout and stderr go
// through files in that folder.
RunResult runLauncher(const std::vector<std::string>& args, const std::filesystem::path& work,
                      const std::vector<std::string>& unset = {});

// The same in two steps: the launcher runs while the caller does something else.
struct LauncherProcess {
    pid_t pid = -1;
    std::filesystem::path work;
};
LauncherProcess startLauncher(const std::vector<std::string>& args, const std::filesystem::path& work,
                              const std::vector<std::string>& unset = {});
RunResult waitLauncher(const LauncherProcess& process);

// A fresh folder of the running test's own beside the launcher, so that tests may run
// side by side.
std::filesystem::path workFolder();

std::string readFile(const std::filesystem::path& path);

}  // namespace scenario
