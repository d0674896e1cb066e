// Buffer: the byte buffer and data-sheet reader.
#include "data/Buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "blocks_settings.h"
#include "util/FileStorage.h"

// Owns one heap block and reads or writes it through a moving offset, least significant byte
// first. The typed gets and puts go through read() and write(), which check the range against
// capacity and advance even when the check fails, so bad data yields zeros instead of access
// outside the block. readData fills the block from an asset, and goOffset moves to a position
// listed in the block itself.
Buffer::~Buffer() {
    Destroy();
}

int Buffer::getOffset() const {
    return offset;
}
int Buffer::getSize() const {
    return size;
}
int Buffer::getLimit() const {
    return limit;
}
int Buffer::getReadNumber() const {
    return readNumber;
}
int Buffer::getReadNum() const {
    return readNumber;
}

// Frees blocks from both Create and AssetRead, so either source must supply memory that std::free
// accepts.
void Buffer::Destroy() {
    if (data == nullptr) return;
    std::free(data);
    data = nullptr;
    capacity = 0;
}

// The new bytes are not initialised. With n at 0 or below, or when malloc fails, capacity stays 0
// and later writes store nothing.
void Buffer::Create(int n) {
    Destroy();
    if (n > 0) {
        data = static_cast<unsigned char*>(std::malloc(size_t(n)));
        if (data != nullptr) capacity = n;
    }
    limit = n;
    offset = 0;
}

void Buffer::clear() {
    offset = 0;
    limit = size;
}

// Limit is only recorded here: reads and writes are bounded by capacity, not by it.
void Buffer::flip() {
    limit = offset;
    offset = 0;
}

// [SECTION] Bounds

bool Buffer::inBlock(int64_t pos, int64_t n) const {
    // The 64-bit arithmetic keeps pos + n from overflowing when the offset is near the 32-bit
    // maximum.
    return data != nullptr && pos >= 0 && pos + n <= capacity;
}

// Does no check of its own; callers test inBlock first. Bytes 34 12 (hex) give 0x1234, as the
// highest byte is taken first and shifted up.
uint64_t Buffer::load(int64_t pos, int n) const {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | data[pos + i];
    return v;
}

void Buffer::advance(int64_t n) {
    // Stopping at capacity means that once the end is reached, every further read gives 0.
    offset = static_cast<int32_t>(std::min<int64_t>(int64_t(offset) + n, capacity));
}

uint64_t Buffer::read(int n) {
    const uint64_t v = inBlock(offset, n) ? load(offset, n) : 0;
    advance(n);
    return v;
}

void Buffer::write(uint64_t v, int n) {
    // A value that does not fit whole is not written in part.
    if (inBlock(offset, n)) {
        for (int i = 0; i < n; ++i) data[offset + i] = static_cast<unsigned char>(v >> (8 * i));
    }
    advance(n);
}

// [SECTION] Writes

void Buffer::putInt8(int8_t v) {
    write(static_cast<uint8_t>(v), 1);
}
void Buffer::putInt16(int16_t v) {
    write(static_cast<uint16_t>(v), 2);
}
void Buffer::putInt32(int32_t v) {
    write(static_cast<uint32_t>(v), 4);
}
void Buffer::putInt64(int64_t v) {
    write(static_cast<uint64_t>(v), 8);
}

// Writes a 16-bit length and then the bytes without a terminator, as getString expects: "abc"
// takes 5 bytes.
void Buffer::putString(const char* s) {
    const size_t length = std::strlen(s);
    putInt16(static_cast<int16_t>(length));
    for (size_t i = 0; i < length; ++i) putInt8(static_cast<int8_t>(s[i]));
}

// [SECTION] Loading

bool Buffer::readData(const char* path) {
    Destroy();
    ssize_t length = 0;
    data = darir_orer::AssetRead(path, &length);
    size = data != nullptr ? static_cast<int32_t>(length) : 0;
    capacity = size;
    offset = 0;
    return data != nullptr;
}

