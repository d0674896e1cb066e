// The kept game's JSON form: rows of characters for the board and the pieces (top row
// first, as they look), numbers for the rest.
#include "puzzle/SavedGame.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace saved {

namespace {

using nlohmann::json;

// '.' empty or plain, '0'..'8' a colour, 'a'..'d' a pickup kind.
char kindChar(int kind) {
    // Kinds 0..8 become digits and 10..13 letters, so 4 is written '4' and 12 is written 'a' + 2 =
    // 'c'. Kind 9 and anything outside both ranges fall through to '.', which reads back as empty.
    if (rules::isColourKind(kind)) return char('0' + kind);
    if (rules::isPickupKind(kind)) return char('a' + kind - rules::FIRST_PICKUP_KIND);
    return '.';
}
// Inverse of kindChar: 'c' gives 10 + 2 = 12. A character kindChar cannot produce gives no value,
// which the board reader turns into a failure. Keep the two in step, since a change to one alone
// breaks kept games.
std::optional<int> kindOf(char c) {
    if (c == '.') return rules::EMPTY_KIND;
    if (c >= '0' && c <= '8') return c - '0';
    if (c >= 'a' && c <= 'd') return rules::FIRST_PICKUP_KIND + (c - 'a');
    return std::nullopt;
}
// '.' stands for PLAIN_PICTURE, and a picture outside 0..8 is written that way too.
char pictureChar(int picture) {
    return picture >= 0 && picture < COLOURS ? char('0' + picture) : '.';
}
std::optional<int> pictureOf(char c) {
    if (c == '.') return PLAIN_PICTURE;
    if (c >= '0' && c <= '8') return c - '0';
    return std::nullopt;
}

// Rows of a [x][y] grid, the top row first.
template <typename Grid, typename Char>
json rowsOf(const Grid& grid, int size, Char toChar) {
    json rows = json::array();
    // y counts up from the bottom of the grid while text runs downward, so the highest y is
    // written first. Reader::rows undoes this with size - 1 - line.
    for (int y = size - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < size; ++x) row += toChar(grid[size_t(x)][size_t(y)]);
        rows.push_back(row);
    }
    return rows;
}

// Reads the fields of a kept game; the first problem ends it with a message.
class Reader {
  public:
    // The limits are long long so that a value beyond int can be compared with them before it is
    // narrowed. Callers must pass limits that fit an int.
    int number(const json& in, const char* key, long long lo, long long hi) {
        const json* v = field(in, key);
        // A number written with a fraction, such as 3.0, is refused as well as a string. A missing
        // field has already been recorded by field(), so the null pointer only needs skipping
        // here; the ok() test below returns before it is dereferenced.
        if (v && !v->is_number_integer()) fail(std::string(key) + " is not a whole number");
        if (!ok()) return 0;
        const long long n = v->get<long long>();
        if (n < lo || n > hi) fail(std::string(key) + " is out of range");
        return ok() ? int(n) : 0;
    }
    // count whole numbers in lo..hi.
    std::vector<int> numbers(const json& in, const char* key, size_t count, long long lo, long long hi) {
        std::vector<int> out;
        const json* v = field(in, key);
        if (v && (!v->is_array() || v->size() != count))
            fail(std::string(key) + " is not " + std::to_string(count) + " numbers");
        // The loop tests ok() first, so v is neither null nor of the wrong length when it is
        // indexed. After a failure the result may hold fewer than count values, and callers must
        // check ok() before relying on its size.
        for (size_t i = 0; ok() && i < count; ++i) {
            const json& n = (*v)[i];
            if (!n.is_number_integer() || n.get<long long>() < lo || n.get<long long>() > hi)
                fail(std::string(key) + " holds a value out of range");
            else
                out.push_back(int(n.get<long long>()));
        }
        return out;
    }
    bool flag(const json& in, const char* key) {
        const json* v = field(in, key);
        if (v && !v->is_boolean()) fail(std::string(key) + " is not true or false");
        // ok() must come first: it is false whenever v is null or not a boolean.
        return ok() && v->get<bool>();
    }
    // size strings of size characters, each turned by `read` (which fails on a bad one).
    template <typename Read>
    void rows(const json& in, const char* key, int size, Read read) {
        const json* v = field(in, key);
        if (v && (!v->is_array() || int(v->size()) != size))
            fail(std::string(key) + " is not " + std::to_string(size) + " rows");
        for (int line = 0; ok() && line < size; ++line) {
            const json& row = (*v)[size_t(line)];
            // The length is counted in bytes, so a character outside ASCII makes its row too long.
            // The type test has to precede get_ref, which throws on a value that is not a string.
            if (!row.is_string() || int(row.get_ref<const std::string&>().size()) != size) {
                fail(std::string(key) + " has a row that is not " + std::to_string(size) + " characters");
                break;
            }
            const std::string& text = row.get_ref<const std::string&>();
            for (int x = 0; ok() && x < size; ++x) {
                if (!read(x, size - 1 - line, text[size_t(x)]))
                    fail(std::string(key) + " has an unknown character");
            }
        }
    }
    // Once a failure is recorded this gives null without looking, which turns later reads into
    // no-ops. That lets fromJson read field after field and check for failure once at the end.
    const json* field(const json& in, const char* key) {
        if (!ok()) return nullptr;
        auto it = in.find(key);
        if (it == in.end()) fail(std::string(key) + " is missing");
        return ok() ? &*it : nullptr;
    }
    void fail(std::string why) {
        // Only the first message is kept. An empty why_ means success, so a message must never be
        // empty.
        if (why_.empty()) why_ = std::move(why);
    }
    [[nodiscard]] bool ok() const { return why_.empty(); }
    [[nodiscard]] const std::string& why() const { return why_; }

