// A game in progress as it is kept between runs ("game.json" in the data folder): the
// board with its pickups, the three offers, the score and stocks, and the deal state with
// the generator's state, so that the deals after a resume are the ones the interrupted
// game would have had. Plain data and its JSON form; no engine type.
//
// The text is one JSON object with "version" first. Reading it tells three outcomes apart:
// a game (every value present and in range), a file of another version (left alone by the
// caller), and a damaged file (anything else: not JSON, a value missing, of the wrong type
// or out of range, an offered piece without a cell).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "puzzle/Rules.h"

namespace saved {

inline constexpr int VERSION = 1;
inline constexpr int PLAIN_PICTURE = -1;  // A square drawn as the plain board square
inline constexpr int COLOURS = 9;         // Pictures 0..8 of the coloured blocks
inline constexpr int SHAPES = 32;         // Shape indexes 0..31 of the catalogue

// One board square: its kind (0..8 a colour, 9 empty, 10..13 a pickup on a block) and the
// picture it is drawn with (a block keeps the colour of the piece that brought it).
struct Square {
    int kind = rules::EMPTY_KIND;
    int picture = PLAIN_PICTURE;
    friend bool operator==(const Square&, const Square&) = default;
};

// One offered piece: its cells (as dealt, turned or changed by an item), the kind and
// picture they share, and the catalogue shape it came from.
struct Piece {
    bool available = false;  // False: the slot is empty (its piece was placed)
    int shape = 0;
    int turns = 0;  // Quarter turns clockwise from the catalogue's shape
    int kind = 0;
    int picture = 0;
    rules::Shape cells{};  // [x][y]
    friend bool operator==(const Piece&, const Piece&) = default;
};

struct Game {
    std::array<std::array<Square, rules::BOARD_SIZE>, rules::BOARD_SIZE> board{};  // [x][y]
    std::array<Piece, 3> tray{};
    int score = 0;
    bool bestPulsed = false;      // The best-score label has pulsed in this game
    std::array<int, 3> stocks{};  // Item stocks, by item kind
    int dealCount = 0;            // Deals since the last large piece
    std::vector<int> blockRates;  // The dealing weights in force (six)
    int randSeed = 0;             // The generator's seed
    int randState = 0;            // The generator's state
    bool pickupPending = false;   // A pickup waits for the next commit
    friend bool operator==(const Game&, const Game&) = default;
};

std::string toJson(const Game& game);

enum class Read { Game, OtherVersion, Damaged };
struct ReadResult {
    Read outcome = Read::Damaged;
    Game game;        // With Read::Game
    int version = 0;  // With Read::OtherVersion
    std::string why;  // With Read::Damaged: what was wrong, for a message
};
ReadResult fromJson(const std::string& text);

}  // namespace saved
