// Buffer: typed reads and writes, data sheets, the alternating XOR and the block bounds.
#include "data/Buffer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "blocks_settings.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A buffer whose block holds exactly these bytes, cursor at 0.
void fill(Buffer& buffer, const Bytes& bytes) {
    // The block must be as large as the data, since puts beyond its end are dropped. Calling
    // Create again replaces the old block, which lets tests refill one buffer.
    buffer.Create(static_cast<int>(bytes.size()));
    for (uint8_t b : bytes) buffer.putInt8(static_cast<int8_t>(b));
    buffer.flip();
}

// The block's bytes, read back from the start.
Bytes contents(Buffer& buffer, int n) {
    // Rewinds first, so the cursor's place before the call does not matter. A count above the
    // block size would add zeros, as reads past the end yield 0.
    buffer.flip();
    Bytes bytes;
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(buffer.getInt8()));
    return bytes;
}

// The width both picks the getter and gives the number of bytes the cursor must advance.
struct ReadCase {
    const char* name;
    Bytes bytes;
    int width;  // 1, 2, 4 or 8 bytes
    int64_t value;
};

// GoogleTest finds this by its signature and prints the case's name in failures instead of its raw
// members.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class TypedRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TypedRead, LittleEndianAndSignExtended) {
    const ReadCase& c = GetParam();
    Buffer buffer;
    fill(buffer, c.bytes);
    // Wide enough for each getter, so a narrow result is widened with its sign: the bytes FE FF
    // are 0xFFFE as 16 bits and must arrive as -2.
    int64_t value = 0;
    switch (c.width) {
        case 1:
            value = buffer.getInt8();
            break;
        case 2:
            value = buffer.getInt16();
            break;
        case 4:
            value = buffer.getInt32();
            break;
        default:
            value = buffer.getInt64();
            break;
    }
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(buffer.getOffset(), c.width);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, TypedRead,
    ::testing::Values(ReadCase{"int8_ff", {0xFF}, 1, -1}, ReadCase{"int8_7f", {0x7F}, 1, 127},
                      ReadCase{"int16_fe_ff", {0xFE, 0xFF}, 2, -2},
                      ReadCase{"int16_34_12", {0x34, 0x12}, 2, 0x1234},
                      ReadCase{"int32_513", {0x01, 0x02, 0x00, 0x00}, 4, 513},
                      ReadCase{"int32_negative", {0x00, 0x00, 0x00, 0x80}, 4, INT32_MIN},
                      ReadCase{
                          "int64", {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}, 8, 0x0102030405060708},
                      ReadCase{"int64_minus_one", Bytes(8, 0xFF), 8, -1}),
    [](const ::testing::TestParamInfo<ReadCase>& p) { return std::string(p.param.name); });

TEST(Buffer, PutsWriteLittleEndianAndAdvance) {
    Buffer buffer;
    // Exactly what is put below: 4 for the int32, 2 + 3 for the string, 2 for the int16 and 8 for
    // the int64.
    buffer.Create(19);
    buffer.putInt32(513);
    EXPECT_EQ(buffer.getOffset(), 4);
    // A string is written as a 16-bit length and its characters, with no closing 0 byte, so the
    // cursor goes from 4 to 4 + 2 + 3 = 9.
    buffer.putString("abc");
    EXPECT_EQ(buffer.getOffset(), 9);
    buffer.putInt16(-2);
    buffer.putInt64(0x0102030405060708);
    EXPECT_EQ(buffer.getOffset(), 19);
    EXPECT_EQ(contents(buffer, 19), (Bytes{0x01, 0x02, 0x00, 0x00, 0x03, 0x00, 'a', 'b', 'c', 0xFE, 0xFF,
                                           0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}));
}

TEST(Buffer, CountedStringLongerThanMaxIsCutAndSkippedWhole) {
    Buffer buffer;
    fill(buffer, {0x05, 0x00, 'h', 'e', 'l', 'l', 'o', 0x7A});
    // One place more than the maximum of 3 passed below, because the closing 0 is written after
    // the kept characters.
    char dst[4] = {'x', 'x', 'x', 'x'};
    buffer.getString(dst, 3);
    EXPECT_STREQ(dst, "hel");
    // The cursor moves by the stored length, 2 + 5, not by the 3 characters kept; otherwise the
    // next read would start inside the string.
    EXPECT_EQ(buffer.getOffset(), 7);
    EXPECT_EQ(buffer.getInt8(), 0x7A);
}

