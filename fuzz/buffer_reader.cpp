// The Buffer reader: any bytes as a data sheet, read as the game reads its sheets (the
// record count, each row through the row table, counted and zero-terminated strings,
// typed cells), then deciphered in place. Every read must stay inside the block (the
// sanitizers watch it), whatever the row table says.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "data/Buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = oxfuzz::scratchFolder() / "sheet.dat";
    oxfuzz::writeFile(path, data, size);
    Buffer sheet;
    const int records = sheet.readExcel(path.string().c_str());
    if (sheet.getSize() != static_cast<int>(size)) std::abort();
    const int rows = std::min(records < 0 ? 0 : records, 64);
    for (int row = 0; row <= rows; ++row) {
        sheet.goOffset(row);
        char text[32];
        sheet.getExcelString(text, sizeof text);
        (void)sheet.getExcelString();
        (void)sheet.getInt8();
        (void)sheet.getInt16();
        (void)sheet.getInt32();
        (void)sheet.getInt64();
        sheet.getString(text, sizeof text - 1);  // Room for the terminator after max bytes
        (void)sheet.isNextData(row);
    }
    sheet.decord_xor(&sheet, sheet.getSize(), static_cast<uint8_t>(size));
    return 0;
}
