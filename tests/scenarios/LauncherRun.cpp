#include "LauncherRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <fstream>
#include <sstream>

extern char** environ;

namespace scenario {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

// Starts the launcher with stdout and stderr going to files in `work`; 0 when it failed.
pid_t spawnLauncher(const std::vector<std::string>& args, const std::filesystem::path& work,
                    const std::vector<std::string>& unset) {
    std::filesystem::create_directories(work);
    const std::filesystem::path outFile = work / "stdout.txt";
    const std::filesystem::path errFile = work / "stderr.txt";
    std::vector<std::string> command = {OX_BLOCKS_EXE};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : command) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::find(unset.begin(), unset.end(), name) == unset.end()) envp.push_back(*variable);
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

RunResult collect(pid_t pid, const std::filesystem::path& work, int status = -1) {
    RunResult result;
    if (pid == 0) {
        result.err = std::string("cannot start ") + OX_BLOCKS_EXE;
        return result;
    }
    if (status < 0) waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(work / "stdout.txt");
    result.err = readFile(work / "stderr.txt");
    return result;
}

}  // namespace

RunResult runLauncher(const std::vector<std::string>& args, const std::filesystem::path& work,
                      const std::vector<std::string>& unset) {
    return collect(spawnLauncher(args, work, unset), work);
}

RunResult runLauncherKilledAfter(const std::vector<std::string>& args, const std::filesystem::path& work,
                                 int lines) {
    const pid_t pid = spawnLauncher(args, work, {});
    if (pid != 0) {
        for (;;) {
            const std::string out = readFile(work / "stdout.txt");
            if (std::count(out.begin(), out.end(), '\n') >= lines) break;
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return collect(pid, work, status);  // Ended first
            usleep(2000);
        }
        kill(pid, SIGKILL);
    }
    return collect(pid, work);
}

}  // namespace scenario
