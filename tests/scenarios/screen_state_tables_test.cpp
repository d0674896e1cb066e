// The screens' routing tables, one scripted run per row: a row reaches a state through the
// launcher's scripted mode, dumps, sends its touches or keys, dumps again and checks that
// second dump (so `host`, `urls` and `playGames` hold only what the row's action caused).
// Tables: touch ended by state with the window areas' edges, the Back key by state, and
// the buttons of the title and of the pause, options, store, game-over and review windows.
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

// How a row gets to the state its action starts from.
enum class Reach {
    Title,
    Option,
    StoreFromTitle,
    Play,
    Drag,
    Item,
    ItemSettle,
    Settle,
    Pause,
    GameOver,
    StoreFromGameOver,
    Deal,
    Check,
    NoMove,
    ToTitle,
    Review,
    Tutorial,
    TutorialStep,
};

// Touch points in design coordinates on the default 1080 x 1920 screen (809.4375 x 1439):
// board column a is centred at X(a) = 94.71875 + 70 a, row b at Y(b) = 439.99976 + 69 b.
namespace at {
constexpr const char* kRankingButton = "160.07 120";  // The title's bottom row
constexpr const char* kAchievementsButton = "281.41 120";
constexpr const char* kStoreButton = "402.74 120";
constexpr const char* kOptionButton = "524.07 120";
constexpr const char* kTutorialButton = "645.41 120";
constexpr const char* kPauseButton = "724.72 1230";  // The play screen's score bar
constexpr const char* kLeftTop = "304.72 785";       // (X(3), Y(5)): sound, or the game over's ranking
constexpr const char* kRightTop = "514.72 785";      // (X(6), Y(5)): video, or the game over's store
constexpr const char* kLeftBottom = "304.72 578";    // (X(3), Y(2)): home, back
constexpr const char* kRightBottom = "514.72 578";   // (X(6), Y(2)): resume, rating, retry
constexpr const char* kLinkButton = "409.72 424.5";  // (Xm, Y(0) - 15.5)
constexpr const char* kStoreCloseRow = "409.72 688.5";
constexpr const char* kReviewClose = "304.72 647";  // (X(3), Y(3))
constexpr const char* kReviewRate = "514.72 647";   // (X(6), Y(3))
constexpr const char* kItem0 = "230.1 120";
constexpr const char* kSlot1 = "409.72 265";
}  // namespace at

std::string tap(const char* point) {
    return std::string("tap ") + point + "\n";
}

// A board with two free squares in every row and column, none of them side by side, a
// one-cell piece and two bars of five: the piece dropped on (0, 0) fills no line and
// leaves no move.
const char* const kNoMoveLeft =
    "set-board 1111.1111. 111.1111.1 11.1111.11 1.1111.111 .1111.1111 1111.1111. 111.1111.1 11.1111.11 "
    "1.1111.111 .1111.1111\n"
    "set-tray 0 0 9 0 9 1\n"
    "place 0 0 0\n";
const char* const kNoStock = "set-stock 0 0\nset-stock 1 0\nset-stock 2 0\n";

std::string prelude(Reach reach) {
    switch (reach) {
        case Reach::Title:
            return "wait 3.4\n";
        case Reach::Option:
            return prelude(Reach::Title) + tap(at::kOptionButton);
        case Reach::StoreFromTitle:
            return prelude(Reach::Title) + tap(at::kStoreButton);
        case Reach::Play:
            // The title piece into the empty centre: its lines clear and the game starts.
            return prelude(Reach::Title) + "place 1 3 3\nuntil-state 2\n";
        case Reach::Drag:
            return prelude(Reach::Play) + "down " + at::kSlot1 + "\n";
        case Reach::Item:
            return prelude(Reach::Play) + "down " + at::kItem0 + "\n";
        case Reach::ItemSettle:
            return prelude(Reach::Play) + tap(at::kItem0);
        case Reach::Settle:
            return prelude(Reach::Play) + "place 0 0 0\n";
        case Reach::Pause:
            return prelude(Reach::Play) + "back\n";
        case Reach::GameOver:
            return prelude(Reach::Play) + kNoStock + kNoMoveLeft;
        case Reach::StoreFromGameOver:
            return prelude(Reach::GameOver) + tap(at::kRightTop);
        case Reach::Deal:
            return prelude(Reach::GameOver) + tap(at::kRightBottom);
        case Reach::Check:
            return prelude(Reach::Deal) + "until-state 6\n";
        case Reach::NoMove:
            return prelude(Reach::Play) + kNoMoveLeft;
        case Reach::ToTitle:
            return prelude(Reach::GameOver) + tap(at::kLeftBottom);
        case Reach::Review: {
            // The sixth game over of the run brings the review request.
            std::string script = prelude(Reach::GameOver);
            for (int i = 0; i < 5; ++i) script += tap(at::kRightBottom) + "until-state 2\n" + kNoMoveLeft;
            return script;
        }
        case Reach::Tutorial:
            return prelude(Reach::Title) + tap(at::kTutorialButton) + "until-state 16\n";
        case Reach::TutorialStep:
            return prelude(Reach::Tutorial) + "place 0 6 2\n";
    }
    return {};
}

