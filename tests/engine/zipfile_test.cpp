// The zip reader over an archive made here with minizip's writer.
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "EngineFixture.h"

namespace {

using namespace ox;

// Adds name with content; method 0 stores, Z_DEFLATED compresses.
bool addEntry(zipFile zip, const std::string& name, const std::string& content, int method) {
    // Value-initialised, so the entry's date and attributes are all zero.
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                            method ? Z_BEST_COMPRESSION : 0) != ZIP_OK)
        return false;
    // The result is kept instead of returned at once, so that the entry is closed even after a
    // failed write.
    const bool written = zipWriteInFileInZip(zip, content.data(), unsigned(content.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

// Reads an entry into a string and reports its presence separately, because an absent entry and an
// empty one both give an empty text. Only the null block marks absence.
std::string readBlock(const ZipFile& zip, const std::string& name, bool& found) {
    ssize_t size = -1;
    unsigned char* block = zip.getFileData(name, &size);
    found = block != nullptr;
    std::string text(block ? reinterpret_cast<char*>(block) : "", block ? size_t(size) : 0);
    // getFileData hands the block over to its caller; freeing null does nothing.
    std::free(block);
    return text;
}

// How far the process's peak of address space grows (in KiB) while work runs, measured
// in a child process so that earlier peaks do not hide it.
long peakGrowthKb(const std::function<void()>& work) {
    // VmPeak is a high-water mark that does not fall when memory is released, so even a block
    // freed within work is seen. The result is 0 if the line is not there.
    const auto vmPeak = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmPeak:", 0) == 0) return std::stol(line.substr(7));
        return 0L;
    };
    // The child has its own copy of memory, so its result can come back only through this pipe.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        const long before = vmPeak();
        work();
        const long growth = vmPeak() - before;
        (void)!write(pipeFds[1], &growth, sizeof growth);
        // _exit ends the child here, without running exit handlers or flushing output buffers
        // copied from the parent, and without going on with the tests.
        _exit(0);
    }
    long growth = -1;
    // An incomplete answer becomes -1, which the caller's check for growth >= 0 turns into a
    // failure.
    if (read(pipeFds[0], &growth, sizeof growth) != long(sizeof growth)) growth = -1;
    close(pipeFds[0]);
    close(pipeFds[1]);
    waitpid(child, nullptr, 0);
    return growth;
}

// Overwrites the 32-bit field at offset after every occurrence of signature.
void patchAfterEach(std::string& archive, const std::string& signature, size_t offset, uint32_t value) {
    // The offset counts from the first byte of the signature. The value is written lowest byte
    // first: 40 << 20 is 0x02800000 and becomes 00 00 80 02.
    for (size_t at = archive.find(signature); at != std::string::npos; at = archive.find(signature, at + 1))
        for (int i = 0; i < 4; ++i) archive[at + offset + i] = char(value >> (8 * i));
}

// Gives each test a fresh archive with a stored, a deflated and an empty entry, so a test may
// overwrite the file at path_ freely.
class ZipFileTest : public oxtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Makes 18890 bytes: 10 lines of 7, 90 of 8, 900 of 9 and 1000 of 10.
        for (int i = 0; i < 2000; ++i) big_ += "line " + std::to_string(i) + "\n";
        path_ = scratch_.file("pack.zip");
        zipFile zip = zipOpen(path_.c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(zip, nullptr);
        ASSERT_TRUE(addEntry(zip, "DataSheet/stored.txt", "STORED-CONTENT-0123456789", 0));
        ASSERT_TRUE(addEntry(zip, "DataSheet/big.txt", big_, Z_DEFLATED));
        ASSERT_TRUE(addEntry(zip, "empty.bin", "", Z_DEFLATED));
        // zipClose writes the central directory, without which the file is not a complete archive.
        ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    }
    std::string path_;
    std::string big_;
};

