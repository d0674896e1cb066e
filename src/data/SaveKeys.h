// Every key the game keeps in the settings store, named once. The game reads and writes
// them, the launcher's dump reports them and its --setting option may preset them.
#pragma once

#include <array>

namespace savekeys {

inline constexpr const char* HIGH_SCORE = "HighScore";  // Integer: the best score
inline constexpr const char* JEWEL = "Jewel";           // Integer: the jewel balance
// Integers: the stock of each item, by item kind
inline constexpr std::array<const char*, 3> ITEM_COUNTS = {"Item1Cnt", "Item2Cnt", "Item3Cnt"};
inline constexpr const char* START = "START";               // Flag: the starting gift of items is given
inline constexpr const char* REVIEW = "REVIEW";             // Flag: the player went to rate the game
inline constexpr const char* DELETE_JEWEL = "DELETEJEWEL";  // Integer: jewels collected from the board
inline constexpr const char* SOUND = "SOUND";               // Flag: the sound is off
inline constexpr const char* TUTORIAL = "TUTORIAL";         // Flag: the tutorial is done
inline constexpr const char* DIFFER_DAY = "DIFERDAY";       // Integer: the day the video counter was reset
inline constexpr const char* SHOW_VIDEO_VIEW = "SHOWVIDEOVIEW";  // Integer: rewarded videos seen that day
inline constexpr const char* SHOPPING = "SHOPPING";              // Flag: an item was bought

}  // namespace savekeys
