// The launcher's own promises outside the scripted mode: the self-play (also what a
// window gives way to without a display) and the refusal of bad command lines.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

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
                      "BG.png"},
        DamagedAssets{"the last block colour missing",
                      [](const fs::path& a) { fs::remove(a / "Block" / "B9.png"); }, "Block/B9.png"},
        DamagedAssets{"shape table cut inside its last shape",
                      [](const fs::path& a) {
                          std::string table = scenario::readFile(a / "BlockTable.txt");
                          table.erase(table.find_last_of("01"));
                          std::ofstream(a / "BlockTable.txt", std::ios::trunc) << table;
                      },
                      "BlockTable.txt: 31 whole shapes"},
        DamagedAssets{"an empty rate table",
                      [](const fs::path& a) { cutFile(a / "DataSheet" / "blockRate.dat", 0); },
                      "DataSheet/blockRate.dat: no row of six dealing weights"},
        DamagedAssets{"a rate table cut inside its row",
                      [](const fs::path& a) {
                          const fs::path sheet = a / "DataSheet" / "blockRate.dat";
                          cutFile(sheet, fs::file_size(sheet) - 1);
                      },
                      "DataSheet/blockRate.dat: no row of six dealing weights"},
        DamagedAssets{"a rate table of zero weights but the one never dealt",
                      [](const fs::path& a) {
                          // Row 1 as the game finds it: its start at byte 4, then six 16-bit weights.
                          std::ofstream(a / "DataSheet" / "blockRate.dat", std::ios::binary | std::ios::trunc)
                              << std::string("\x01\x00\x00\x00\x08\x00\x00\x00", 8) << std::string(10, '\0')
                              << std::string("\x64\x00", 2);
                      },
                      "DataSheet/blockRate.dat: the dealing weights are all 0"},
        DamagedAssets{"a font of random bytes",
                      [](const fs::path& a) {
                          std::string noise(5000, '\0');
                          for (size_t i = 0; i < noise.size(); ++i) noise[i] = char(i * 7919 % 251);
                          std::ofstream(a / "ZawgyiOne2008.ttf", std::ios::binary | std::ios::trunc) << noise;
                      },
                      "ZawgyiOne2008.ttf: missing or not a font"},
        DamagedAssets{"an empty system font",
                      [](const fs::path& a) { cutFile(a / "fonts" / "system.ttf", 0); },
                      "fonts/system.ttf: missing or not a font"},
        DamagedAssets{"a text no font can draw",
                      [](const fs::path& a) {
                          // U+10FFFD, a private-use character of the last plane, in the first line.
                          const fs::path table = a / "DataSheet" / "data" / "ko.data";
                          const std::string text = scenario::readFile(table);
                          std::ofstream(table, std::ios::binary | std::ios::trunc)
                              << "\xf4\x8f\xbf\xbd" << text;
                      },
                      "ZawgyiOne2008.ttf: no glyph for U+10FFFD"}));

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
    if (std::find(args.begin(), args.end(), "--data-dir") == args.end())
        args.insert(args.end(), {"--data-dir", (work / "data").string()});
    const auto run = scenario::runLauncher(args, work);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err.substr(0, 300);
    EXPECT_LT(run.err.size(), 300u) << "a long value is cut short";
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
        BadCommandLine{{"--headless", "--script", "missing.txt"}, "cannot read the script missing.txt"},
        BadCommandLine{{"--headless", "--time", "253402300800"}, "--time wants seconds"},
        BadCommandLine{{"--headless", "--time", ""}, "--time wants a value, not an empty text"},
        BadCommandLine{{"--headless", "--script", ""}, "--script wants a value, not an empty text"},
        BadCommandLine{{"--headless", "--assets", ""}, "--assets wants a value, not an empty text"},
        BadCommandLine{{"--headless", "--data-dir", ""}, "--data-dir wants a value, not an empty text"},
        BadCommandLine{{"--headless", "--script", "/dev/zero"}, "the script /dev/zero is larger than 1 MB"},
        BadCommandLine{{"--headless", "--script", "/proc/self/mem"},
                       "cannot read the script /proc/self/mem: Input/output error"},
        BadCommandLine{{"--headless", "--assets", std::string(100'000, 'a')},
                       "--assets: no folder aaaaaaaaaa"}));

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
        script << "frames 1\n" << std::string(1'000'000, 'j') << "\n";
    }
    const auto run = scenario::runLauncher(
        {"--headless", "--script", (work / "huge.txt").string(), "--data-dir", (work / "data").string()},
        work);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("line 2: unknown command \"jjjj"), std::string::npos) << run.err.substr(0, 200);
    EXPECT_NE(run.err.find("(1000000 characters)"), std::string::npos) << run.err.substr(0, 200);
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

