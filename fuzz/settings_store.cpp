// The settings store's reader: any bytes as "settings.json", opened and read back. The
// store must come up (defaults where the file says nothing usable) and answer every key.
#include <string>

#include "FuzzSupport.h"
#include "ox/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto folder = oxfuzz::scratchFolder() / "settings";
    oxfuzz::writeFile(folder / "settings.json", data, size);
    ox::Settings* store = ox::Settings::getInstance();
    store->open(folder.string());
    for (const char* key : {"HighScore", "Jewel", "Item1Cnt", "TUTORIAL", "SOUND", "DIFERDAY"}) {
        (void)store->getIntegerForKey(key, 7);
        (void)store->getBoolForKey(key, true);
        (void)store->hasKey(key);
    }
    return 0;
}
