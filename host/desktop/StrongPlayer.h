// The strong self-play player's choices, as pure functions over the rules' plain grids: no
// engine and no game state, so they can be tried on boards written by hand.
//
// A move is chosen by looking at every order of the offered pieces and every square each
// can go to, keeping a few of the best-looking placements at each step, and taking the first
// placement of the sequence that leaves the board with the most room (open squares, few
// lonely holes, few ragged edges, and space kept for the largest pieces).
#pragma once

#include <array>
#include <optional>

#include "puzzle/Rules.h"

namespace launcher::strong {

struct Placement {
    int slot = 0;
    int column = 0;  // Where the bottom-left corner of the piece's cells' bounding box goes
    int row = 0;
    int lines = 0;  // Rows and columns it completes
};

// How roomy a board is: higher is better.
int roominess(const rules::Taken& taken);

// The board after the piece's squares are taken and the lines they complete are cleared.
rules::Taken afterPlacing(rules::Taken taken, const std::vector<rules::Square>& squares);

// The first placement of the best sequence of the available offers; nullopt when none fits.
std::optional<Placement> choosePlacement(const rules::Taken& taken,
                                         const std::array<rules::Offer, 3>& offers);

// The first-fit player's move: the first available offer that fits, at the first square
// (bottom-left corner of its cells' bounding box) where it fits, squares taken row by row
// from the bottom-left; nullopt when none fits.
std::optional<Placement> firstPlacement(const rules::Taken& taken, const std::array<rules::Offer, 3>& offers);

// Items, by button position.
enum class Item { Rotate = 0, Bomb = 1, Single = 2 };

// The item to use when nothing fits, of those held: a quarter turn when it makes a piece
// fit whichever way it turns, else one-cell pieces when a square is open, else the bomb,
// else a turn on the chance it helps; nullopt when none is held.
std::optional<Item> chooseItem(const rules::Taken& taken, const std::array<rules::Offer, 3>& offers,
                               const std::array<bool, 3>& held);

}  // namespace launcher::strong