TEST_F(ZipFileTest, ReadsStoredAndDeflatedEntries) {
    ZipFile zip(path_);
    ASSERT_TRUE(zip.isOpen());
    bool found = false;
    EXPECT_EQ(readBlock(zip, "DataSheet/stored.txt", found), "STORED-CONTENT-0123456789");
    EXPECT_TRUE(found);
    EXPECT_EQ(readBlock(zip, "DataSheet/big.txt", found), big_);
    EXPECT_TRUE(found);
    EXPECT_EQ(readBlock(zip, "empty.bin", found), "");
    EXPECT_TRUE(found) << "an empty entry is still an entry";
}

TEST_F(ZipFileTest, MissingEntriesAndBadArchivesGiveNothing) {
    ZipFile zip(path_);
    // Starts as true, so the checks for false show that readBlock cleared it.
    bool found = true;
    EXPECT_FALSE(zip.fileExists("datasheet/stored.txt")) << "names are case-sensitive";
    EXPECT_FALSE(zip.fileExists(""));
    readBlock(zip, "nothing.txt", found);
    EXPECT_FALSE(found);

    std::ofstream(scratch_.file("not.zip")) << "plain text, no archive";
    ZipFile notZip(scratch_.file("not.zip"));
    EXPECT_FALSE(notZip.isOpen());
    EXPECT_FALSE(notZip.fileExists("DataSheet/stored.txt"));
    readBlock(notZip, "DataSheet/stored.txt", found);
    EXPECT_FALSE(found);
    EXPECT_FALSE(ZipFile(scratch_.file("missing.zip")).isOpen());
}

TEST_F(ZipFileTest, ADamagedEntryIsRejected) {
    std::stringstream bytes;
    bytes << std::ifstream(path_, std::ios::binary).rdbuf();
    std::string archive = bytes.str();
    // The text can be found in the raw archive only because this entry is stored, not deflated.
    const size_t at = archive.find("STORED-CONTENT");
    ASSERT_NE(at, std::string::npos);
    archive[at] = 'X';  // The checksum no longer matches
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << archive;

    ZipFile zip(path_);
    bool found = true;
    readBlock(zip, "DataSheet/stored.txt", found);
    EXPECT_FALSE(found);
    EXPECT_EQ(readBlock(zip, "DataSheet/big.txt", found), big_) << "the other entries still read";
}

// Sizes a header declares decide nothing until they are checked against the archive:
// the entry reads as absent and no memory is set aside for it.
TEST_F(ZipFileTest, DeclaredSizesBeyondTheArchiveAreRefused) {
    std::stringstream bytes;
    bytes << std::ifstream(path_, std::ios::binary).rdbuf();
    const std::string original = bytes.str();
    struct Case {
        const char* name;
        size_t localOffset, centralOffset;  // Of the size field in each header
        uint32_t value;
    };
    // Both headers get the same false size, so a refusal cannot come from the two disagreeing.
    // Deflate gives at most about 1032 bytes for one: even 18890 compressed bytes could yield only
    // some 19.5 million, well under 40 MiB.
    const Case cases[] = {
        {"4 GiB uncompressed", 22, 24, 0xFFFFFFF0u},
        {"40 MiB, more than deflate can give", 22, 24, 40u << 20},
        {"compressed larger than the archive", 18, 20, 1u << 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string archive = original;
        patchAfterEach(archive, "PK\x03\x04", c.localOffset, c.value);
        patchAfterEach(archive, "PK\x01\x02", c.centralOffset, c.value);
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << archive;
        ZipFile zip(path_);
        ASSERT_TRUE(zip.isOpen());
        bool found = true;
        // The child changes only its own copy of found, which is why the entry is read again below
        // in this process.
        const long growth = peakGrowthKb([&] { readBlock(zip, "DataSheet/big.txt", found); });
        EXPECT_GE(growth, 0);
        // 16 MiB leaves room for ordinary allocations but lies below the smallest declared size,
        // 40 MiB.
        EXPECT_LT(growth, 16 * 1024) << "KiB taken for a lying entry";
        readBlock(zip, "DataSheet/big.txt", found);
        EXPECT_FALSE(found);
    }
}

}  // namespace