// The tutorial is only offered to a player who has not seen it; every other row skips it.
bool inTutorial(Reach reach) {
    return reach == Reach::Tutorial || reach == Reach::TutorialStep;
}

struct Row {
    const char* name;
    Reach from;
    std::string action;                // Script lines sent after the first dump
    std::vector<std::string> expects;  // #expect checks on the dump after the action
    const char* extraArgs = "";        // More launcher arguments, e.g. "--signed-in"
};

std::ostream& operator<<(std::ostream& os, const Row& row) {
    return os << row.name;
}

std::string scriptOf(const Row& row) {
    std::string script = "#args --time 1767225600";
    if (!inTutorial(row.from)) script += " --setting TUTORIAL=true";
    if (*row.extraArgs) script += std::string(" ") + row.extraArgs;
    script.append("\n").append(prelude(row.from)).append("dump\n").append(row.action).append("dump\n");
    for (const std::string& check : row.expects) script += "#expect " + check + "\n";
    return script;
}

class ScreenScenario : public testing::TestWithParam<Row> {};

TEST_P(ScreenScenario, RowHolds) {
    const Row& row = GetParam();
    const std::string text = scriptOf(row);
    const scenario::Scenario expected = scenario::readScenario(text);
    for (const auto& error : expected.errors) ADD_FAILURE() << error;

    const fs::path work =
        fs::path(OX_BLOCKS_EXE).parent_path() / "scenario-runs" / ("screen_" + std::string(row.name));
    fs::remove_all(work);
    fs::create_directories(work / "data");
    const fs::path script = work / "script.txt";
    std::ofstream(script) << text;

    std::vector<std::string> args = {"--headless", "--script", script.string(), "--data-dir",
                                     (work / "data").string()};
    args.insert(args.end(), expected.args.begin(), expected.args.end());
    const scenario::RunResult run = scenario::runLauncher(args, work);
    ASSERT_EQ(run.exitCode, 0) << run.err << "\nscript:\n" << text;

    std::vector<nlohmann::json> dumps;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) dumps.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(dumps.size(), 2u);
    for (const auto& check : expected.checks) {
        if (auto failure = scenario::evaluate(check, dumps)) ADD_FAILURE() << *failure;
    }
    if (!HasFailure()) fs::remove_all(work);
}

