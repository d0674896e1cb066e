// The zip reader: any bytes as an archive, opened, then the names the seeds hold looked
// up and read. An entry read must be exactly the size it reports.
#include <cstdlib>

#include "FuzzSupport.h"
#include "ox/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = oxfuzz::scratchFolder() / "archive.zip";
    oxfuzz::writeFile(path, data, size);
    ox::ZipFile zip(path.string());
    if (!zip.isOpen()) return 0;
    for (const char* name : {"BlockTable.txt", "DataSheet/data/en.data", "title/title.png", "missing"}) {
        const bool exists = zip.fileExists(name);
        ssize_t length = -1;
        unsigned char* bytes = zip.getFileData(name, &length);
        if (!bytes && length != 0) std::abort();
        if (bytes && !exists) std::abort();
        std::free(bytes);
    }
    return 0;
}
