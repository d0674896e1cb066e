/*
 * Runs the launcher executable as a child process for a test and collects its exit status and
 * output. Each test can get its own emptied folder, which becomes the child's working directory
 * and receives its stdout and stderr as files. Starting and waiting are separate steps, so a test
 * can act while the child runs; one helper joins them.
 */
#include "LauncherRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <sstream>

extern char** environ;

namespace scenario {

std::filesystem::path workFolder() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised test names contain slashes, which would otherwise nest folders:
    // "Table/Suite.Case/One" becomes "Table_Suite.Case_One".
    std::replace(name.begin(), name.end(), '/', '_');
    const std::filesystem::path work =
        std::filesystem::path(OX_BLOCKS_EXE).parent_path() / "launcher-runs" / name;
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    return work;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

LauncherProcess startLauncher(const std::vector<std::string>& args, const std::filesystem::path& work,
                              const std::vector<std::string>& unset) {
    std::filesystem::create_directories(work);
    const std::filesystem::path outFile = work / "stdout.txt";
    const std::filesystem::path errFile = work / "stderr.txt";
    std::vector<std::string> command = {OX_BLOCKS_EXE};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of command, so it must not change or go away before
    // the spawn.
    for (auto& arg : command) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        // The whole name before '=' must match: unsetting HOME leaves HOMEPAGE in place.
        if (std::find(unset.begin(), unset.end(), name) == unset.end()) envp.push_back(*variable);
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    LauncherProcess process{-1, work};
    const int spawned = posix_spawn(&process.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn leaves the pid unspecified; -1 marks it for waitLauncher.
    if (spawned != 0) process.pid = -1;
    return process;
}

RunResult waitLauncher(const LauncherProcess& process) {
    RunResult result;
    // This must come before waitpid, where -1 would mean any child of the test process.
    if (process.pid <= 0) {
        result.err = std::string("cannot start ") + OX_BLOCKS_EXE;
        return result;
    }
    int status = 0;
    waitpid(process.pid, &status, 0);
    // A death by signal follows the shell's convention, so signal 9 gives 137; signalled tells it
    // from a plain exit with 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.signalled = WIFSIGNALED(status);
    result.out = readFile(process.work / "stdout.txt");
    result.err = readFile(process.work / "stderr.txt");
    return result;
}

RunResult runLauncher(const std::vector<std::string>& args, const std::filesystem::path& work,
                      const std::vector<std::string>& unset) {
    return waitLauncher(startLauncher(args, work, unset));
}

}  // namespace scenario
