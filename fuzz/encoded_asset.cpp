// The encoded-asset reader: any bytes as an encoded picture file, read through the file
// layer, deciphered and inflated; the same bytes also straight through the deciphering
// and the inflating alone.
#include "FuzzSupport.h"
#include "ox/FileUtils.h"
#include "util/Encoded.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        ox::FileUtils::getInstance()->setSearchPaths({(oxfuzz::scratchFolder() / "assets").string()});
        return true;
    }();
    (void)once;
    oxfuzz::writeFile(oxfuzz::scratchFolder() / "assets" / "enc" / "picture.pdx", data, size);
    darir_orer::Bytes bytes;
    (void)darir_orer::readEncodedFile("picture.png", "enc", bytes);

    const darir_orer::Bytes input(data, data + size);
    darir_orer::Bytes out;
    darir_orer::xxtea_decrypt("Oxb0wBl0cksK3y16", input, out);
    darir_orer::uncompressZip(input, out);
    return 0;
}
