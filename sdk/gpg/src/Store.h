// The local store "playgames.json": the player's achievements and best scores.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace gpg::detail {

struct AchievementRecord {
    bool unlocked = false;
    uint64_t steps = 0;  // Sum of the increments asked for
};

struct StoreData {
    std::map<std::string, AchievementRecord> achievements;
    std::map<std::string, uint64_t> bestScores;  // By leaderboard id
    std::string playerId = "desktop-player";
    std::string playerName = "Desktop Player";
};

inline constexpr const char* kStoreFileName = "playgames.json";

// The store of folder; defaults when the folder is empty or holds no store. A store that
// cannot be understood is kept aside as "playgames.json.bad" (with one line on stderr)
// and the defaults are used; one with values of an unexpected shape, or a key given
// twice, is kept aside too, and the rest of it used (of a key given twice, the first).
// nullopt when the store is there but cannot be read: it must not be written over.
std::optional<StoreData> loadStore(const std::string& folder);
// Where the store of folder is kept; empty (nothing is kept) when folder is empty.
std::string storePathOf(const std::string& folder);
// The file's content for data.
std::string storeText(const StoreData& data);

}  // namespace gpg::detail
