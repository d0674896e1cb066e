// Platform services seen from outside the scripted mode's dumps: the files the game and
// the Play Games stand-in leave in the writable folder, kept across runs, and the text
// table each language the host reports gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "LauncherRun.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kStartGame = "wait 3.4\nplace 1 3 3\nuntil-state 2\n";

// A fresh folder of the running test's own beside the launcher.
fs::path workFolder() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    const fs::path work = fs::path(OX_BLOCKS_EXE).parent_path() / "host-runs" / name;
    fs::remove_all(work);
    fs::create_directories(work);
    return work;
}

struct ScriptRun {
    scenario::RunResult result;
    std::vector<json> dumps;
};

// Runs `script` in the scripted mode with `work`/data as the writable folder (kept
// between runs of one test, so a second run sees what the first left).
ScriptRun runScript(const fs::path& work, const std::string& script, const std::vector<std::string>& extra) {
    const fs::path file = work / "script.txt";
    std::ofstream(file, std::ios::binary) << script;
    std::vector<std::string> args = {"--headless", "--script", file.string(), "--data-dir",
                                     (work / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    ScriptRun run{scenario::runLauncher(args, work), {}};
    std::istringstream lines(run.result.out);
    for (std::string line; std::getline(lines, line);) run.dumps.push_back(json::parse(line, nullptr, false));
    return run;
}

json readJson(const fs::path& path) {
    return json::parse(scenario::readFile(path), nullptr, false);
}

// Width and height from a PNG's header, or {0, 0} when the bytes are no PNG.
std::pair<uint32_t, uint32_t> pngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    const auto bigEndian = [&](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {bigEndian(16), bigEndian(20)};
}

// [SECTION] The community screenshot

// The request saves the frame as "captured_image.png" in the writable folder and gives
// the editor that file's full path; a later request replaces the same file.
TEST(CafeScreenshot, IsSavedInTheWritableFolderAndHandedOverByItsFullPath) {
    const fs::path work = workFolder();
    const fs::path picture = work / "data" / "captured_image.png";
    const json expectedCafe =
        json::array({json::array({"startImageWrite", json::array({picture.string()})})});
    const auto request = [&](const char* board) {
        return std::string("wait 3.4\nset-board ") + board + "\ndump\ncafe screenshot\nframes 2\ndump\n";
    };

    const auto diagonal = runScript(
        work,
        request("0......... .1........ ..2....... ...3...... ....4..... .....5.... ......6... .......7.. "
                "........8. abcd.....d"),
        {});
    ASSERT_EQ(diagonal.result.exitCode, 0) << diagonal.result.err;
    ASSERT_EQ(diagonal.dumps.size(), 2u);
    EXPECT_EQ(diagonal.dumps[1]["cafe"], expectedCafe);
    const std::string firstPicture = scenario::readFile(picture);
    EXPECT_EQ(pngSize(firstPicture), std::make_pair(1080u, 1920u)) << "the picture has the device's size";

    // Another board on a smaller device: the same file, now of that device's size.
    const auto full =
        runScript(work,
                  request("0000000000 0000000000 0000000000 0000000000 0000000000 0000000000 0000000000 "
                          "0000000000 0000000000 000000000."),
                  {"--screen", "720x1280"});
    ASSERT_EQ(full.result.exitCode, 0) << full.result.err;
    ASSERT_EQ(full.dumps.size(), 2u);
    EXPECT_EQ(full.dumps[1]["cafe"], expectedCafe);
    const std::string secondPicture = scenario::readFile(picture);
    EXPECT_EQ(pngSize(secondPicture), std::make_pair(720u, 1280u));
    EXPECT_NE(secondPicture, firstPicture)
        << "the second request must replace the picture of the first board";

    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(work / "data"))
        pictures += entry.path().extension() == ".png";
    EXPECT_EQ(pictures, 1) << "every request writes the one file";
    if (!HasFailure()) fs::remove_all(work);
}

// A picture that cannot be saved (a folder holds its name) opens no editor.
TEST(CafeScreenshot, ThatCannotBeSavedOpensNoEditor) {
    const fs::path work = workFolder();
    fs::create_directories(work / "data" / "captured_image.png");
    const auto run = runScript(work, "wait 3.4\ndump\ncafe screenshot\nframes 2\ndump\n", {});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(run.dumps[1]["cafe"], json::array());
    EXPECT_EQ(run.dumps[1]["gameState"], 0);
    if (!HasFailure()) fs::remove_all(work);
}

// [SECTION] The Play Games store

// Unlocks and the best score reach "playgames.json" and stay there: a later run adds to
// them, and a lower score submitted later does not lower the leaderboard's best.
TEST(PlayGamesStore, KeepsUnlocksAndTheBestScoreAcrossRuns) {
    const fs::path work = workFolder();
    const fs::path store = work / "data" / "playgames.json";
    const std::vector<std::string> signedIn = {"--signed-in", "--setting", "TUTORIAL=true", "--setting",
                                               "HighScore=0"};
    const auto scoreOneCell = [](int before) {
        return "set-score " + std::to_string(before) +
               "\nset-tray 0 0 -1 0 -1 0\nplace 0 5 5\nuntil-state 2\ndump\n";
    };

    // A game start and a record of 1500; Home ends the game, so the next run starts at the title.
    const auto first =
        runScript(work, kStartGame + scoreOneCell(1499) + "back\ntap 304.72 578\nuntil-state 0\n", signedIn);
    ASSERT_EQ(first.result.exitCode, 0) << first.result.err;
    ASSERT_EQ(first.dumps.size(), 1u);
    EXPECT_EQ(first.dumps[0]["playGames"]["submitted"], json::parse(R"([["LB_HIGH_SCORE", 1500]])"));
    json kept = readJson(store);
    EXPECT_EQ(kept["achievements"]["ACH_GAME_START"]["unlocked"], true) << kept;
    EXPECT_EQ(kept["achievements"]["ACH_SCORE_1000"]["unlocked"], true) << kept;
    EXPECT_EQ(kept["leaderboards"]["LB_HIGH_SCORE"], 1500) << kept;

    // A purchase on the title (store button, row 0), then a game scoring 10.
    const std::string purchase =
        "wait 3.4\nset-jewels 100\ntap 403 120\nframes 1\ntap 410 980\nframes 1\ndump\n";
    const auto second = runScript(
        work, purchase + "tap 410 688\nframes 1\nplace 1 3 3\nuntil-state 2\n" + scoreOneCell(9), signedIn);
    ASSERT_EQ(second.result.exitCode, 0) << second.result.err;
    ASSERT_EQ(second.dumps.size(), 2u);
    EXPECT_EQ(second.dumps[0]["playGames"]["unlocked"], json::parse(R"(["ACH_ITEM_PURCHASE"])"));
    EXPECT_EQ(second.dumps[1]["playGames"]["submitted"], json::parse(R"([["LB_HIGH_SCORE", 10]])"));
    kept = readJson(store);
    for (const char* id : {"ACH_GAME_START", "ACH_SCORE_1000", "ACH_ITEM_PURCHASE"})
        EXPECT_EQ(kept["achievements"][id]["unlocked"], true) << id << " in " << kept;
    EXPECT_EQ(kept["leaderboards"]["LB_HIGH_SCORE"], 1500) << kept;
    if (!HasFailure()) fs::remove_all(work);
}

// [SECTION] The text table

struct LanguageCase {
    const char* reported;  // What the host reports (--lang)
    const char* file;      // The language file whose lines the table must hold
    const char* code;      // Entry 0
};

std::ostream& operator<<(std::ostream& os, const LanguageCase& c) {
    return os << "--lang \"" << c.reported << "\"";
}

// The table a language file gives: the code, then its first 21 lines without their
// line ends.
json expectedTable(const LanguageCase& c) {
    json table = json::array({c.code});
    std::istringstream lines(
        scenario::readFile(fs::path(OX_SOURCE_DIR) / "assets" / "DataSheet" / "data" / c.file));
    for (std::string line; table.size() < 22 && std::getline(lines, line);) {
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        table.push_back(line);
    }
    return table;
}

class TextTable : public testing::TestWithParam<LanguageCase> {};

TEST_P(TextTable, HoldsTheReportedLanguagesFileOrElseEnglish) {
    const fs::path work = workFolder();
    const json expected = expectedTable(GetParam());
    ASSERT_EQ(expected.size(), 22u) << GetParam().file << " must have 21 lines";

    const auto run = runScript(work, "wait 3.4\ndump\n", {"--lang", GetParam().reported});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(run.dumps[0]["texts"], expected);
    EXPECT_EQ(run.dumps[0]["host"][0], json::parse(R"(["com/tolvane/oxbow/BlocksActivity", "getLang",
                                                       "()Ljava/lang/String;", []])"));
    if (!HasFailure()) fs::remove_all(work);
}

// A code that is no plain language tag never names a file, even one that exists.
INSTANTIATE_TEST_SUITE_P(
    Languages, TextTable,
    testing::Values(LanguageCase{"ko", "ko.data", "ko"}, LanguageCase{"en", "en.data", "en"},
                    LanguageCase{"xx", "en.data", "en"}, LanguageCase{"0", "en.data", "en"},
                    LanguageCase{"../x", "en.data", "en"}, LanguageCase{"../data/ko", "en.data", "en"}),
    [](const testing::TestParamInfo<LanguageCase>& language) {
        std::string name = language.param.reported;
        std::replace_if(
            name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
        return name;
    });

}  // namespace
