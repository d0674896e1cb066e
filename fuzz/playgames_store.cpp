// The Play Games stand-in's store: any bytes as "playgames.json", loaded, then written
// back and loaded again; what was kept must survive its own round trip.
#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"
#include "Store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto folder = oxfuzz::scratchFolder() / "playgames";
    std::filesystem::remove_all(folder);
    oxfuzz::writeFile(folder / gpg::detail::kStoreFileName, data, size);
    const gpg::detail::StoreData loaded = gpg::detail::loadStore(folder.string());
    oxfuzz::writeFile(gpg::detail::storePathOf(folder.string()), gpg::detail::storeText(loaded));
    const gpg::detail::StoreData again = gpg::detail::loadStore(folder.string());
    if (again.achievements.size() != loaded.achievements.size() || again.bestScores != loaded.bestScores ||
        again.playerId != loaded.playerId || again.playerName != loaded.playerName)
        std::abort();
    return 0;
}
