// Runs every tests/scenarios/*.txt through build/blocks in its scripted mode, each in a
// fresh data folder, checks the exit code, stderr and the #expect lines against the
// dumps, then runs it again and requires the same output byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "LauncherRun.h"
#include "ScenarioScript.h"

namespace fs = std::filesystem;

namespace {

using scenario::readFile;
using scenario::RunResult;

// One scripted run in a fresh data folder below `work`.
RunResult runScript(const fs::path& script, const fs::path& work, const std::vector<std::string>& extra) {
    const fs::path data = work / "data";
    // Whatever the previous run saved must go, or the second run would start from other settings
    // than the first and could print other dumps.
    fs::remove_all(data);
    fs::create_directories(data);
    std::vector<std::string> args = {"--headless", "--script", script.string(), "--data-dir", data.string()};
    // The script's own #args follow the fixed arguments, and both runs of a test pass the same
    // ones.
    args.insert(args.end(), extra.begin(), extra.end());
    return scenario::runLauncher(args, work);
}

// Turns stdout into one JSON value per line and appends a message to problems for each line that
// is not an object. The caller reports them together with the failed checks.
std::vector<nlohmann::json> dumpsOf(const std::string& out, std::vector<std::string>& problems) {
    std::vector<nlohmann::json> dumps;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // With exceptions turned off, a bad line gives a discarded value instead of ending the
        // test here.
        auto dump = nlohmann::json::parse(line, nullptr, false);
        if (dump.is_discarded() || !dump.is_object())
            problems.push_back("stdout line " + std::to_string(dumps.size() + 1) +
                               " is not a JSON object: " + line);
        // A bad line is kept too, so later dumps stay at the positions the checks refer to and the
        // count still matches the lines printed. The message above uses size + 1 because the line
        // is not yet added.
        dumps.push_back(std::move(dump));
    }
    return dumps;
}

// The first line where two outputs differ, for the message of a failed repeat.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream left(a);
    std::istringstream right(b);
    std::string l;
    std::string r;
    for (int line = 1;; ++line) {
        const bool moreLeft = static_cast<bool>(std::getline(left, l));
        const bool moreRight = static_cast<bool>(std::getline(right, r));
        // getline drops the line end, so two different outputs with equal lines, such as "a" and
        // "a" plus a newline, get this far.
        if (!moreLeft && !moreRight) return "the outputs differ only in their line ends";
        // The flags must be tested as well as the text: if only one output has an extra empty
        // line, both strings can be empty and compare equal.
        if (!moreLeft || !moreRight || l != r)
            return "line " + std::to_string(line) + " differs:\n first:  " + l + "\n second: " + r;
    }
}

// Collects the scripts at run time, so a .txt file added to the folder becomes a test with no
// change here. CMakeLists.txt shares the extension and has to be left out by name.
std::vector<std::string> scriptNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(OX_SOURCE_DIR) / "tests" / "scenarios")) {
        const fs::path& path = entry.path();
        if (path.extension() == ".txt" && path.filename() != "CMakeLists.txt")
            names.push_back(path.stem().string());
    }
    // A directory is iterated in no specified order; sorting keeps the order of the tests stable.
    std::sort(names.begin(), names.end());
    return names;
}

// The parameter is a script's file name without .txt; both the script's path and the work folder
// are built from it.
class Scenario : public testing::TestWithParam<std::string> {};

TEST_P(Scenario, HoldsItsChecksAndRepeats) {
    const fs::path script = fs::path(OX_SOURCE_DIR) / "tests" / "scenarios" / (GetParam() + ".txt");
    const scenario::Scenario expected = scenario::readScenario(readFile(script));
    for (const auto& error : expected.errors) ADD_FAILURE() << script.filename().string() << " " << error;

    // Beside the launcher, so that builds run side by side never share a folder.
    const fs::path work = fs::path(OX_BLOCKS_EXE).parent_path() / "scenario-runs" / GetParam();
    // runScript renews only the data folder, so anything else left by an earlier failed run is
    // cleared here, once for both runs.
    fs::remove_all(work);
    fs::create_directories(work);
    const RunResult first = runScript(script, work, expected.args);

    // A wrong exit code ends the test at once, since dumps from such a run would only bury the
    // cause under more failures. The work folder then stays for inspection.
    ASSERT_EQ(first.exitCode, expected.expectedExit) << "stderr:\n" << first.err;
    for (const auto& needle : expected.stderrNeedles)
        EXPECT_NE(first.err.find(needle), std::string::npos) << "stderr lacks \"" << needle << "\":\n"
                                                             << first.err;

    // Unreadable lines, a wrong dump count and failed checks are gathered first, so one run
    // reports them all.
    std::vector<std::string> problems;
    const auto dumps = dumpsOf(first.out, problems);
    // The count is compared only when the script should exit with 0; one that is meant to end in
    // an error may stop before its later dumps.
    if (expected.expectedExit == 0 && static_cast<int>(dumps.size()) != expected.dumps)
        problems.push_back(std::to_string(expected.dumps) + " dumps in the script, " +
                           std::to_string(dumps.size()) + " printed");
    for (const auto& check : expected.checks) {
        if (auto failure = scenario::evaluate(check, dumps)) problems.push_back(*failure);
    }
    for (const auto& problem : problems) ADD_FAILURE() << problem;

    const RunResult second = runScript(script, work, expected.args);
    EXPECT_EQ(second.exitCode, first.exitCode);
    // Comparing inside EXPECT_TRUE keeps gtest from printing both outputs in full; the message
    // shows just the first line that differs.
    EXPECT_TRUE(second.out == first.out)
        << "a second run printed other dumps; " << firstDifference(first.out, second.out);
    if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Scenario, testing::ValuesIn(scriptNames()),
                         [](const testing::TestParamInfo<std::string>& script) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // so a script called a-b runs as a_b. Two scripts whose names become
                             // equal this way would clash, as names must be unique.
                             std::string name = script.param;
                             std::replace_if(
                                 name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); },
                                 '_');
                             return name;
                         });

}  // namespace
