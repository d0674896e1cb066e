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

using scenario::workFolder;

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

// A data folder where nothing can be created: the game plays on, the store says once
// that it cannot be written, and the run ends with 1 although the script succeeded.
TEST(FailedSaves, AreSaidOnceAndEndTheRunWithOne) {
    const fs::path work = workFolder();
    std::ofstream(work / "play.txt") << "wait 3.4\nplace 1 3 3\nframes 2\nplace 0 0 0\nframes 2\n";
    // Nothing can be created in a process's own folder under /proc, not even by root.
    const auto run = scenario::runLauncher(
        {"--headless", "--no-host", "--script", "play.txt", "--data-dir", "/proc/self"}, work);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("settings store cannot be written"), std::string::npos) << run.err;
    if (!HasFailure()) fs::remove_all(work);
}

// A damaged copy of the assets: the launch stops with exit 1 and one line naming the file,
// before the data folder is touched.
struct DamagedAssets {
    const char* name;
    void (*damage)(const fs::path& assets);
    const char* says;
};

std::ostream& operator<<(std::ostream& os, const DamagedAssets& c) {
    return os << c.name;
}

void cutFile(const fs::path& file, size_t keep) {
    const std::string bytes = scenario::readFile(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, keep);
}

class AssetsAtLaunch : public testing::TestWithParam<DamagedAssets> {};

TEST_P(AssetsAtLaunch, AreCheckedAndADamagedOneIsNamed) {
    const fs::path work = workFolder();
    fs::copy(OX_SOURCE_DIR "/assets", work / "assets", fs::copy_options::recursive);
    GetParam().damage(work / "assets");
    std::ofstream(work / "one.txt") << "wait 3.4\ndump\n";
    const auto run = scenario::runLauncher({"--headless", "--no-host", "--assets", (work / "assets").string(),
                                            "--script", "one.txt", "--data-dir", (work / "data").string()},
                                           work);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(work / "data"));
    if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AssetsAtLaunch,
    testing::Values(
        DamagedAssets{"empty folder",
                      [](const fs::path& a) {
                          fs::remove_all(a);
                          fs::create_directories(a);
                      },
                      "BlockTable.txt: missing"},
        DamagedAssets{"shape table cut short", [](const fs::path& a) { cutFile(a / "BlockTable.txt", 300); },
                      "BlockTable.txt: "},
        DamagedAssets{"an empty shape",
                      [](const fs::path& a) {
                          std::string table = scenario::readFile(a / "BlockTable.txt");
                          // The first shape's 25 digits all become 0.
                          for (size_t i = 0, digits = 0; i < table.size() && digits < 25; ++i)
                              if (table[i] == '0' || table[i] == '1') table[i] = '0', ++digits;
                          std::ofstream(a / "BlockTable.txt", std::ios::trunc) << table;
                      },
                      "BlockTable.txt: shape 0 has no cell"},
        DamagedAssets{"a block picture cut short",
                      [](const fs::path& a) { cutFile(a / "Block" / "B3.png", 100); }, "Block/B3.png"},
        DamagedAssets{"a byte of an item picture changed",
                      [](const fs::path& a) {
                          std::string bytes = scenario::readFile(a / "item" / "it02on.png");
                          bytes[bytes.size() / 2] ^= 0x20;
                          std::ofstream(a / "item" / "it02on.png", std::ios::binary | std::ios::trunc)
                              << bytes;
                      },
                      "item/it02on.png"},
        DamagedAssets{"the background missing", [](const fs::path& a) { fs::remove(a / "BG.png"); },
                      "BG.png"}));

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
    testing::Values(
        BadCommandLine{{"--headless", "--bogus"}, "--bogus"},
        BadCommandLine{{"--script", "a.txt"}, "--script needs --headless"},
        BadCommandLine{{"--headless", "--screen", "1080"}, "--screen wants WxH"},
        BadCommandLine{{"--headless", "--screen", "0x1920"}, "--screen wants WxH"},
        BadCommandLine{{"--headless", "--setting", "Jewel"}, "--setting wants KEY=int"},
        BadCommandLine{{"--headless", "--setting", "Jewel=1.5"}, "--setting wants KEY=int"},
        BadCommandLine{{"--headless", "--setting", "A=1", "B=2"}, "B=2"},
        BadCommandLine{{"--headless", "--setting", "\xff\xfe=1"}, "KEY of UTF-8 text, not \"\\xff\\xfe\""},
        BadCommandLine{{"--headless", "--setting", "\xc0\xaf=true"}, "KEY of UTF-8 text"},
        BadCommandLine{{"--headless", "--time", "-5"}, "--time wants seconds"},
        BadCommandLine{{"--headless", "--time", "9223372036854775807"}, "--time wants seconds"},
        BadCommandLine{{"--headless", "--script", "."}, "--script: . is a folder"},
        BadCommandLine{{"--headless", "--assets", "no-such-folder"}, "--assets: no folder"},
        BadCommandLine{{"--headless", "--script", "missing.txt"}, "cannot read the script missing.txt"}));

