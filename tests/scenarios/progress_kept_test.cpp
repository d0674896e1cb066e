// What the screen shows is what the store keeps: after a record-setting drop and jewels
// gained between save points, the run leaves the screen and is killed there, or simply
// ends; either way settings.json then holds the record, the jewels and the stocks the last
// dump showed. And a kept game that cannot be resumed never stops a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "LauncherRun.h"

namespace fs = std::filesystem;

namespace {

// A bomb used (a stock down), then a drop that sets a record of 11, jewels set: no save
// point follows any of it.
const std::string kPlay =
    "wait 3.4\n"
    "place 1 3 3\n"
    "until-state 2\n"
    "tap 405 120\n"
    "until-state 2\n"
    "set-board .......... .......... .......... .......... .......... .......... .......... .......... "
    ".......... 1111.11111\n"
    "set-tray 0 0 0 0 0 0\n"
    "place 0 4 0\n"
    "set-jewels 7\n";

struct Ending {
    const char* name;
    const char* script;  // After kPlay; prints one dump, then the run ends or is killed
    bool killed;
};

std::ostream& operator<<(std::ostream& os, const Ending& e) {
    return os << e.name;
}

const Ending kEndings[] = {
    // The frame loop stops in the background; frames meanwhile do nothing, so the kill
    // finds exactly what leaving the screen wrote.
    {"BackgroundThenKilled", "background\ndump\nwait 17895697\n", true},
    {"NormalExit", "dump\n", false},
};

class ProgressKept : public testing::TestWithParam<Ending> {};

TEST_P(ProgressKept, SettingsFileHoldsWhatTheDumpShowed) {
    const Ending& ending = GetParam();
    const fs::path work =
        fs::path(OX_BLOCKS_EXE).parent_path() / "scenario-runs" / ("kept_" + std::string(ending.name));
    fs::remove_all(work);
    const fs::path data = work / "data";
    fs::create_directories(data);
    std::ofstream(work / "script.txt") << kPlay << ending.script;
    const std::vector<std::string> args = {
        "--headless", "--no-host",    "--script", (work / "script.txt").string(),
        "--data-dir", data.string(),  "--time",   "1767225600",
        "--setting",  "TUTORIAL=true"};
    const scenario::RunResult run =
        ending.killed ? scenario::runLauncherKilledAfter(args, work, 1) : scenario::runLauncher(args, work);
    ASSERT_EQ(run.exitCode, ending.killed ? 128 + 9 : 0) << run.err;
    const auto dump = nlohmann::json::parse(run.out.substr(0, run.out.find('\n')), nullptr, false);
    ASSERT_TRUE(dump.is_object()) << run.out;
    ASSERT_EQ(dump["highScore"], 11);  // The record of the drop, shown but never saved by a save point

    const auto saved = nlohmann::json::parse(scenario::readFile(data / "settings.json"), nullptr, false);
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["HighScore"], dump["highScore"]);
    EXPECT_EQ(saved["Jewel"], dump["jewels"]);
    const char* stockKeys[] = {"Item1Cnt", "Item2Cnt", "Item3Cnt"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(saved[stockKeys[i]], dump["items"][i]["stock"]) << stockKeys[i];
    if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgressKept, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<Ending>& row) {
                             return std::string(row.param.name);
                         });

// A kept game that cannot be used: the run starts at the title as ever, saying so in one
// line; a damaged file is set aside, another version's is left where it is.
struct KeptFile {
    const char* name;
    const char* text;
    bool setAside;
    const char* says;
};

std::ostream& operator<<(std::ostream& os, const KeptFile& k) {
    return os << k.name;
}

const KeptFile kKeptFiles[] = {
    {"CutShort", "{\"version\": 1, \"board\": [\"....", true, "game.json: it is not a JSON object; kept as"},
    {"OutOfRange", "{\"version\": 1, \"score\": -4}", true, "going on with the title screen"},
    {"AnotherVersion", "{\"version\": 7, \"grid\": []}", false,
     "game.json is from another version of the game (version 7)"},
};

class KeptGameFile : public testing::TestWithParam<KeptFile> {};

TEST_P(KeptGameFile, RunStartsAtTheTitleSayingSoOnce) {
    const KeptFile& kept = GetParam();
    const fs::path work =
        fs::path(OX_BLOCKS_EXE).parent_path() / "scenario-runs" / ("keptfile_" + std::string(kept.name));
    fs::remove_all(work);
    const fs::path data = work / "data";
    fs::create_directories(data);
    std::ofstream(data / "game.json") << kept.text;
    std::ofstream(work / "script.txt") << "wait 3.4\ndump\n";
    const scenario::RunResult run = scenario::runLauncher(
        {"--headless", "--no-host", "--script", (work / "script.txt").string(), "--data-dir", data.string(),
         "--time", "1767225600", "--setting", "TUTORIAL=true"},
        work);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto dump = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_EQ(dump["gameState"], 0);
    EXPECT_EQ(dump["visible"]["pauseWindow"], false);
    EXPECT_NE(run.err.find(kept.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(fs::exists(data / "game.json.bad"), kept.setAside);
    EXPECT_EQ(fs::exists(data / "game.json"), !kept.setAside);
    if (!kept.setAside) {
        EXPECT_EQ(scenario::readFile(data / "game.json"), kept.text);
    }
    if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Files, KeptGameFile, testing::ValuesIn(kKeptFiles),
                         [](const testing::TestParamInfo<KeptFile>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
