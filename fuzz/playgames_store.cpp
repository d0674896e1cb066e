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
    // A file the fuzzer wrote can always be read, so the store is never refused.
    const auto first = gpg::detail::loadStore(folder.string());
    if (!first) std::abort();
    const gpg::detail::StoreData& loaded = *first;
    oxfuzz::writeFile(gpg::detail::storePathOf(folder.string()), gpg::detail::storeText(loaded));
    const auto second = gpg::detail::loadStore(folder.string());
    if (!second) std::abort();
    const gpg::detail::StoreData& again = *second;
    if (again.achievements.size() != loaded.achievements.size() || again.bestScores != loaded.bestScores ||
        again.playerId != loaded.playerId || again.playerName != loaded.playerName)
        std::abort();
    return 0;
}