// A user the password database does not know, without HOME: the run asks for --data-dir
// rather than use a shared folder, and --version still works with a bad TMPDIR.
TEST(DataFolder, WithoutAnyHomeIsRefusedButVersionWorks) {
    if (::geteuid() != 0 || !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv";
    const fs::path work = workFolder();
    fs::permissions(work, fs::perms::all);  // The stranger writes nothing, but may look
    const std::vector<std::string> stranger = {"/usr/bin/setpriv", "--reuid=4242421", "--regid=4242421",
                                               "--clear-groups",   "/usr/bin/env",    "TMPDIR=/nonexistent",
                                               OX_BLOCKS_EXE};
    auto command = stranger;
    command.insert(command.end(), {"--headless", "--no-host", "--games", "1"});
    const auto refused = scenario::runProgram(command, work, {"HOME", "XDG_DATA_HOME"});
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_NE(refused.err.find("no home folder"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--data-dir"), std::string::npos) << refused.err;
    command = stranger;
    command.push_back("--version");
    const auto version = scenario::runProgram(command, work, {"HOME", "XDG_DATA_HOME"});
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out.rfind("oxbow-blocks ", 0), 0u) << version.out;
    if (!HasFailure()) fs::remove_all(work);
}

// A table row's name as a test name.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& row) {
    std::string name = row.param.name;
    std::replace_if(
        name.begin(), name.end(), [](unsigned char ch) { return !std::isalnum(ch); }, '_');
    return name;
}

// The exit codes as docs/launcher.md lists them, one run for each reason not tested
// elsewhere in this file.
struct ExitCase {
    const char* name;
    const char* script;
    std::vector<std::string> args;
    void (*prepare)(const fs::path& work);
    int code;
    const char* says;
    bool smallFiles = false;  // Files beyond 300 bytes cannot be written
    bool needsRoot = false;   // To give a folder to another user
};

std::ostream& operator<<(std::ostream& os, const ExitCase& c) {
    return os << c.name;
}

class ExitCodes : public testing::TestWithParam<ExitCase> {};

TEST_P(ExitCodes, AreTheDocumentedOnes) {
    const ExitCase& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "needs root";
    const fs::path work = workFolder();
    std::ofstream(work / "play.txt") << c.script;
    if (c.prepare) c.prepare(work);
    std::vector<std::string> args = {"--headless", "--script", "play.txt", "--data-dir", "data"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    scenario::RunResult run;
    if (c.smallFiles) {
        // A limit between the sizes of the two stores' files fails only the larger one's
        // writes (EFBIG, with SIGXFSZ ignored); the VM keeps no file of its own.
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 300;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ::setenv("JAVA_TOOL_OPTIONS", "-XX:-UsePerfData", 1);
        ::setrlimit(RLIMIT_FSIZE, &small);
        run = scenario::runLauncher(args, work);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::unsetenv("JAVA_TOOL_OPTIONS");
        std::signal(SIGXFSZ, previous);
    } else {
        run = scenario::runLauncher(args, work);
    }
    EXPECT_EQ(run.exitCode, c.code) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExitCodes,
    testing::Values(
        ExitCase{"a script run to its end", "wait 0.5\n", {"--no-host"}, nullptr, 0, ""},
        ExitCase{"a script line that cannot be run",
                 "place 0 0 0\n",
                 {"--no-host"},
                 nullptr,
                 2,
                 "line 1: place 0 0 0: the game scene is not running yet"},
        ExitCase{"a picture that cannot be written",
                 "wait 0.1\nscreenshot no/such/folder/shot.png\n",
                 {"--no-host"},
                 nullptr,
                 1,
                 "line 2: screenshot no/such/folder/shot.png: cannot write the picture"},
        ExitCase{"a data folder of another user",
                 "wait 0.1\n",
                 {"--no-host"},
                 [](const fs::path& work) {
                     fs::create_directories(work / "data");
                     if (::chown((work / "data").c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown";
                 },
                 1,
                 "the data folder data belongs to another user (uid 65534)",
                 false,
                 true},
        ExitCase{"a data folder others may write to",
                 "wait 0.1\n",
                 {"--no-host"},
                 [](const fs::path& work) {
                     fs::create_directories(work / "data");
                     fs::permissions(work / "data", fs::perms::owner_all | fs::perms::group_all);
                 },
                 1,
                 "the data folder data can be written by other users (mode 0770)"},
        ExitCase{"the Play Games store's last save failed",
                 // The title drop unlocks one achievement; a line of three at 998 points the
                 // 1000-point one and a record: a store larger than the settings.
                 "wait 3.4\nplace 1 3 3\nuntil-state 2\n"
                 "set-board .......... .......... .......... .......... .......... .......... .......... "
                 "111.111111 111.111111 111.111111\nset-tray 2 1 4 0 0 0\nset-score 998\nplace 0 3 0\n"
                 "until-state 2\n",
                 {"--signed-in", "--setting", "TUTORIAL=true"},
                 nullptr,
                 1,
                 "the Play Games store cannot be written",
                 true}),
    caseName<ExitCase>);

// The scripted mode's bounds at their exact edges, and its defaults.
struct EdgeCase {
    const char* name;
    std::vector<std::string> args;
    const char* script;
    int code;
    const char* says;  // On stderr; with code 0, the last dump's frame count
    long frame = -1;
};

std::ostream& operator<<(std::ostream& os, const EdgeCase& c) {
    return os << c.name;
}

class ScriptEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(ScriptEdges, HoldAtTheirLimits) {
    const EdgeCase& c = GetParam();
    const fs::path work = workFolder();
    std::ofstream(work / "edge.txt") << c.script;
    std::vector<std::string> args = {"--headless", "--no-host", "--script", "edge.txt", "--data-dir", "data"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = scenario::runLauncher(args, work);
    EXPECT_EQ(run.exitCode, c.code) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    if (c.frame >= 0) {
        EXPECT_NE(run.out.find("{\"frame\":" + std::to_string(c.frame) + ","), std::string::npos) << run.out;
    }
    if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptEdges,
    testing::Values(EdgeCase{"wait 0 runs no frame", {}, "wait 0\ndump\n", 0, "", 0},
                    EdgeCase{"wait 0.01 runs one frame", {}, "wait 0.01\ndump\n", 0, "", 1},
                    EdgeCase{"wait 3.4 runs 204 frames", {}, "wait 3.4\ndump\n", 0, "", 204},
                    EdgeCase{"until-state 17 is a state",
                             {},
                             "wait 3.4\nuntil-state 17 0.1\n",
                             2,
                             "until-state 17 0.1: gameState did not become 17 within 6 frames"},
                    EdgeCase{"until-state 18 is none",
                             {},
                             "until-state 18\n",
                             2,
                             "line 1: bad number \"18\" for N (a whole number from 0 to 17)"},
                    EdgeCase{"until-state waits 30 s unless told",
                             {},
                             "wait 3.4\nuntil-state 8\n",
                             2,
                             "gameState did not become 8 within 1800 frames"},
                    EdgeCase{"--time 0, the first second", {"--time", "0"}, "wait 0.1\ndump\n", 0, "", 6},
                    EdgeCase{"--time 253402300799, the last second",
                             {"--time", "253402300799"},
                             "wait 0.1\ndump\n",
                             0,
                             "",
                             6}),
    caseName<EdgeCase>);

// A script of exactly the largest size runs; one byte more is refused before anything runs.
TEST(ScriptFile, OfOneMegabyteRunsAndLargerIsRefused) {
    const fs::path work = workFolder();
    const std::string line = "# a comment line to fill the script\n";
    std::string script = "wait 0.1\n";
    while (script.size() + line.size() <= (1u << 20)) script += line;
    script += std::string((1u << 20) - script.size() - 1, '#') + "\n";
    ASSERT_EQ(script.size(), 1u << 20);
    std::ofstream(work / "largest.txt") << script;
    std::ofstream(work / "larger.txt") << script << "\n";
    const auto largest = scenario::runLauncher(
        {"--headless", "--no-host", "--script", "largest.txt", "--data-dir", "data"}, work);
    EXPECT_EQ(largest.exitCode, 0) << largest.err;
    const auto larger = scenario::runLauncher(
        {"--headless", "--no-host", "--script", "larger.txt", "--data-dir", "data2"}, work);
    EXPECT_EQ(larger.exitCode, 2) << larger.err;
    EXPECT_NE(larger.err.find("the script larger.txt is larger than 1 MB"), std::string::npos) << larger.err;
    EXPECT_FALSE(fs::exists(work / "data2"));
    if (!HasFailure()) fs::remove_all(work);
}

// A game in which nothing can happen (the title piece fits nowhere) stops the self-play
// after a minute of simulated play, with exit 1, even with no bound of time.
TEST(SelfPlay, StopsAStalledGame) {
    const fs::path work = workFolder();
    fs::copy(OX_SOURCE_DIR "/assets", work / "assets", fs::copy_options::recursive);
    // Shape 20, the title piece, becomes a full 5 x 5 square: too large for the title board's hole.
    std::string table = scenario::readFile(work / "assets" / "BlockTable.txt");
    size_t at = 0;
    for (int digits = 0; digits < 20 * 25; ++at) digits += table[at] == '0' || table[at] == '1';
    for (int digits = 0; digits < 25; ++at)
        if (table[at] == '0' || table[at] == '1') table[at] = '1', ++digits;
    std::ofstream(work / "assets" / "BlockTable.txt", std::ios::trunc) << table;
    // Bounded from outside: a run that never notices the stall ends here with 124.
    const auto run = scenario::runProgram(
        {"/usr/bin/timeout", "120", OX_BLOCKS_EXE, "--headless", "--no-host", "--games", "1", "--assets",
         (work / "assets").string(), "--data-dir", (work / "data").string()},
        work);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // The splash's 3.35 s, the title drop tried and refused, then the minute.
    const std::regex stopped(R"(game 1 made no progress for a minute of simulated play \(at (\d+) s\))");
    std::smatch when;
    ASSERT_TRUE(std::regex_search(run.err, when, stopped)) << run.err;
    EXPECT_GE(std::stol(when[1]), 63);
    EXPECT_LE(std::stol(when[1]), 66);
    if (!HasFailure()) fs::remove_all(work);
}

// A text table that is not UTF-8 is shown, and dumped, with U+FFFD in place of its bad
// bytes; the dump is still one line of JSON.
TEST(Dump, WritesATextTableThatIsNotUtf8WithReplacementCharacters) {
    const fs::path work = workFolder();
    fs::copy(OX_SOURCE_DIR "/assets", work / "assets", fs::copy_options::recursive);
    std::string lines;
    for (int i = 0; i < 21; ++i) lines += "\xff\xfe ok\n";
    std::ofstream(work / "assets" / "DataSheet" / "data" / "en.data", std::ios::binary | std::ios::trunc)
        << lines;
    std::ofstream(work / "one.txt") << "wait 3.4\ndump\n";
    const auto run = scenario::runLauncher({"--headless", "--no-host", "--assets", (work / "assets").string(),
                                            "--script", "one.txt", "--data-dir", (work / "data").string()},
                                           work);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto dump = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << run.out.substr(0, 200);
    EXPECT_EQ(dump["texts"][0], "en");
    EXPECT_EQ(dump["texts"][1], "\xef\xbf\xbd\xef\xbf\xbd ok");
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