TEST(Buffer, ExcelStringsKeepAtMostMaxMinusTwoBytes) {
    Buffer buffer;
    // Cells end with a 0 byte and have no length in front. The first takes 10 digits and its 0, so
    // the next starts at 11; that one is a lone 0, and the third starts at 12.
    fill(buffer, {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0x00, 0x00, 'a', 'b', 0x00});
    char dst[9];
    dst[8] = 'x';  // One past the 8 places given: never written
    buffer.getExcelString(dst, 8);
    EXPECT_STREQ(dst, "012345");
    EXPECT_EQ(dst[8], 'x');
    EXPECT_EQ(buffer.getOffset(), 11);
    buffer.getExcelString(dst, 8);  // An empty cell
    EXPECT_STREQ(dst, "");
    EXPECT_EQ(buffer.getOffset(), 12);
    EXPECT_EQ(buffer.getExcelString(), "ab");
    EXPECT_EQ(buffer.getOffset(), 15);
}

TEST(Buffer, AlternatingXorCountsIndicesFromTheBlockStart) {
    const uint8_t key = 0x5A;
    // Bytes at even indices are combined with the key itself, those at odd indices with this
    // second value, kept within one byte.
    const auto odd = static_cast<uint8_t>((key + settings::XOR_ADDEND) % 256);
    Buffer target;
    fill(target, {0x10, 0x20, 0x30, 0x40});
    Buffer other;
    // Starts at index 1 for two bytes. The first one changed uses the odd value, which shows that
    // the index counts from the block and not from the start of the range. The bytes changed are
    // those of the target, not of the buffer the call is made on.
    other.encord_xor(&target, 1, 2, key);
    EXPECT_EQ(contents(target, 4), (Bytes{0x10, uint8_t(0x20 ^ odd), uint8_t(0x30 ^ key), 0x40}));

    fill(target, {0x10, 0x20, 0x30, 0x40});
    other.encord_xor(&target, 0, 4, key);
    // XOR with the same values undoes itself, provided both calls cover the same bytes with the
    // same key.
    other.decord_xor(&target, 4, key);
    EXPECT_EQ(contents(target, 4), (Bytes{0x10, 0x20, 0x30, 0x40}));

    other.encord_xor(&target, 0, 0, key);
    // A zero or negative length leaves the block as it was.
    other.encord_xor(&target, 2, -3, key);
    EXPECT_EQ(contents(target, 4), (Bytes{0x10, 0x20, 0x30, 0x40}));
}

// [SECTION] Data sheets and files

class SheetFile : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "oxbuffer-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the string itself, so pattern holds the real folder name
        // only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error code form does not throw for file system errors, so a failed removal does not
        // fail the test.
        std::filesystem::remove_all(dir_, ec);
    }
    std::string write(const Bytes& bytes) {
        const std::string path = dir_ + "/sheet.dat";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned. A second call in one test would overwrite the first sheet.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::string dir_;
};

TEST_F(SheetFile, RowsAreFoundThroughTheirStartOffsets) {
    // Record count 3, two unread bytes, row 1 starting at 16, row 2 at 20
    const std::string path = write({0x03, 0x00, 0xEE, 0xEE, 0x10, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0xF6, 0xFF, 'o',  'k',  0x00});
    Buffer sheet;
    EXPECT_EQ(sheet.readExcel(path.c_str()), 3);
    EXPECT_EQ(sheet.getReadNum(), 3);
    EXPECT_EQ(sheet.getOffset(), 2);
    EXPECT_EQ(sheet.getSize(), 23);
    // The start of row n is the 32-bit value at byte 4 * n: byte 4 holds 16 for row 1, byte 8
    // holds 20 for row 2.
    sheet.goOffset(1);
    EXPECT_EQ(sheet.getOffset(), 16);
    EXPECT_EQ(sheet.getInt16(), 10);
    EXPECT_EQ(sheet.getInt16(), -10);
    sheet.goOffset(2);
    EXPECT_EQ(sheet.getExcelString(), "ok");
}