  private:
    std::string why_;
};

// Failures go into the shared Reader rather than the return value, so the piece counts only while
// r.ok() holds.
Piece readPiece(Reader& r, const json& in) {
    Piece piece;
    if (!in.is_object()) {
        r.fail("a tray slot is not an object");
        return piece;
    }
    piece.available = r.flag(in, "available");
    int cells = 0;
    r.rows(in, "cells", rules::SHAPE_SIZE, [&](int x, int y, char c) {
        if (c != '.' && c != '#') return false;
        piece.cells[size_t(x)][size_t(y)] = c == '#';
        // Counts the filled cells while storing them; both checks on the count below depend on it.
        cells += c == '#';
        return true;
    });
    if (!piece.available) {
        // An empty slot has nothing else to say
        if (cells != 0) r.fail("an empty tray slot has cells");
        return piece;
    }
    piece.shape = r.number(in, "shape", 0, SHAPES - 1);
    piece.turns = r.number(in, "turns", 0, 3);
    piece.kind = r.number(in, "kind", 0, COLOURS - 1);
    piece.picture = r.number(in, "picture", 0, COLOURS - 1);
    if (r.ok() && cells == 0) r.fail("an offered piece has no cell");
    return piece;
}

}  // namespace

// For the text to read back, blockRates must hold six values and a slot that is not available must
// have no cells, because fromJson rejects anything else.
std::string toJson(const Game& game) {
    json doc;
    doc["version"] = VERSION;
    doc["board"] = rowsOf(game.board, rules::BOARD_SIZE, [](const Square& s) { return kindChar(s.kind); });
    doc["pictures"] =
        rowsOf(game.board, rules::BOARD_SIZE, [](const Square& s) { return pictureChar(s.picture); });
    json tray = json::array();
    for (const Piece& piece : game.tray) {
        json slot;
        slot["available"] = piece.available;
        slot["cells"] = rowsOf(piece.cells, rules::SHAPE_SIZE, [](bool cell) { return cell ? '#' : '.'; });
        // The shape, turns, kind and picture of an empty slot are dropped and come back as 0.
        if (piece.available) {
            slot["shape"] = piece.shape;
            slot["turns"] = piece.turns;
            slot["kind"] = piece.kind;
            slot["picture"] = piece.picture;
        }
        tray.push_back(slot);
    }
    doc["tray"] = tray;
    doc["score"] = game.score;
    doc["bestPulsed"] = game.bestPulsed;
    doc["stocks"] = game.stocks;
    doc["dealCount"] = game.dealCount;
    doc["blockRates"] = game.blockRates;
    doc["randSeed"] = game.randSeed;
    doc["randState"] = game.randState;
    doc["pickupPending"] = game.pickupPending;
    return doc.dump(1) + "\n";
}

ReadResult fromJson(const std::string& text) {
    ReadResult result;
    // With exceptions turned off, malformed text yields a discarded value instead of throwing.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        result.why = "it is not a JSON object";
        return result;
    }
    Reader r;
    const int version = r.number(doc, "version", INT_MIN, INT_MAX);
    // r.ok() guards against taking the 0 returned for a missing or bad version as another version.
    // The test comes before any other field is read, because a different version need not have the
    // same fields. A failed version read continues below, where the remaining reads do nothing,
    // and is reported at the end.
    if (r.ok() && version != VERSION) {
        result.outcome = Read::OtherVersion;
        result.version = version;
        return result;
    }
    Game& game = result.game;
    r.rows(doc, "board", rules::BOARD_SIZE, [&](int x, int y, char c) {
        const auto kind = kindOf(c);
        if (kind) game.board[size_t(x)][size_t(y)].kind = *kind;
        return kind.has_value();
    });
    r.rows(doc, "pictures", rules::BOARD_SIZE, [&](int x, int y, char c) {
        const auto picture = pictureOf(c);
        if (picture) game.board[size_t(x)][size_t(y)].picture = *picture;
        return picture.has_value();
    });
    if (const json* tray = r.field(doc, "tray")) {
        if (!tray->is_array() || tray->size() != 3) r.fail("tray is not three slots");
        // Stops at the first bad slot, and a tray of the wrong size is never indexed.
        for (size_t p = 0; r.ok() && p < 3; ++p) game.tray[p] = readPiece(r, (*tray)[p]);
    }
    game.score = r.number(doc, "score", 0, INT_MAX);
    game.bestPulsed = r.flag(doc, "bestPulsed");
    const std::vector<int> stocks = r.numbers(doc, "stocks", 3, 0, INT_MAX);
    if (r.ok()) std::copy(stocks.begin(), stocks.end(), game.stocks.begin());
    game.dealCount = r.number(doc, "dealCount", 0, INT_MAX);
    // Each rate must fit 16 bits, -32768..32767, although it is stored as an int.
    game.blockRates = r.numbers(doc, "blockRates", 6, INT16_MIN, INT16_MAX);
    game.randSeed = r.number(doc, "randSeed", INT_MIN, INT_MAX);
    game.randState = r.number(doc, "randState", INT_MIN, INT_MAX);
    game.pickupPending = r.flag(doc, "pickupPending");
    if (!r.ok()) {
        // Values read before the failure are discarded, so a damaged file never hands out half a
        // game. The outcome is still Damaged, its initial value.
        result.game = Game{};
        result.why = r.why();
        return result;
    }
    result.outcome = Read::Game;
    return result;
}

}  // namespace saved
