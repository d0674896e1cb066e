// The launcher's hands on the running game: finding the game layer, the finger points a
// drag needs, and the set-up commands that put the board, the tray and the counters
// into a given state through the game's own members and functions.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "game/TitleMain.h"
#include "ox/Base.h"

namespace launcher {

// The game layer: the running scene's child with tag 0, when it is a TitleMain.
TitleMain* gameLayer();

// The character of a cell kind in board and tray texts: '.' empty, '0'..'8' a colour,
// 'a'..'d' a pickup of kind 10..13 ('?' for any other kind).
char kindChar(int kind);
// The kind of such a character; nullopt for a character that names none.
std::optional<int> kindOfChar(char c);

// The occupied cell of a tray slot at matrix position (x, y), or null.
const C_Block* occupiedPieceCell(const TitleMain& game, int slot, int x, int y);

// Where a finger goes to drag a tray piece: down on the slot's centre, released where
// the bottom-left corner of the piece's occupied cells' bounding box lands on a square.
struct PieceDrag {
    ox::Vec2 start;
    ox::Vec2 finger;
};
// nullopt when the slot holds no occupied cell.
std::optional<PieceDrag> pieceDragTo(const TitleMain& game, int slot, int column, int row);

// set-board: rows[0] is the top row (9), each text column 0 first, in kindChar's characters.
void setBoard(TitleMain& game, const std::array<std::string, 10>& rows);

// set-tray: shape -1 leaves a slot empty; otherwise the shape turned `turns` quarter turns,
// dealt through the normal deal's own building and placing, at rest in its slot.
struct TraySlotShape {
    int shape = -1;
    int turns = 0;
};
void setTray(TitleMain& game, const std::array<TraySlotShape, 3>& slots);

void setStock(TitleMain& game, int item, int count);
void setJewels(TitleMain& game, int jewels);
void setScore(TitleMain& game, int score);

}  // namespace launcher
