// darir_orer encoded assets: XXTEA against vectors worked out by hand from the cipher's
// definition, the length check, zlib and gzip streams, the XOR helper, and reading a
// .pdx file from the assets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "blocks_settings.h"
#include "util/Encoded.h"
#include "util_test_dir.h"

namespace {

using darir_orer::Bytes;

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes fromHex(const std::string& hex) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<signed char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Bytes that look random but repeat from run to run (and compress poorly).
Bytes noise(size_t length, uint32_t seed) {
    Bytes bytes(length);
    for (auto& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<signed char>(seed >> 24);
    }
    return bytes;
}

// [SECTION] XXTEA

// Computed with a separate scratch program written from Wheeler and Needham's
// description (it reproduces the published all-zero check value 053704ab 575d8c80).
TEST(Xxtea, MatchesVectorsWorkedOutIndependently) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipherHex;
    };
    const Case cases[] = {
        {"0123456789abcdef", "Oxbow Blocks", "861427aacebb365fdfc0cc59edba0141"},
        {"0123456789abcdefIGNORED", "Oxbow Blocks",
         "861427aacebb365fdfc0cc59edba0141"},          // Only 16 bytes count
        {"key", "hello", "6e3cff4b67f75e4c6bd3c86e"},  // Zero-padded key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Bytes cipher;
        darir_orer::xxtea_encrypt(c.key, std::string(c.plain), cipher);
        EXPECT_EQ(cipher, fromHex(c.cipherHex));
        Bytes plain;
        darir_orer::xxtea_decrypt(c.key, fromHex(c.cipherHex), plain);
        EXPECT_EQ(plain, bytesOf(c.plain));
    }
}

TEST(Xxtea, RoundTripsEveryLengthAndFramesItInWholeWords) {
    const std::string key = settings::ASSET_KEY;
    for (size_t length = 1; length <= 80; ++length) {
        SCOPED_TRACE(length);
        const Bytes plain = noise(length, static_cast<uint32_t>(length));
        Bytes cipher;
        darir_orer::xxtea_encrypt(key, plain, cipher);
        EXPECT_EQ(cipher.size(), ((length + 3) / 4 + 1) * 4);
        Bytes back;
        darir_orer::xxtea_decrypt(key, cipher, back);
        ASSERT_EQ(back, plain);

        Bytes fromPointer;
        darir_orer::xxtea_encrypt(key, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                                  fromPointer);
        EXPECT_EQ(fromPointer, cipher);
    }
}