TEST_F(SheetFile, IsNextDataReadsA16BitValueAndKeepsTheCursor) {
    // The 16-bit value at 2 * (row + 1): 6 for row 0, 30 for row 1
    const std::string path = write({0x01, 0x00, 0x06, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x00, 0x00});
    Buffer sheet;
    ASSERT_TRUE(sheet.readData(path.c_str()));
    sheet.getInt32();  // Cursor 4
    EXPECT_TRUE(sheet.isNextData(0));
    EXPECT_EQ(sheet.getOffset(), 4);
    sheet.getInt16();  // Cursor 6
    // The cursor has reached the 6 stored for row 0, so nothing is left of it. A 32-bit read at
    // byte 2 would have given 0x001E0006 and a wrong true.
    EXPECT_FALSE(sheet.isNextData(0));
    EXPECT_TRUE(sheet.isNextData(1));  // 6 < 30, but also below the size (10)
    EXPECT_EQ(sheet.getOffset(), 6);
}

TEST_F(SheetFile, MissingFileGivesAnEmptyBuffer) {
    Buffer sheet;
    EXPECT_FALSE(sheet.readData((dir_ + "/absent.dat").c_str()));
    EXPECT_EQ(sheet.getSize(), 0);
    EXPECT_EQ(sheet.getOffset(), 0);
    EXPECT_EQ(sheet.readExcel((dir_ + "/absent.dat").c_str()), 0);
    // With no block there is no row start to read, so the cursor stays at 0 and later reads give
    // zero or an empty string.
    sheet.goOffset(1);
    EXPECT_EQ(sheet.getInt16(), 0);
    EXPECT_EQ(sheet.getOffset(), 0);
    EXPECT_EQ(sheet.getExcelString(), "");
}

// [SECTION] Past the end of the block

TEST(Buffer, ReadsPastTheEndYieldZeroAndStopAtTheEnd) {
    Buffer buffer;
    fill(buffer, {0x01, 0x02, 0x03});
    buffer.getInt16();
    // A value that is only partly there reads as 0, not as the 3 in the remaining byte, and the
    // cursor goes to the end.
    EXPECT_EQ(buffer.getInt32(), 0);  // Only one byte left
    EXPECT_EQ(buffer.getOffset(), 3);
    EXPECT_EQ(buffer.getInt8(), 0);
    EXPECT_EQ(buffer.getOffset(), 3);

    char dst[8] = "xxxxxxx";
    // The length itself lies past the end and reads as 0, yet dst must still be closed so that its
    // old text is gone.
    buffer.getString(dst, 7);
    EXPECT_STREQ(dst, "");
    EXPECT_EQ(buffer.getOffset(), 3);
}

TEST(Buffer, StringsRunningPastTheEndReadEmpty) {
    Buffer buffer;
    fill(buffer, {0x09, 0x00, 'a', 'b'});  // Counted string of 9 with 2 bytes present
    char dst[16] = "xxxxxxxxxxxxxxx";
    // The two characters present are not handed out as a shortened string; the cursor moves to the
    // end, 4.
    buffer.getString(dst, 15);
    EXPECT_STREQ(dst, "");
    EXPECT_EQ(buffer.getOffset(), 4);

    fill(buffer, {'a', 'b', 'c'});  // Excel string without its 0 byte
    EXPECT_EQ(buffer.getExcelString(), "");
    EXPECT_EQ(buffer.getOffset(), 3);
}

TEST(Buffer, RowStartOutsideTheBlockReadsNothingOutside) {
    Buffer buffer;
    // Read lowest byte first, the last four bytes are 0x7FFFFFFF. The cursor must end at 8, the
    // block's size, and not out there.
    fill(buffer, {0x02, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x7F});  // Row 1 starts far past the end
    buffer.goOffset(1);
    EXPECT_EQ(buffer.getInt32(), 0);
    EXPECT_EQ(buffer.getOffset(), 8);
    // Entry 1000 would lie at byte 4000 of an 8-byte block, so the cursor goes to 0.
    buffer.goOffset(1000);  // No such entry
    EXPECT_EQ(buffer.getOffset(), 0);
}

TEST(Buffer, WritesPastTheEndAreDropped) {
    Buffer buffer;
    buffer.Create(3);
    buffer.putInt16(0x0201);
    // One byte is still free, but the value is dropped whole and the cursor moves to the end, as
    // with reads.
    buffer.putInt16(0x0403);  // Would pass the end
    EXPECT_EQ(buffer.getOffset(), 3);
    EXPECT_EQ(buffer.getLimit(), 3);
    buffer.flip();
    EXPECT_EQ(buffer.getLimit(), 3);
    EXPECT_EQ(buffer.getInt16(), 0x0201);
}

}  // namespace
