// The launch check of the assets the game cannot play without: the shape table, the
// dealing weights, the pictures of the board, the pieces, the items and the screens'
// frames, and the fonts with every character of the text tables.
#pragma once

#include <optional>
#include <string>

namespace launcher {

// What is wrong with the assets folder, as one line naming the file ("BlockTable.txt:
// shape 7 has no cell"); nullopt when every essential file is there and readable.
std::optional<std::string> findUnusableAsset(const std::string& assetsDir);

}  // namespace launcher
