// darir_orer encoded asset files: reading them, zlib compression, XXTEA and the XOR helper.
#include "util/Encoded.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "blocks_settings.h"

namespace darir_orer {

namespace {

// [SECTION] Encoded file names

const std::map<std::string, std::string>& encodedExtensions() {
    // Extensions are looked up without a dot and in lower case, while the replacements carry their
    // own dot. The table is built on the first call and shared afterwards.
    static const std::map<std::string, std::string> table = {
        {"atlas", ".adx"}, {"json", ".jdx"},  {"png", ".pdx"}, {"lua", ".ldx"},
        {"xml", ".xdx"},   {"plist", ".plx"}, {"vsh", ".vdx"}, {"fsh", ".fdx"},
    };
    return table;
}

// [SECTION] XXTEA (Corrected Block TEA of Wheeler and Needham)

constexpr uint32_t kDelta = 0x9e3779b9;
using Key = std::array<uint32_t, 4>;
using Words = std::vector<uint32_t>;

// The first 16 bytes of key, zero-padded, as little-endian words.
Key keyWords(const std::string& key) {
    // A longer key is cut, so two keys that share their first 16 bytes act the same. Byte 5, for
    // example, lands in word 1, shifted left by 8.
    std::array<unsigned char, 16> bytes{};
    std::memcpy(bytes.data(), key.data(), std::min(key.size(), bytes.size()));
    Key words{};
    for (size_t i = 0; i < bytes.size(); ++i) words[i / 4] |= uint32_t{bytes[i]} << (8 * (i % 4));
    return words;
}

// Little-endian words, the last one zero-padded; with appendLength the byte length
// follows as one more word.
Words toWords(const unsigned char* data, size_t length, bool appendLength) {
    // Rounds up to whole words: 5 bytes need 2 words, or 3 with the length appended.
    const size_t n = (length + 3) / 4;
    Words words(n + (appendLength ? 1 : 0), 0);
    for (size_t i = 0; i < length; ++i) words[i / 4] |= uint32_t{data[i]} << (8 * (i % 4));
    if (appendLength) words[n] = static_cast<uint32_t>(length);
    return words;
}

// length must not exceed four times the number of words. It may be less, which is how decryption
// drops the padding and the length word.
void toBytes(const Words& words, size_t length, Bytes& out) {
    out.resize(length);
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<signed char>(words[i / 4] >> (8 * (i % 4)));
}

// The shared XXTEA step, where y is the following word and z the preceding one, wrapping at the
// ends. The low bits of p combined with e pick the key word: p = 5 and e = 3 give 1 ^ 3 = 2. Both
// directions must use exactly this expression to cancel out.
uint32_t mix(uint32_t sum, uint32_t y, uint32_t z, size_t p, uint32_t e, const Key& k) {
    return ((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

// Both need n >= 2 words.
void encipher(Words& v, const Key& k) {
    const size_t n = v.size();
    // Short blocks get more rounds: 2 words take 6 + 26 = 32, and 53 or more take 6.
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    do {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        for (size_t p = 0; p < n - 1; ++p) {
            const uint32_t y = v[p + 1];
            // z carries the word just changed into the next step, so the words must be handled in
            // ascending order.
            z = v[p] += mix(sum, y, z, p, e, k);
        }
        // The last word wraps round to v[0], which this round has already changed.
        const uint32_t y = v[0];
        z = v[n - 1] += mix(sum, y, z, n - 1, e, k);
    } while (--rounds != 0);
}

void decipher(Words& v, const Key& k) {
    const size_t n = v.size();
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    // Starts from the sum encipher ended with, wrapping at 32 bits in the same way, then steps it
    // down. The words are also undone in reverse, last to first, so each step sees the neighbours
    // encipher used.
    uint32_t sum = rounds * kDelta;
    uint32_t y = v[0];
    do {
        const uint32_t e = (sum >> 2) & 3;
        for (size_t p = n - 1; p > 0; --p) {
            const uint32_t z = v[p - 1];
            y = v[p] -= mix(sum, y, z, p, e, k);
        }
        const uint32_t z = v[n - 1];
        y = v[0] -= mix(sum, y, z, 0, e, k);
        sum -= kDelta;
    } while (--rounds != 0);
}

// Bytes holds signed chars; the unsigned view keeps values from 0x80 up from being sign-extended
// when they are widened into words.
const unsigned char* bytePointer(const Bytes& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

}  // namespace

// [SECTION] Reading encoded files

bool readEncodedFile(const std::string& fileName, const std::string& folder, Bytes& bytes) {
    // An extension outside the table fails here, before any file is read.
    const auto mapped = encodedExtensions().find(getExtensionName(fileName));
    if (mapped == encodedExtensions().end()) return false;
    const std::string encodedName = folder + "/" + getBaseName(fileName) + mapped->second;

    Bytes encoded;
    if (!readWithLanguage(encodedName, encoded)) return false;
    Bytes compressed;
    // Decryption comes before inflation, so the stored file must have been compressed first and
    // encrypted second. A failed decryption leaves compressed empty.
    xxtea_decrypt(settings::ASSET_KEY, encoded, compressed);
    if (compressed.empty()) return false;
    uncompressZip(compressed, bytes);
    // An asset that inflates to nothing counts as a failure too.
    return !bytes.empty();
}

bool readDefaultFile(const std::string& fileName, const std::string& folder, Bytes& bytes) {
    return readWithLanguage(folder + "/" + fileName, bytes);
}

bool readEncodedFileOrDefaultFile(const std::string& fileName, const std::string& encodedFolder,
                                  const std::string& defaultFolder, Bytes& bytes) {
    if (fileName.empty()) return false;
    // Any failure of the encoded copy, damage included, falls back to the plain file.
    if (readEncodedFile(fileName, encodedFolder, bytes)) return true;
    return readDefaultFile(fileName, defaultFolder, bytes);
}

// [SECTION] Compression

void compressMemory(const Bytes& in, Bytes& out) {
    constexpr size_t kChunk = 131072;
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) return;
    // Output is appended to what out already holds, and this size is what a failure restores. in
    // and out must be different vectors, since growing out could move the input under zlib.
    const size_t kept = out.size();
    std::vector<unsigned char> buffer(kChunk);
    stream.next_in = const_cast<Bytef*>(bytePointer(in));
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = buffer.data();
    stream.avail_out = kChunk;
    // Moves what the buffer holds to out and empties it.
    const auto drain = [&] {
        out.insert(out.end(), buffer.data(), buffer.data() + (kChunk - stream.avail_out));
        stream.next_out = buffer.data();
        stream.avail_out = kChunk;
    };

    int status = Z_OK;
    while (status == Z_OK && stream.avail_in > 0) {
        status = deflate(&stream, Z_NO_FLUSH);
        // deflate needs output room to make progress, so a full buffer is emptied before the next
        // call.
        if (stream.avail_out == 0) drain();
    }
    // Z_FINISH is repeated until zlib reports the end of the stream; the last, partly filled
    // buffer is drained then. Empty input skips the first loop and still yields a valid stream
    // here.
    while (status == Z_OK) {
        status = deflate(&stream, Z_FINISH);
        if (stream.avail_out == 0 || status == Z_STREAM_END) drain();
    }
    deflateEnd(&stream);
    if (status != Z_STREAM_END) out.resize(kept);  // No half stream behind the old bytes
}

void compressZip(const Bytes& in, Bytes& out) {
    compressMemory(in, out);
}

void uncompressZip(const Bytes& in, Bytes& out) {
    constexpr size_t kChunk = 131072;
    // Unlike compressZip, this replaces the contents of out. in must be another vector, or its
    // data would be lost here.
    out.clear();
    z_stream stream{};
    // 15 + 32: the largest window, with the zlib or gzip header detected.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return;
    std::vector<unsigned char> buffer(kChunk);
    stream.next_in = const_cast<Bytef*>(bytePointer(in));
    stream.avail_in = static_cast<uInt>(in.size());

    int status = Z_OK;
    while (status == Z_OK) {
        // Every pass starts with an empty buffer, so the output size need not be known beforehand.
        stream.next_out = buffer.data();
        stream.avail_out = kChunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_OK || status == Z_STREAM_END)
            out.insert(out.end(), buffer.data(), buffer.data() + (kChunk - stream.avail_out));
    }
    inflateEnd(&stream);
    // A damaged or cut-off stream (Z_BUF_ERROR once the input runs out) gives nothing.
    if (status != Z_STREAM_END) out.clear();
}

// [SECTION] XXTEA wrappers

void xxtea_encrypt(const std::string& key, const unsigned char* in, size_t length, Bytes& out) {
    out.clear();
    // The length is stored in a 32-bit word, which sets the upper limit. Even one byte gives two
    // words with the length appended, enough for encipher.
    if (in == nullptr || length == 0 || length > std::numeric_limits<uint32_t>::max()) return;
    Words words = toWords(in, length, true);
    encipher(words, keyWords(key));
    // The padding and the length word are kept, so the output is a multiple of four bytes: 5 bytes
    // in give 12 out.
    toBytes(words, words.size() * 4, out);
}

void xxtea_encrypt(const std::string& key, const Bytes& in, Bytes& out) {
    xxtea_encrypt(key, bytePointer(in), in.size(), out);
}

void xxtea_encrypt(const std::string& key, const std::string& in, Bytes& out) {
    xxtea_encrypt(key, reinterpret_cast<const unsigned char*>(in.data()), in.size(), out);
}

void xxtea_decrypt(const std::string& key, const Bytes& in, Bytes& out) {
    out.clear();
    Words words = toWords(bytePointer(in), in.size(), false);
    // Fewer than 5 bytes make fewer than two words, too few for decipher; out stays empty.
    if (words.size() < 2) return;
    decipher(words, keyWords(key));
    // The last word is the plain length; it must fit the words before it.
    const size_t room = (words.size() - 1) * 4;
    const uint32_t length = words.back();
    // Padding adds at most 3 bytes: with 3 words room is 8, so only lengths 5 to 8 pass. A wrong
    // key usually fails this test and leaves out empty, but it is no full integrity check.
    if (length < room - 3 || length > room) return;
    toBytes(words, length, out);
}

// [SECTION] Repeating-key XOR

void encode(const Bytes& in, Bytes& out, const Bytes& key) {
    // An empty key copies the input and avoids a remainder by zero below.
    if (key.empty()) {
        out = in;
        return;
    }
    out.resize(in.size());
    // The key repeats from its start, and applying the same key twice restores the input. in and
    // out may be the same vector, because each byte is read before it is overwritten.
    for (size_t i = 0; i < in.size(); ++i) out[i] = static_cast<signed char>(in[i] ^ key[i % key.size()]);
}

}  // namespace darir_orer