std::string rowName(const testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

// Window areas: pause and options X(1) <= x <= X(8), Y(0) - 93 <= y <= Y(8); the store
// X(1) <= x <= X(8), Y(0) <= y <= Y(9) + 93. The edges are given as the exact floats.
const std::vector<std::string> kPauseStays = {"gameState == 10", "visible.pauseWindow == true"};
const std::vector<std::string> kPauseResumes = {"gameState == 2", "visible.pauseWindow == false"};
const std::vector<std::string> kOptionStays = {"gameState == 11", "visible.optionWindow == true"};
const std::vector<std::string> kOptionCloses = {"gameState == 0", "visible.optionWindow == false"};
const std::vector<std::string> kStoreStays = {"gameState == 1", "visible.storeWindow == true"};
const std::vector<std::string> kStoreCloses = {"gameState == 0", "visible.storeWindow == false"};

const std::vector<Row> kTouchEnded = {
    {"pause_left_edge_inside", Reach::Pause, "tap 164.71875 700\n", kPauseStays},
    {"pause_right_edge_inside", Reach::Pause, "tap 654.71875 700\n", kPauseStays},
    {"pause_bottom_edge_inside", Reach::Pause, "tap 409.72 346.999755859375\n", kPauseStays},
    {"pause_top_edge_inside", Reach::Pause, "tap 409.72 991.999755859375\n", kPauseStays},
    {"pause_left_of_area_resumes", Reach::Pause, "tap 164.5 700\n", kPauseResumes},
    {"pause_right_of_area_resumes", Reach::Pause, "tap 655 700\n", kPauseResumes},
    {"pause_below_area_resumes", Reach::Pause, "tap 409.72 346.9\n", kPauseResumes},
    {"pause_above_area_resumes", Reach::Pause, "tap 409.72 992.1\n", kPauseResumes},
    // Only where the touch ends counts.
    {"pause_began_outside_ended_inside",
     Reach::Pause,
     "down 409.72 200\nup 409.72 700\n",
     {"gameState == 10"}},
    {"pause_outside_returns_to_settle",
     Reach::Settle,
     "back\ntap 409.72 200\n",
     {"gameState == 9", "savedState == 9"}},
    {"option_bottom_edge_inside", Reach::Option, "tap 409.72 346.999755859375\n", kOptionStays},
    {"option_left_edge_inside", Reach::Option, "tap 164.71875 700\n", kOptionStays},
    {"option_below_area_closes", Reach::Option, "tap 409.72 346.9\n", kOptionCloses},
    {"option_right_of_area_closes", Reach::Option, "tap 655 700\n", kOptionCloses},
    {"store_bottom_edge_inside", Reach::StoreFromTitle, "tap 409.72 439.999755859375\n", kStoreStays},
    {"store_top_edge_inside", Reach::StoreFromTitle, "tap 409.72 1153.999755859375\n", kStoreStays},
    {"store_right_edge_inside", Reach::StoreFromTitle, "tap 654.71875 700\n", kStoreStays},
    {"store_below_area_closes", Reach::StoreFromTitle, "tap 409.72 439.9\n", kStoreCloses},
    {"store_above_area_closes", Reach::StoreFromTitle, "tap 409.72 1154.1\n", kStoreCloses},
    {"store_left_of_area_closes", Reach::StoreFromTitle, "tap 164.5 700\n", kStoreCloses},
    {"store_from_game_over_outside_closes",
     Reach::StoreFromGameOver,
     "tap 409.72 200\n",
     {"gameState == 8", "visible.storeWindow == false", "visible.gameOverWindow == true"}},
    {"game_over_board_touch_does_nothing",
     Reach::GameOver,
     "tap 94.72 440\ntap 409.72 200\n",
     {"gameState == 8", "visible.gameOverWindow == true", "board[9] == \"01111.1111\""}},
    {"no_move_tap_outside_items_changes_nothing",
     Reach::NoMove,
     "tap 409.72 700\n",
     {"gameState == 15", "selectedPiece == 3", "items[0].stock == 3"}},
    // A cancelled touch buys nothing and leaves no touch held: the next tap closes.
    {"store_cancelled_press_buys_nothing",
     Reach::StoreFromTitle,
     std::string("down 409.72 882.5\ncancel\n") + tap(at::kStoreCloseRow),
     {"gameState == 0", "touchLock == 0", "jewels == 49", "items[1].stock == 3"},
     "--setting Jewel=49"},
    {"review_cancelled_press_closes_nothing",
     Reach::Review,
     std::string("down ") + at::kReviewClose + "\ncancel\n" + tap(at::kReviewRate),
     {"gameState == 14", "touchLock == 0", "visible.reviewWindow == true", "size(host) == 2"}},
};

const std::vector<Row> kBackKey = {
    {"title_asks_the_host_to_leave",
     Reach::Title,
     "back\n",
     {"gameState == 0", "host == [[\"com/tolvane/oxbow/BlocksActivity\", \"gameOver\", \"()V\", []]]"}},
    {"store_from_title_closes", Reach::StoreFromTitle, "back\n", kStoreCloses},
    {"store_from_game_over_closes",
     Reach::StoreFromGameOver,
     "back\n",
     {"gameState == 8", "visible.storeWindow == false", "visible.gameOverWindow == true"}},
    {"play_pauses",
     Reach::Play,
     "back\n",
     {"gameState == 10", "savedState == 2", "visible.pauseWindow == true"}},
    // A held piece goes back to its slot and an armed item is disarmed: the pause keeps play.
    {"drag_pauses_with_the_piece_put_back",
     Reach::Drag,
     "back\n",
     {"gameState == 10", "savedState == 2", "selectedPiece == 0", "touchLock == 0"}},
    {"deal_pauses", Reach::Deal, "back\n", {"gameState == 10", "savedState == 4"}},
    {"check_pauses", Reach::Check, "back\n", {"gameState == 10", "savedState == 6"}},
    {"item_pauses_with_the_item_disarmed",
     Reach::Item,
     "back\n",
     {"gameState == 10", "savedState == 2", "selectedPiece == 3", "items[0].image == \"item/it01on.png\""}},
    {"settle_pauses", Reach::Settle, "back\n", {"gameState == 10", "savedState == 9"}},
    {"item_settle_pauses", Reach::ItemSettle, "back\n", {"gameState == 10", "savedState == 13"}},
    {"tutorial_pauses",
     Reach::Tutorial,
     "back\n",
     {"gameState == 10", "savedState == 16", "visible.pauseWindow == true"}},
    {"pause_resumes", Reach::Pause, "back\n", kPauseResumes},
    // The paused settle goes on waiting and then finds the move.
    {"pause_resumes_settle_which_finishes", Reach::Settle, "back\nback\nwait 1\n", {"gameState == 2"}},
    {"option_closes_with_the_store",
     Reach::Option,
     "back\n",
     {"gameState == 0", "visible.optionWindow == false", "visible.storeWindow == false"}},
    {"review_closes_to_game_over",
     Reach::Review,
     "back\n",
     {"gameState == 8", "visible.reviewWindow == false", "visible.gameOverWindow == true"}},
    {"game_over_ignores",
     Reach::GameOver,
     "back\n",
     {"gameState == 8", "visible.pauseWindow == false", "host == []"}},
    {"to_title_ignores", Reach::ToTitle, "back\n", {"gameState == 12", "visible.pauseWindow == false"}},
    {"no_move_ignores", Reach::NoMove, "back\n", {"gameState == 15", "visible.pauseWindow == false"}},
    {"tutorial_step_ignores",
     Reach::TutorialStep,
     "back\n",
     {"gameState == 17", "visible.pauseWindow == false"}},
};

const char* const kMoreGames = "urls == [\"https://www.tolvane.com/games\"]";

const std::vector<Row> kButtons = {
    {"title_options_opens",
     Reach::Title,
     tap(at::kOptionButton),
     {"gameState == 11", "visible.optionWindow == true", "visible.optionSoundOnMenu == true"}},
    {"title_store_opens",
     Reach::Title,
     tap(at::kStoreButton),
     {"gameState == 1", "savedState == 0", "visible.storeWindow == true"}},
    {"title_ranking_signs_in",
     Reach::Title,
     tap(at::kRankingButton),
     {"gameState == 0", "playGames.signInStarted == 1", "playGames.shown == []"}},
    {"title_ranking_shows_leaderboards",
     Reach::Title,
     tap(at::kRankingButton),
     {"gameState == 0", "playGames.shown == [\"leaderboards\"]"},
     "--signed-in"},
    {"title_achievements_signs_in",
     Reach::Title,
     tap(at::kAchievementsButton),
     {"gameState == 0", "playGames.signInStarted == 1", "playGames.shown == []"}},
    {"title_achievements_shows_them",
     Reach::Title,
     tap(at::kAchievementsButton),
     {"playGames.shown == [\"achievements\"]"},
     "--signed-in"},
    {"title_tutorial_empties_the_board",
     Reach::Title,
     tap(at::kTutorialButton) + "frames 1\n",
     {"gameState == 17", "tutorialStep == -1", "tutorialDone == false", "allSlotsOpen == false"}},
    {"option_back_closes", Reach::Option, tap(at::kLeftBottom), kOptionCloses},
    {"option_rating_opens_the_store_page",
     Reach::Option,
     tap(at::kRightBottom),
     {"gameState == 11", "urls == [\"https://play.google.com/store/apps/details?id=com.tolvane.oxbow\"]"}},
    {"option_link_opens_more_games", Reach::Option, tap(at::kLinkButton), {"gameState == 11", kMoreGames}},
    {"play_pause_button_pauses",
     Reach::Play,
     tap(at::kPauseButton),
     {"gameState == 10", "savedState == 2", "visible.pauseWindow == true"}},
    {"pause_button_again_changes_nothing", Reach::Pause, tap(at::kPauseButton) + tap(at::kRightBottom),
     kPauseResumes},
    {"pause_resume_returns", Reach::Pause, tap(at::kRightBottom), kPauseResumes},
    {"pause_link_opens_more_games", Reach::Pause, tap(at::kLinkButton), {"gameState == 10", kMoreGames}},
    {"pause_home_returns_to_title",
     Reach::Pause,
     tap(at::kLeftBottom),
     {"gameState == 12", "visible.pauseWindow == false", "retryCount == 1"}},
    {"game_over_retry_deals",
     Reach::GameOver,
     tap(at::kRightBottom),
     {"gameState == 4", "visible.gameOverWindow == false", "score == 0", "touchLock == 0"}},
    {"game_over_home_returns_to_title",
     Reach::GameOver,
     tap(at::kLeftBottom),
     {"gameState == 12", "visible.gameOverWindow == false", "retryCount == 0"}},
    {"game_over_store_opens",
     Reach::GameOver,
     tap(at::kRightTop),
     {"gameState == 1", "savedState == 8", "visible.gameOverWindow == false", "visible.storeWindow == true"}},
    {"game_over_ranking_shows_leaderboards",
     Reach::GameOver,
     tap(at::kLeftTop),
     {"gameState == 8", "playGames.shown == [\"leaderboards\"]"},
     "--signed-in"},
    {"store_close_row_to_title", Reach::StoreFromTitle, tap(at::kStoreCloseRow), kStoreCloses},
    {"store_close_row_to_game_over",
     Reach::StoreFromGameOver,
     tap(at::kStoreCloseRow),
     {"gameState == 8", "visible.storeWindow == false", "visible.gameOverWindow == true"}},
    {"review_close_resets_the_count",
     Reach::Review,
     tap(at::kReviewClose),
     {"gameState == 8", "reviewCounter == 0", "visible.reviewWindow == false",
      "visible.gameOverWindow == true"}},
    {"review_rating_opens_the_store_page",
     Reach::Review,
     tap(at::kReviewRate),
     {"gameState == 14", "visible.reviewWindow == true",
      "host == [[\"com/tolvane/oxbow/BlocksActivity\", \"changeReview\", \"()V\", []], "
      "[\"com/tolvane/oxbow/BlocksActivity\", \"openURL\", \"(Ljava/lang/String;)V\", "
      "[\"https://play.google.com/store/apps/details?id=com.tolvane.oxbow\"]]]"}},
    // A press that slides off the button does nothing.
    {"review_close_pressed_released_elsewhere",
     Reach::Review,
     std::string("down ") + at::kReviewClose + "\nup 409.72 200\n",
     {"gameState == 14", "visible.reviewWindow == true"}},
    // The bottom row is still below the screen while the board empties for the title.
    {"to_title_ignores_the_options_button",
     Reach::ToTitle,
     "down 524.07 -31\nup 524.07 -31\n",
     {"gameState == 12", "visible.optionWindow == false"}},
};

INSTANTIATE_TEST_SUITE_P(TouchEnded, ScreenScenario, testing::ValuesIn(kTouchEnded), rowName);
INSTANTIATE_TEST_SUITE_P(BackKey, ScreenScenario, testing::ValuesIn(kBackKey), rowName);
INSTANTIATE_TEST_SUITE_P(Buttons, ScreenScenario, testing::ValuesIn(kButtons), rowName);

}  // namespace
