// The launcher's own promises outside the scripted mode: the self-play (also what a
// window gives way to without a display) and the refusal of bad command lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "LauncherRun.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder of the running test's own, so that tests may run side by side.
fs::path workFolder() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    const fs::path work = fs::path(OX_BLOCKS_EXE).parent_path() / "launcher-runs" / name;
    fs::remove_all(work);
    fs::create_directories(work);
    return work;
}

// Self-play plays whole games through real touches, one line per game, and keeps the
// last frame; run as the window would without a display.
TEST(SelfPlay, PlaysWholeGamesAndSavesTheLastFrame) {
    const fs::path work = workFolder();
    const auto run =
        scenario::runLauncher({"--data-dir", (work / "data").string()}, work, {"DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;

    const std::regex game(R"(game (\d+): score (\d+), moves (\d+), lines (\d+))");
    int finished = 0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, game)) continue;
        ++finished;
        EXPECT_EQ(std::stoi(match[1]), finished) << line;
        EXPECT_GT(std::stoi(match[3]), 0) << "a game without a move: " << line;
    }
    EXPECT_GT(finished, 0) << run.out;
    EXPECT_NE(run.out.find("self-play: " + std::to_string(finished) + " games finished"), std::string::npos)
        << run.out;
    const std::string picture = scenario::readFile(work / "data" / "selfplay-last-frame.png");
    EXPECT_EQ(picture.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    if (!HasFailure()) fs::remove_all(work);
}

struct BadCommandLine {
    std::vector<std::string> args;
    const char* says;
};

std::ostream& operator<<(std::ostream& os, const BadCommandLine& c) {
    for (const auto& arg : c.args) os << arg << ' ';
    return os;
}

class CommandLine : public testing::TestWithParam<BadCommandLine> {};

TEST_P(CommandLine, IsRefusedWithExitTwoAndOneLine) {
    const fs::path work = workFolder();
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"--data-dir", (work / "data").string()});
    const auto run = scenario::runLauncher(args, work);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(work / "data")) << "a refused command line must not touch the data folder";
    if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    testing::Values(BadCommandLine{{"--headless", "--bogus"}, "--bogus"},
                    BadCommandLine{{"--script", "a.txt"}, "--script needs --headless"},
                    BadCommandLine{{"--headless", "--screen", "1080"}, "--screen wants WxH"},
                    BadCommandLine{{"--headless", "--screen", "0x1920"}, "--screen wants WxH"},
                    BadCommandLine{{"--headless", "--setting", "Jewel"}, "--setting wants KEY=int"},
                    BadCommandLine{{"--headless", "--setting", "Jewel=1.5"}, "--setting wants KEY=int"},
                    BadCommandLine{{"--headless", "--setting", "A=1", "B=2"}, "B=2"},
                    BadCommandLine{{"--headless", "--time", "-5"}, "--time wants seconds"},
                    BadCommandLine{{"--headless", "--time", "9223372036854775807"}, "--time wants seconds"},
                    BadCommandLine{{"--headless", "--script", "."}, "--script: . is a folder"},
                    BadCommandLine{{"--headless", "--assets", "no-such-folder"}, "--assets: no folder"},
                    BadCommandLine{{"--headless", "--script", "missing.txt"},
                                   "cannot read the script missing.txt"}));

// A message about a huge script line names the line and cuts the text short.
TEST(ScriptError, CutsAHugeLineShort) {
    const fs::path work = workFolder();
    {
        std::ofstream script(work / "huge.txt");
        script << "frames 1\n" << std::string(10'000'000, 'j') << "\n";
    }
    const auto run = scenario::runLauncher(
        {"--headless", "--script", (work / "huge.txt").string(), "--data-dir", (work / "data").string()},
        work);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("line 2: unknown command \"jjjj"), std::string::npos) << run.err.substr(0, 200);
    EXPECT_NE(run.err.find("(10000000 characters)"), std::string::npos) << run.err.substr(0, 200);
    EXPECT_LT(run.err.size(), 300u);
    if (!HasFailure()) fs::remove_all(work);
}

// Without --data-dir the data folder is the user's: XDG_DATA_HOME only when it is an
// absolute path (a relative one is ignored, as the XDG rules say), else under HOME.
TEST(DataFolder, IgnoresARelativeXdgDataHome) {
    const fs::path work = workFolder();
    {
        std::ofstream script(work / "one.txt");
        script << "wait 3.4\n";  // The game scene writes the store
    }
    ::setenv("XDG_DATA_HOME", "relative-data", 1);
    ::setenv("HOME", (work / "home").c_str(), 1);
    const auto run = scenario::runLauncher({"--headless", "--script", (work / "one.txt").string()}, work);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(work / "home" / ".local" / "share" / "oxbow-blocks" / "settings.json"));
    EXPECT_FALSE(fs::exists(work / "relative-data"));
    if (!HasFailure()) fs::remove_all(work);
}

}  // namespace
