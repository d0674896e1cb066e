// Buffer: one owned block of bytes with a cursor and little-endian typed reads and writes;
// reads the game's data sheets (record count, row start table, untagged cells).
//
// Every read and write stays inside the block: one that would pass its end reads 0 (or
// an empty string), writes nothing, and leaves the cursor at the end of the block.
#pragma once

#include <cstdint>
#include <string>

class Buffer final {
  public:
    Buffer() = default;
    ~Buffer();  // Releases the block
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    [[nodiscard]] virtual int getOffset() const;      // The cursor
    [[nodiscard]] virtual int getSize() const;        // Length of the block loaded from a file
    [[nodiscard]] virtual int getLimit() const;       // End mark of Create, clear and flip
    [[nodiscard]] virtual int getReadNumber() const;  // Record count of the last data sheet read

    void Destroy();      // Releases the block; the other fields stay
    void Create(int n);  // A new writable block of n bytes; limit n, cursor 0
    void clear();        // Cursor 0, limit = size
    void flip();         // Limit = cursor, then cursor 0

    void putInt8(int8_t v);
    void putInt16(int16_t v);
    void putInt32(int32_t v);
    void putInt64(int64_t v);
    void putString(const char* s);  // 16-bit length, then the bytes, no terminator

    bool readData(const char* path);  // The whole file as the block; false when it cannot be read
    int readExcel(const char* path);  // readData, then the record count at offset 0
    [[nodiscard]] int getReadNum() const;

    int32_t getInt8();   // Sign-extended
    int32_t getInt16();  // Sign-extended
    int32_t getInt32();
    int64_t getInt64();
    void getString(char* dst, int max);       // Counted string; keeps up to max bytes, skips the rest
    void goOffset(int row);                   // Cursor to the first cell of a data sheet row
    bool isNextData(int row);                 // The cursor is before the 16-bit value at 2 (row + 1)
    void getExcelString(char* dst, int max);  // Zero-terminated cell; keeps up to max - 2 bytes
    std::string getExcelString();

    // Alternating XOR over target's bytes start..start + count - 1: key at even indices,
    // key + the build's addend at odd ones (indices counted from the block's start).
    void encord_xor(Buffer* target, int start, int count, uint8_t key);
    void decord_xor(Buffer* target, int count, uint8_t key);  // encord_xor from byte 0

  private:
    [[nodiscard]] bool inBlock(int64_t pos, int64_t n) const;
    [[nodiscard]] uint64_t load(int64_t pos, int n) const;  // Little-endian, inside the block
    uint64_t read(int n);                                   // At the cursor; 0 outside the block
    void write(uint64_t v, int n);                          // At the cursor; nothing outside it
    void advance(int64_t n);                                // Cursor on by n, never past the end

    unsigned char* data = nullptr;
    int32_t offset = 0;
    int32_t size = 0;
    int32_t limit = 0;
    int32_t readNumber = 0;
    int32_t capacity = 0;  // Bytes in the block (size after a load, n after Create)
};