int Buffer::readExcel(const char* path) {
    readData(path);
    // If loading failed, capacity is 0 and this reads 0, so the caller sees an empty sheet.
    readNumber = getInt16();
    return readNumber;
}

// [SECTION] Reads

int32_t Buffer::getInt8() {
    return static_cast<int8_t>(read(1));
}
int32_t Buffer::getInt16() {
    return static_cast<int16_t>(read(2));
}
int32_t Buffer::getInt32() {
    return static_cast<int32_t>(read(4));
}
int64_t Buffer::getInt64() {
    return static_cast<int64_t>(read(8));
}

// dst needs room for max + 1 bytes, because the terminator follows up to max kept ones. With a
// stored length of 10 and max 4, four bytes are copied and the offset still moves by 10.
void Buffer::getString(char* dst, int max) {
    // A negative length from a damaged block counts as an empty string
    const int n = std::max(getInt16(), 0);
    const int kept = std::clamp(n, 0, std::max(max, 0));
    if (inBlock(offset, kept)) {
        std::memcpy(dst, data + offset, size_t(kept));
        dst[kept] = 0;
    } else {
        dst[0] = 0;
    }
    // The part beyond max is skipped whole
    advance(n);
}

void Buffer::goOffset(int row) {
    const int64_t entry = int64_t(row) * 4;
    // Row 3 takes its position from bytes 12 to 15; an entry outside the block sends the offset to
    // 0.
    offset = inBlock(entry, 4) ? static_cast<int32_t>(load(entry, 4)) : 0;
}

bool Buffer::isNextData(int row) {
    const int64_t entry = (int64_t(row) + 1) * 2;
    const int32_t v = inBlock(entry, 2) ? static_cast<int16_t>(load(entry, 2)) : 0;
    return offset < v && offset < size;
}

void Buffer::getExcelString(char* dst, int max) {
    // Read before max is checked, so the offset passes the cell whatever the destination size.
    const std::string text = getExcelString();
    if (max <= 0) return;  // No place to write to
    // The last two places of the destination are always cleared, so at most max - 2
    // bytes of the cell are kept and the terminator stays inside the destination.
    const int kept = std::clamp(static_cast<int>(text.size()), 0, std::max(max - 2, 0));
    // With max 8 and a cell of 10 bytes, 6 are copied and places 6 and 7 hold zeros.
    std::memcpy(dst, text.data(), size_t(kept));
    dst[kept] = 0;
    dst[max - 1] = 0;
    if (max >= 2) dst[max - 2] = 0;
}

std::string Buffer::getExcelString() {
    if (!inBlock(offset, 1)) {
        advance(1);
        return {};
    }
    const unsigned char* begin = data + offset;
    const unsigned char* end = data + capacity;
    const unsigned char* zero = std::find(begin, end, 0);
    // A cell without its 0 byte inside the block reads as empty
    if (zero == end) {
        advance(end - begin);
        return {};
    }
    std::string text(reinterpret_cast<const char*>(begin), size_t(zero - begin));
    // The extra 1 steps over the 0 byte to the start of the next cell.
    advance(int64_t(text.size()) + 1);
    return text;
}

// [SECTION] Scrambling

void Buffer::encord_xor(Buffer* target, int start, int count, uint8_t key) {
    if (target == nullptr || count <= 0) return;
    // The sum wraps at 256 to stay within a byte.
    const auto oddKey = static_cast<uint8_t>((key + settings::XOR_ADDEND) % 256);
    // The range is cut to the block: start -2 with count 5 changes bytes 0 to 2.
    const int64_t first = std::max<int64_t>(start, 0);
    const int64_t last = std::min<int64_t>(int64_t(start) + count, target->capacity);
    // The key depends on the position in the block, not on the distance from start, so a range can
    // be processed in pieces with the same result.
    for (int64_t i = first; i < last; ++i) target->data[i] ^= (i % 2 == 0) ? key : oddKey;
}

void Buffer::decord_xor(Buffer* target, int count, uint8_t key) {
    // XOR with the same keys undoes itself, so unscrambling is a second pass from byte 0.
    encord_xor(target, 0, count, key);
}