// Two words "abcdefgh" followed by a chosen stored length, enciphered under
// "0123456789abcdef" by the scratch program: only 5..8 fit three words.
TEST(Xxtea, StoredLengthMustFitTheWords) {
    struct Case {
        uint32_t stored;
        const char* cipherHex;
        const char* plain;  // Null: the result is empty
    };
    const Case cases[] = {
        {4, "720d78d298718b2ba52ef8aa", nullptr},
        {5, "2b04e8a22b9d7bf103612bc2", "abcde"},
        {8, "82826a953eb451c276e71f23", "abcdefgh"},
        {9, "f0047d811565620446b51bb3", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Bytes out = bytesOf("stale");
        darir_orer::xxtea_decrypt("0123456789abcdef", fromHex(c.cipherHex), out);
        EXPECT_EQ(out, c.plain ? bytesOf(c.plain) : Bytes());
    }
}

TEST(Xxtea, TooShortInputsGiveNothing) {
    Bytes out = bytesOf("stale");
    darir_orer::xxtea_encrypt("k", Bytes(), out);
    EXPECT_TRUE(out.empty());
    out = bytesOf("stale");
    darir_orer::xxtea_decrypt("k", Bytes(), out);
    EXPECT_TRUE(out.empty());
    out = bytesOf("stale");
    darir_orer::xxtea_decrypt("k", fromHex("01020304"), out);  // One word: no room for a length
    EXPECT_TRUE(out.empty());
}

// [SECTION] Compression

TEST(Compression, AppendsAStreamThatInflatesBack) {
    // Larger than the 131072-byte output buffer, so it fills several times.
    const Bytes plain = noise(300000, 7);
    Bytes out = {1, 2, 3};
    darir_orer::compressMemory(plain, out);
    ASSERT_GT(out.size(), 131072u + 3);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(out[3], 0x78);  // The zlib header

    Bytes inflated;
    darir_orer::uncompressZip(Bytes(out.begin() + 3, out.end()), inflated);
    EXPECT_EQ(inflated, plain);

    Bytes same;
    darir_orer::compressZip(plain, same);
    EXPECT_EQ(same, Bytes(out.begin() + 3, out.end()));
}

TEST(Compression, InflatesGzipAndRefusesDamagedStreams) {
    Bytes out;
    // gzip of "hello gzip", made with Python's gzip module.
    darir_orer::uncompressZip(fromHex("1f8b0800000000000203cb48cdc9c95748afca2c0000196ad2df0a000000"), out);
    EXPECT_EQ(out, bytesOf("hello gzip"));

    Bytes stream;
    darir_orer::compressMemory(noise(5000, 3), stream);
    const Bytes damaged[] = {Bytes(stream.begin(), stream.begin() + stream.size() / 2),
                             bytesOf("not a stream"), Bytes()};
    for (const Bytes& in : damaged) {
        SCOPED_TRACE(in.size());
        out = bytesOf("stale");
        darir_orer::uncompressZip(in, out);
        EXPECT_TRUE(out.empty());
    }
}

// [SECTION] XOR

TEST(Encode, XorsWithTheRepeatingKey) {
    const Bytes in = bytesOf("ABCDE");
    Bytes out;
    darir_orer::encode(in, out, Bytes{1, 2});
    EXPECT_EQ(out, (Bytes{'A' ^ 1, 'B' ^ 2, 'C' ^ 1, 'D' ^ 2, 'E' ^ 1}));
    Bytes back;
    darir_orer::encode(out, back, Bytes{1, 2});
    EXPECT_EQ(back, in);

    darir_orer::encode(in, out, Bytes());
    EXPECT_EQ(out, in);
    darir_orer::encode(Bytes(), out, Bytes{1});
    EXPECT_TRUE(out.empty());
}

// [SECTION] Encoded files

class EncodedFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ox::FileUtils::getInstance()->setSearchPaths({});
        ox::FileUtils::getInstance()->setAssetsRoot(dir.make("assets/"));
    }

    // Stores plain the way encoded assets are made: compressed, then enciphered.
    void encodedAsset(const std::string& name, const Bytes& plain) {
        Bytes compressed;
        darir_orer::compressMemory(plain, compressed);
        Bytes cipher;
        darir_orer::xxtea_encrypt(settings::ASSET_KEY, compressed, cipher);
        dir.writeText("assets/" + name, std::string(cipher.begin(), cipher.end()));
    }

    TestDir dir;
};

TEST_F(EncodedFileTest, ReadsTheMappedCopyAndFallsBackToThePlainOne) {
    encodedAsset("res/title.pdx", bytesOf("encoded title"));
    dir.writeText("assets/plain/title.png", "plain title");
    dir.writeText("assets/plain/font.ttf", "plain font");
    dir.writeText("assets/res/font.ttf", "not encoded");

    Bytes bytes;
    ASSERT_TRUE(darir_orer::readEncodedFile("title.png", "res", bytes));
    EXPECT_EQ(bytes, bytesOf("encoded title"));
    ASSERT_TRUE(darir_orer::readEncodedFileOrDefaultFile("title.png", "res", "plain", bytes));
    EXPECT_EQ(bytes, bytesOf("encoded title"));

    // ttf has no encoded form.
    EXPECT_FALSE(darir_orer::readEncodedFile("font.ttf", "res", bytes));
    ASSERT_TRUE(darir_orer::readEncodedFileOrDefaultFile("font.ttf", "res", "plain", bytes));
    EXPECT_EQ(bytes, bytesOf("plain font"));

    EXPECT_FALSE(darir_orer::readEncodedFileOrDefaultFile("", "res", "plain", bytes));
}

TEST_F(EncodedFileTest, UnreadableEncodedCopiesAreRefused) {
    // Bytes that are no cipher of ours, a cipher of something that is not zlib, and an empty file.
    dir.writeText("assets/res/garbage.pdx", std::string(40, '\x5a'));
    Bytes cipher;
    darir_orer::xxtea_encrypt(settings::ASSET_KEY, std::string("not zlib at all"), cipher);
    dir.writeText("assets/res/not_zlib.jdx", std::string(cipher.begin(), cipher.end()));
    dir.writeText("assets/res/empty.xdx", "");
    dir.writeText("assets/plain/garbage.png", "plain copy");

    for (const char* name : {"garbage.png", "not_zlib.json", "empty.xml", "missing.png"}) {
        SCOPED_TRACE(name);
        Bytes bytes;
        EXPECT_FALSE(darir_orer::readEncodedFile(name, "res", bytes));
    }
    Bytes bytes;
    ASSERT_TRUE(darir_orer::readEncodedFileOrDefaultFile("garbage.png", "res", "plain", bytes));
    EXPECT_EQ(bytes, bytesOf("plain copy"));
}

}  // namespace