// --games plays that many games with the chosen player and ends with one line of totals.
TEST(SelfPlay, PlaysTheGamesAskedForWithTheStrongPlayer) {
    const fs::path work = workFolder();
    const auto run = scenario::runLauncher({"--headless", "--no-host", "--games", "2", "--player", "strong",
                                            "--time", "1735689600", "--data-dir", (work / "data").string()},
                                           work);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::regex game(R"(game (\d+): score (\d+), moves (\d+), lines (\d+))");
    const std::regex total(R"(self-play: 2 games, (\d+) moves, (\d+) s simulated)");
    std::istringstream lines(run.out);
    int games = 0;
    long moves = 0;
    std::string last;
    for (std::string line; std::getline(lines, line); last = line) {
        std::smatch match;
        if (!std::regex_match(line, match, game)) continue;
        ++games;
        moves += std::stol(match[3]);
        // Far beyond what placing the first piece that fits reaches.
        EXPECT_GT(std::stoi(match[2]), 1000) << line;
    }
    EXPECT_EQ(games, 2) << run.out;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(last, match, total)) << run.out;
    EXPECT_EQ(std::stol(match[1]), moves);
    if (!HasFailure()) fs::remove_all(work);
}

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

// The Java VM is loaded only by a run that starts the host: with JAVA_HOME naming a
// folder without one, --version, --help and --no-host still run, and a run with the
// host ends with exit 1 and one line saying what was looked for.
struct WithoutJava {
    std::vector<std::string> args;
    int exitCode;
    const char* says;  // On stderr (exit 1) or stdout (exit 0)
};

std::ostream& operator<<(std::ostream& os, const WithoutJava& c) {
    for (const auto& arg : c.args) os << arg << ' ';
    return os;
}

class NoJava : public testing::TestWithParam<WithoutJava> {};

TEST_P(NoJava, IsNeededOnlyByTheHost) {
    const fs::path work = workFolder();
    std::ofstream(work / "one.txt") << "wait 3.4\ndump\n";
    ::setenv("JAVA_HOME", (work / "no-java").c_str(), 1);
    std::vector<std::string> args = GetParam().args;
    for (auto& arg : args)
        if (arg == "SCRIPT") arg = (work / "one.txt").string();
    args.insert(args.end(), {"--data-dir", (work / "data").string()});
    const auto run = scenario::runLauncher(args, work);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    if (GetParam().exitCode == 0) {
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find(GetParam().says), std::string::npos) << run.out;
    } else {
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find((work / "no-java" / "lib/server/libjvm.so").string()), std::string::npos)
            << run.err;
    }
    if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoJava,
    testing::Values(WithoutJava{{"--version"}, 0, "oxbow-blocks "}, WithoutJava{{"--help"}, 0, "Usage: "},
                    WithoutJava{{"--headless", "--no-host", "--script", "SCRIPT"}, 0, "\"gameState\""},
                    WithoutJava{{"--headless", "--script", "SCRIPT"}, 1, "no Java VM found"}));

// --help names the program as it was run, keeps within 80 columns and says what each
// option's value is.
TEST(Help, FitsEightyColumnsAndNamesThePlaceholders) {
    const fs::path work = workFolder();
    const auto run = scenario::runLauncher({"--help"}, work);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first, "Usage: " + fs::path(OX_BLOCKS_EXE).filename().string() + " [OPTION]...");
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    for (const char* option : {"--data-dir DIR", "--assets DIR", "--script FILE", "--screen WxH",
                               "--time SECONDS", "Keys in the window:", "Exit status:"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    if (!HasFailure()) fs::remove_all(work);
}
