// Saved progress across launches: a first run of the launcher plays and stops, a second
// run on the same data folder loads what the first left in the settings store. Both
// scripts are written out and run like the scenario scripts; the checks are the second's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LauncherRun.h"
#include "ScenarioScript.h"

namespace fs = std::filesystem;

namespace {

struct Restart {
    const char* name;
    const char* first;   // Script of the first run; empty: the folder starts fresh
    const char* second;  // Script of the second run, with its #expect checks
};

std::ostream& operator<<(std::ostream& os, const Restart& r) {
    return os << r.name;
}

const Restart kRestarts[] = {
    {"SavedProgressComesBack",
     // A bomb spent, jewels set, two moves: the second move's commit saves them all.
     "#args --time 1767225600 --tz UTC --setting TUTORIAL=true\n"
     "wait 3.4\n"
     "place 1 3 3\n"
     "until-state 2\n"
     "tap 405 120\n"
     "until-state 2\n"
     "set-jewels 9\n"
     "set-board .......... .......... .......... .......... .......... .......... .......... .......... "
     ".......... 1111.11111\n"
     "set-tray 0 0 0 0 0 0\n"
     "place 0 4 0\n"
     "until-state 2\n"
     "place 1 0 0\n"
     "until-state 2\n"
     // Home from the pause window: the game ends, so the next run starts at the title.
     "back\n"
     "tap 304.72 578\n"
     "until-state 0\n",
     // The stocks are the saved ones, not the gift again; the record has the last move's
     // point too, kept by the end of its frame.
     "#args --time 1767225900 --tz UTC\n"
     "wait 3.4\n"
     "dump\n"
     "#expect highScore == 12\n"
     "#expect jewels == 9\n"
     "#expect items[0].stock == 3\n"
     "#expect items[1].stock == 2\n"
     "#expect items[2].stock == 3\n"
     "#expect tutorialDone == true\n"
     "place 1 3 3\n"
     "dump\n"
     "#expect labels.best == \"12\"\n"
     "#expect labels.jewel == \"9\"\n"
     "#expect labels.itemCounts == [\"3\", \"2\", \"3\"]\n"
     "#expect settings.Item2Cnt == 2\n"},
    {"JewelOfTheLastMoveIsKept",
     // The jewel is collected and the run ends before any further save point.
     "#args --time 1767225600 --tz UTC --setting TUTORIAL=true\n"
     "wait 3.4\n"
     "place 1 3 3\n"
     "until-state 2\n"
     "set-board .......... .......... .......... .......... .......... .......... .......... .......... "
     ".......... 1111d1111.\n"
     "set-tray 0 0 0 0 0 0\n"
     "place 0 9 0\n"
     "until-state 2\n"
     "dump\n"
     "#expect jewels == 1\n",
     // The lifetime count was stored at once, the balance by the end of its frame.
     "#args --time 1767225900 --tz UTC\n"
     "wait 3.4\n"
     "dump\n"
     "#expect jewels == 1\n"
     "#expect collectedJewels == 1\n"
     "#expect settings.Jewel == 1\n"},
    {"GameInProgressComesBackPaused",
     // Two moves of a game, and the run ends with the game on the board.
     "#args --time 1767225600 --tz UTC --setting TUTORIAL=true\n"
     "wait 3.4\n"
     "place 1 3 3\n"
     "until-state 2\n"
     "set-board .......... .......... .......... .......... .......... .......... .......... .......... "
     "..a....... 1111.11111\n"
     "set-tray 0 0 4 1 13 2\n"
     "place 0 4 0\n"
     "until-state 2\n"
     "dump\n"
     "#expect score == 11\n"
     "#expect board[8] == \"..a.......\"\n"
     "#expect tray[0].available == false\n"
     "#expect tray[1].cells == [\"3....\", \"3....\", \"3....\", \"3....\", \".....\"]\n",
     // The second run shows it behind the pause window; resumed, it plays on from there.
     "#args --time 1767225900 --tz UTC\n"
     "wait 3.4\n"
     "dump\n"
     "#expect gameState == 10\n"
     "#expect savedState == 6\n"
     "#expect visible.pauseWindow == true\n"
     "#expect score == 11\n"
     "#expect highScore == 11\n"
     "#expect board[8] == \"..a.......\"\n"
     "#expect board[9] == \"..........\"\n"
     "#expect tray[0].available == false\n"
     "#expect tray[1].cells == [\"3....\", \"3....\", \"3....\", \"3....\", \".....\"]\n"
     "#expect tray[2].available == true\n"
     "back\n"
     "until-state 2\n"
     "wait 1\n"
     "place 1 0 0\n"
     "until-state 2\n"
     "dump\n"
     "#expect score == 15\n"
     "#expect board[8] == \"3.a.......\"\n"
     "#expect board[9] == \"3.........\"\n"},
    {"GameEndedAtHomeIsGone",
     "#args --time 1767225600 --tz UTC --setting TUTORIAL=true\n"
     "wait 3.4\n"
     "place 1 3 3\n"
     "until-state 2\n"
     "place 0 0 0\n"
     "until-state 2\n"
     "back\n"
     "tap 304.72 578\n"
     "until-state 0\n",
     "#args --time 1767225900 --tz UTC\n"
     "wait 3.4\n"
     "dump\n"
     "#expect gameState == 0\n"
     "#expect visible.pauseWindow == false\n"},
    {"TutorialIsNotKept",
     // A new player's title drop starts the tutorial; the run ends in its first step.
     "#args --time 1767225600 --tz UTC\n"
     "wait 3.4\n"
     "place 1 3 3\n"
     "until-state 16\n",
     "#args --time 1767225900 --tz UTC\n"
     "wait 3.4\n"
     "dump\n"
     "#expect gameState == 0\n"
     "#expect visible.pauseWindow == false\n"},
    {"GiftNeverSavedIsGivenAgain",
     // The first run never leaves the title, so nothing saves the gift.
     "#args --time 1767225600 --tz UTC --setting TUTORIAL=true\n"
     "wait 3.4\n",
     "#args --time 1767225900 --tz UTC\n"
     "wait 3.4\n"
     "dump\n"
     "#expect settings.START == false\n"
     "#expect items[0].stock == 3\n"
     "#expect items[1].stock == 3\n"
     "#expect items[2].stock == 3\n"},
    {"RatingIsReadBack", "",
     // Rated in an earlier run: the game knows it, so it never asks again nor pays again.
     "#args --time 1767225600 --tz UTC --setting TUTORIAL=true --setting REVIEW=true\n"
     "wait 3.4\n"
     "dump\n"
     "#expect reviewed == true\n"
     "#expect settings.REVIEW == true\n"},
    {"NegativeStoredValuesLoadAsZero", "",
     "#args --time 1767225600 --tz UTC --setting TUTORIAL=true --setting START=true --setting Jewel=-5 "
     "--setting HighScore=-1 --setting Item1Cnt=-3 --setting Item2Cnt=4 --setting Item3Cnt=-1 "
     "--setting DELETEJEWEL=-2\n"
     "wait 3.4\n"
     "dump\n"
     "#expect jewels == 0\n"
     "#expect highScore == 0\n"
     "#expect collectedJewels == 0\n"
     "#expect items[0].stock == 0\n"
     "#expect items[1].stock == 4\n"
     "#expect items[2].stock == 0\n"
     // The game start saves the raised values and leaves the empty kinds unusable.
     "place 1 3 3\n"
     "dump\n"
     "#expect settings.Jewel == 0\n"
     "#expect settings.HighScore == 0\n"
     "#expect settings.Item1Cnt == 0\n"
     "#expect settings.Item3Cnt == 0\n"
     "#expect items[0].enabled == false\n"
     "#expect items[0].image == \"item/it01_t.png\"\n"
     "#expect items[1].enabled == true\n"
     "#expect labels.itemCounts == [\"0\", \"4\", \"0\"]\n"},
};

class Restarts : public testing::TestWithParam<Restart> {};

// Writes `text` to FILE in `work` and runs it with the data folder `data`.
scenario::RunResult runScriptText(const std::string& text, const char* file, const fs::path& work,
                                  const fs::path& data) {
    const fs::path script = work / file;
    std::ofstream(script) << text;
    std::vector<std::string> args = {"--headless", "--script", script.string(), "--data-dir", data.string()};
    const auto extra = scenario::readScenario(text).args;
    args.insert(args.end(), extra.begin(), extra.end());
    return scenario::runLauncher(args, work);
}

// The checks of `text` that do not hold on the dumps a run of it printed.
std::vector<std::string> failedChecks(const std::string& text, const scenario::RunResult& run) {
    const scenario::Scenario expected = scenario::readScenario(text);
    std::vector<std::string> failures = expected.errors;
    std::vector<nlohmann::json> dumps;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        dumps.push_back(nlohmann::json::parse(line, nullptr, false));
    if (static_cast<int>(dumps.size()) != expected.dumps)
        failures.push_back(std::to_string(dumps.size()) + " dumps printed for " +
                           std::to_string(expected.dumps));
    for (const auto& check : expected.checks) {
        if (auto failure = scenario::evaluate(check, dumps)) failures.push_back(*failure);
    }
    return failures;
}

TEST_P(Restarts, SecondRunLoadsWhatTheFirstStored) {
    const Restart& restart = GetParam();
    const fs::path work =
        fs::path(OX_BLOCKS_EXE).parent_path() / "scenario-runs" / ("restart_" + std::string(restart.name));
    fs::remove_all(work);
    const fs::path data = work / "data";
    fs::create_directories(data);

    if (*restart.first != '\0') {
        const auto first = runScriptText(restart.first, "first.txt", work, data);
        ASSERT_EQ(first.exitCode, 0) << first.err;
        for (const auto& failure : failedChecks(restart.first, first))
            ADD_FAILURE() << "first run: " << failure;
    }
    const auto second = runScriptText(restart.second, "second.txt", work, data);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    for (const auto& failure : failedChecks(restart.second, second))
        ADD_FAILURE() << "second run: " << failure;
    if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Table, Restarts, testing::ValuesIn(kRestarts),
                         [](const testing::TestParamInfo<Restart>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
