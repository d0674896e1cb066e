// The runner's reading of #expect lines and their evaluation against dumps: a check
// that should fail must fail, or every scenario would pass unseen.
#include <gtest/gtest.h>

#include "ScenarioScript.h"

namespace {

// Feeds one-line checks through readScenario and evaluate, the two calls every scenario run relies
// on, with no launcher started. The table takes each check by itself against this one dump and
// states whether it must hold; the two tests after it cover what readScenario collects from a
// script and which dump a check is tied to. A case that names a key or value depends on the text
// here, so changing a field means going through the table again.
const char* kDump = R"({"frame": 204, "time": 3.4, "scene": "game", "gameState": 2,
  "board": ["..........", "0........a"],
  "tray": [{"available": true, "cells": [".....", "..3.."]}],
  "sounds": [["sound/drop.mp3", 0.6, false], ["sound/do.mp3", 0.5, false]],
  "labels": {"score": "120"}, "settings": {"HighScore": 120, "SOUND": false}, "urls": []})";

struct CheckCase {
    const char* check;
    bool holds;
};

std::ostream& operator<<(std::ostream& os, const CheckCase& c) {
    return os << "#expect " << c.check;
}

class CheckEvaluation : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckEvaluation, HoldsOrFailsAsExpected) {
    // The script needs its dump line ahead of the check: a check with no dump above it fails
    // whatever it says, which would make every case marked false pass for the wrong reason.
    const auto scenario = scenario::readScenario(std::string("dump\n#expect ") + GetParam().check + "\n");
    ASSERT_TRUE(scenario.errors.empty()) << scenario.errors.front();
    ASSERT_EQ(scenario.checks.size(), 1u);
    // evaluate returns no value when the check holds and a message when it does not, hence the
    // negation; "it held" is printed when a case marked false gets no message.
    const auto failure = scenario::evaluate(scenario.checks[0], {nlohmann::json::parse(kDump)});
    EXPECT_EQ(!failure.has_value(), GetParam().holds) << failure.value_or("it held");
}

// Cases come in pairs that hold and fail where possible, so an evaluator that always gives one
// answer is caught. Numbers compare by value, so 204 equals 204.0, while the text "120" is not
// below 200. A path that leads nowhere, such as items[0].stock, fails its comparison instead of
// being skipped. 18446744073709551616 is 2 to the 64th, one more than a 64-bit index can hold.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckEvaluation,
    testing::Values(CheckCase{"gameState == 2", true}, CheckCase{"gameState == 3", false},
                    CheckCase{"gameState != 3", true}, CheckCase{"time >= 3.35", true},
                    CheckCase{"time < 3.35", false}, CheckCase{"frame == 204.0", true},
                    CheckCase{"board[1] == \"0........a\"", true},
                    CheckCase{"tray[0].cells[1] == \"..3..\"", true},
                    CheckCase{"tray[0].cells[1] == \"..4..\"", false},
                    CheckCase{"settings.HighScore == 120", true},
                    CheckCase{"sounds contains [\"sound/drop.mp3\", 0.6, false]", true},
                    CheckCase{"sounds contains [\"sound/drop.mp3\", 0.5, false]", false},
                    CheckCase{"sounds !contains [\"sound/get.mp3\", 0.5, false]", true},
                    CheckCase{"scene contains \"gam\"", true}, CheckCase{"size(sounds) == 2", true},
                    CheckCase{"size(urls) > 0", false}, CheckCase{"size(board[0]) == 10", true},
                    CheckCase{"labels.score < 200", false},  // A text is no number
                    CheckCase{"pauseWindow absent", true}, CheckCase{"scene absent", false},
                    CheckCase{"settings.SOUND present", true}, CheckCase{"tray[3].cells present", false},
                    CheckCase{"items[0].stock == 3", false},
                    // An index beyond any size is an element that is not there.
                    CheckCase{"board[18446744073709551616] == \"x\"", false},
                    CheckCase{"board.99999999999999999999 absent", true}));

TEST(ScenarioReading, RejectsMalformedChecksAndCountsDumps) {
    const auto scenario = scenario::readScenario(
        "#args --no-host --setting Jewel=5\n#expect-exit 2\n#expect-stderr line 4\n"
        "wait 3.4\ndump  # first\n#expect a..b == 1\n#expect gameState ~= 2\n#expect score == nope\ndump\n");
    EXPECT_EQ(scenario.args, (std::vector<std::string>{"--no-host", "--setting", "Jewel=5"}));
    EXPECT_EQ(scenario.expectedExit, 2);
    EXPECT_EQ(scenario.stderrNeedles, std::vector<std::string>{"line 4"});
    EXPECT_EQ(scenario.dumps, 2);
    // One error each for the empty path step in a..b, the operator ~= and the unquoted word nope.
    // The count must be asserted first, as errors[0] is read next; a..b stands on the sixth line
    // of the script, counting the # lines.
    ASSERT_EQ(scenario.errors.size(), 3u);
    EXPECT_NE(scenario.errors[0].find("line 6"), std::string::npos) << scenario.errors[0];
}

TEST(ScenarioReading, ACheckLooksAtTheLastDumpAboveIt) {
    const auto scenario = scenario::readScenario("#expect frame == 0\ndump\ndump\n#expect frame == 2\n");
    ASSERT_EQ(scenario.checks.size(), 2u);
    // The two frames differ, so the second check, frame == 2, holds only if it reads the second
    // dump.
    const std::vector<nlohmann::json> dumps = {{{"frame", 1}}, {{"frame", 2}}};
    EXPECT_TRUE(scenario::evaluate(scenario.checks[0], dumps).has_value())
        << "a check before any dump must fail";
    EXPECT_FALSE(scenario::evaluate(scenario.checks[1], dumps).has_value());
    EXPECT_TRUE(scenario::evaluate(scenario.checks[1], {dumps[0]}).has_value()) << "a missing dump must fail";
}

}  // namespace
