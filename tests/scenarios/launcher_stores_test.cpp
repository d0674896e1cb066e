// The launcher and the data folder: one run at a time, stores that cannot be read left
// alone, and signals that end the run as it ends on its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "LauncherRun.h"

namespace fs = std::filesystem;

namespace {

using scenario::workFolder;

// True once some process holds the data folder's lock (polls for up to a minute).
bool lockTaken(const fs::path& data) {
    for (int tries = 0; tries < 600; ++tries) {
        const int fd = ::open((data / "running.lock").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
            ::close(fd);
            if (held) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Self-play long enough to be stopped from outside.
std::vector<std::string> selfPlay(const fs::path& data, bool javaHost) {
    std::vector<std::string> args = {"--headless", "--games", "1000", "--data-dir", data.string()};
    if (!javaHost) args.push_back("--no-host");
    return args;
}

// A second run on a data folder in use says so and leaves; a killed run's lock goes
// with it, so the next run plays.
TEST(DataFolderLock, ASecondRunIsRefusedAndAKilledRunBlocksNothing) {
    const fs::path work = workFolder();
    const auto first = scenario::startLauncher(selfPlay(work / "data", false), work / "first");
    ASSERT_TRUE(lockTaken(work / "data"));
    std::ofstream(work / "one.txt") << "wait 3.4\n";
    const auto second = scenario::runLauncher(
        {"--headless", "--no-host", "--script", "../one.txt", "--data-dir", (work / "data").string()},
        work / "second");
    EXPECT_EQ(second.exitCode, 1) << second.err;
    EXPECT_EQ(second.err,
              "blocks: the game is already running with the data folder " + (work / "data").string() + "\n");

    ::kill(first.pid, SIGKILL);
    EXPECT_TRUE(scenario::waitLauncher(first).signalled);
    const auto third = scenario::runLauncher(
        {"--headless", "--no-host", "--script", "../one.txt", "--data-dir", (work / "data").string()},
        work / "third");
    EXPECT_EQ(third.exitCode, 0) << third.err;
    if (!HasFailure()) fs::remove_all(work);
}

// SIGINT, SIGTERM and SIGHUP end the run on its main thread through the clean exit:
// exit 128 + the signal, with a line saying so and the stores whole, with and without
// the Java VM (whose own handlers would end the process from one of its threads).
struct StopSignal {
    int signal;
    const char* name;
    bool javaHost;
};

std::ostream& operator<<(std::ostream& os, const StopSignal& c) {
    return os << c.name << (c.javaHost ? " with the Java host" : " without a host");
}

class StopSignals : public testing::TestWithParam<StopSignal> {};

TEST_P(StopSignals, EndTheRunCleanly) {
    const fs::path work = workFolder();
    const fs::path data = work / "data";
    const auto run = scenario::startLauncher(selfPlay(data, GetParam().javaHost), work);
    ASSERT_TRUE(lockTaken(data));
    // Into the self-play: the game scene has written the store.
    for (int tries = 0; tries < 600 && !fs::exists(data / "settings.json"); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(run.pid, GetParam().signal);
    const auto result = scenario::waitLauncher(run);
    EXPECT_FALSE(result.signalled);
    EXPECT_EQ(result.exitCode, 128 + GetParam().signal) << result.err;
    EXPECT_NE(result.err.find(std::string("blocks: ending on ") + GetParam().name), std::string::npos)
        << result.err;
    std::ifstream in(data / "settings.json");
    EXPECT_TRUE(nlohmann::json::parse(in, nullptr, false).is_object());
    for (const auto& entry : fs::directory_iterator(data))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StopSignals,
    testing::Values(StopSignal{SIGINT, "SIGINT", false}, StopSignal{SIGTERM, "SIGTERM", false},
                    StopSignal{SIGHUP, "SIGHUP", false}, StopSignal{SIGINT, "SIGINT", true},
                    StopSignal{SIGTERM, "SIGTERM", true}, StopSignal{SIGHUP, "SIGHUP", true}));

// A signal the run was started ignoring (nohup, a shell's background job) stays ignored.
TEST(StopSignals, OneIgnoredAtTheStartStaysIgnored) {
    const fs::path work = workFolder();
    const fs::path data = work / "data";
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, &old);
    const auto run = scenario::startLauncher(selfPlay(data, false), work);
    ::sigaction(SIGHUP, &old, nullptr);
    ASSERT_TRUE(lockTaken(data));
    ::kill(run.pid, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(run.pid, SIGTERM);
    const auto result = scenario::waitLauncher(run);
    EXPECT_EQ(result.exitCode, 128 + SIGTERM) << result.err;
    EXPECT_EQ(result.err, "blocks: ending on SIGTERM\n");
    if (!HasFailure()) fs::remove_all(work);
}

// A store the player cannot read (here one of another user's, mode 000) may hold sound
// progress: the run says so and ends with 1, and the file stays as it was, where it was.
class UnreadableStore : public testing::TestWithParam<const char*> {};

TEST_P(UnreadableStore, EndsTheRunAndIsLeftAlone) {
    const fs::path work = workFolder();
    const fs::path data = work / "data";
    fs::create_directories(data);
    const std::string content = "{\"HighScore\": 11, \"Jewel\": 500}";
    std::ofstream(data / GetParam()) << content;
    ::chmod((data / GetParam()).c_str(), 0);
    std::ofstream(work / "one.txt") << "wait 3.4\n";
    const std::vector<std::string> args = {"--headless", "--no-host",  "--script",
                                           "one.txt",    "--data-dir", data.string()};
    scenario::RunResult run;
    if (::geteuid() != 0) {
        run = scenario::runLauncher(args, work);
    } else {
        // Root reads any file: the launcher runs as nobody, in folders of its own.
        constexpr uid_t kNobody = 65534;
        ASSERT_EQ(::chown(work.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(data.c_str(), kNobody, kNobody), 0);
        ::chmod(data.c_str(), 0700);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(99);
            ::_exit(scenario::runLauncher(args, work).exitCode);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        run.exitCode = WEXITSTATUS(status);
        run.err = scenario::readFile(work / "stderr.txt");
    }
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(std::string(GetParam()) + " cannot be read (Permission denied)"),
              std::string::npos)
        << run.err;
    ::chmod((data / GetParam()).c_str(), 0600);
    EXPECT_EQ(scenario::readFile(data / GetParam()), content);
    for (const auto& entry : fs::directory_iterator(data))
        EXPECT_EQ(entry.path().filename().string().find(".bad"), std::string::npos) << entry.path();
    if (!HasFailure()) fs::remove_all(work);
}

std::string storeName(const testing::TestParamInfo<const char*>& store) {
    const std::string name = store.param;
    return name.substr(0, name.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Table, UnreadableStore, testing::Values("settings.json", "playgames.json"),
                         storeName);

}  // namespace
