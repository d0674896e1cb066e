// The kept game's form on its own, built without the engine: what is written reads back
// as the same game, a file of another version is told apart, and every kind of damage is
// refused with a reason rather than half read.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "puzzle/SavedGame.h"

namespace {

// A game with something of everything: colours drawn in another picture, a pickup on a
// block, a plain-drawn block, an empty slot, a piece turned by an item, a negative state.
saved::Game sample() {
    saved::Game game;
    game.board[0][0] = {3, 7};
    game.board[9][0] = {12, 0};
    game.board[4][9] = {13, 5};
    game.board[5][5] = {1, saved::PLAIN_PICTURE};
    game.tray[0] = {true, 20, 1, 7, 2, {}};
    game.tray[0].cells[0][0] = game.tray[0].cells[1][0] = game.tray[0].cells[1][1] = true;
    game.tray[2] = {true, 0, 0, 0, 0, {}};
    game.tray[2].cells[0][0] = true;
    game.score = 4321;
    game.bestPulsed = true;
    game.stocks = {0, 2, 999999999};
    game.dealCount = 5;
    game.blockRates = {1, 5, 10, 29, 30, 25};
    game.randSeed = 1767225855;
    game.randState = -1234567;
    game.pickupPending = true;
    return game;
}

TEST(SavedGameTest, WrittenGameReadsBackTheSame) {
    const saved::Game game = sample();
    const std::string text = saved::toJson(game);
    const saved::ReadResult read = saved::fromJson(text);
    ASSERT_EQ(read.outcome, saved::Read::Game) << read.why;
    EXPECT_EQ(read.game, game);
    // Rows read as they look: the top row first, column 0 first.
    const auto doc = nlohmann::json::parse(text);
    EXPECT_EQ(doc["board"][0], "....d.....");
    EXPECT_EQ(doc["board"][9], "3........c");
    EXPECT_EQ(doc["pictures"][9], "7........0");
    EXPECT_EQ(doc["tray"][0]["cells"][3], ".#...");
    EXPECT_EQ(doc["tray"][0]["cells"][4], "##...");
}

TEST(SavedGameTest, AnotherVersionIsToldApart) {
    auto doc = nlohmann::json::parse(saved::toJson(sample()));
    doc["version"] = 2;
    doc.erase("board");  // What a later version holds is not looked at
    const saved::ReadResult read = saved::fromJson(doc.dump());
    EXPECT_EQ(read.outcome, saved::Read::OtherVersion);
    EXPECT_EQ(read.version, 2);
}

struct Damage {
    const char* name;
    void (*apply)(nlohmann::json& doc);
};

std::ostream& operator<<(std::ostream& os, const Damage& d) {
    return os << d.name;
}

const Damage kDamages[] = {
    {"NoVersion", [](nlohmann::json& d) { d.erase("version"); }},
    {"VersionNotANumber", [](nlohmann::json& d) { d["version"] = "1"; }},
    {"BoardMissing", [](nlohmann::json& d) { d.erase("board"); }},
    {"BoardNineRows", [](nlohmann::json& d) { d["board"].erase(0); }},
    {"BoardRowTooShort", [](nlohmann::json& d) { d["board"][3] = "........."; }},
    {"BoardUnknownKind", [](nlohmann::json& d) { d["board"][3] = "....e....."; }},
    {"PictureOfAPickup", [](nlohmann::json& d) { d["pictures"][0] = "a........."; }},
    {"TwoSlots", [](nlohmann::json& d) { d["tray"].erase(1); }},
    {"PieceWithoutCells",
     [](nlohmann::json& d) {
         d["tray"][0]["cells"] = {".....", ".....", ".....", ".....", "....."};
     }},
    {"EmptySlotWithCells", [](nlohmann::json& d) { d["tray"][1]["cells"][4] = "#...."; }},
    {"ShapeOutOfCatalogue", [](nlohmann::json& d) { d["tray"][0]["shape"] = 32; }},
    {"FiveTurns", [](nlohmann::json& d) { d["tray"][0]["turns"] = 5; }},
    {"PiecePictureOutOfRange", [](nlohmann::json& d) { d["tray"][2]["picture"] = 9; }},
    {"NegativeScore", [](nlohmann::json& d) { d["score"] = -1; }},
    {"ScoreBeyondAnInt", [](nlohmann::json& d) { d["score"] = 4294967296LL; }},
    {"ScoreAsFloat", [](nlohmann::json& d) { d["score"] = 12.5; }},
    {"NegativeStock", [](nlohmann::json& d) { d["stocks"][1] = -2; }},
    {"FiveWeights", [](nlohmann::json& d) { d["blockRates"].erase(5); }},
    {"FlagAsNumber", [](nlohmann::json& d) { d["pickupPending"] = 1; }},
};

class SavedGameDamage : public testing::TestWithParam<Damage> {};

TEST_P(SavedGameDamage, IsRefusedWithAReason) {
    auto doc = nlohmann::json::parse(saved::toJson(sample()));
    GetParam().apply(doc);
    const saved::ReadResult read = saved::fromJson(doc.dump());
    EXPECT_EQ(read.outcome, saved::Read::Damaged);
    EXPECT_FALSE(read.why.empty());
    EXPECT_EQ(read.game, saved::Game{});  // Nothing half read is handed on
}

INSTANTIATE_TEST_SUITE_P(Table, SavedGameDamage, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& row) {
                             return std::string(row.param.name);
                         });

TEST(SavedGameTest, TextThatIsNoObjectIsDamaged) {
    for (const char* text : {"", "{", "[1, 2]", "\"game\"", "{\"version\": 1,"}) {
        EXPECT_EQ(saved::fromJson(text).outcome, saved::Read::Damaged) << text;
    }
}

}  // namespace
