// The text tables: any bytes as a language's table file, loaded through the real loader.
// Entry 0 is the language and at most 21 lines follow.
#include <cstdlib>

#include "FuzzSupport.h"
#include "data/TextTable.h"
#include "ox/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        ox::FileUtils::getInstance()->setSearchPaths({(oxfuzz::scratchFolder() / "assets").string()});
        return true;
    }();
    (void)once;
    oxfuzz::writeFile(oxfuzz::scratchFolder() / "assets" / "DataSheet" / "data" / "ko.data", data, size);
    const auto table = texttable::loadTextTable("ko");
    if (table.size() > 22) std::abort();
    if (size > 0 && (table.empty() || table[0] != "ko")) std::abort();
    return 0;
}
