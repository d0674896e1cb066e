// The screenshot writer's PNG encoder: Paeth-filtered rows, deflated with runs and
// literals under Huffman codes made per block, in PNG chunks.
#include "render/FastPng.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "render/Rasterizer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// An AVX2 form of the row filter, taken when the drawing takes its AVX2 forms (where the
// processor has it, unless the baseline is asked for: render::useVectors).
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define OX_PNG_AVX2 1
#include <immintrin.h>
#else
#define OX_PNG_AVX2 0
#endif

namespace ox::render::detail {
namespace {

// [SECTION] Deflate symbols

constexpr int kLitLenSymbols = 286;  // 0..255 literals, 256 the block's end, 257..285 lengths
constexpr int kEndOfBlock = 256;
constexpr int kMinRun = 3;
constexpr int kMaxRun = 258;
constexpr int kMaxCodeBits = 15;   // literal/length and distance codes
constexpr int kMaxLengthBits = 7;  // the code that sends the code lengths
// A block ends at the first row end after this many symbols: about what zlib keeps, so
// the codes follow the picture's parts while their tables stay a small share of the file.
constexpr size_t kBlockSymbols = 1 << 15;

// The length symbols' first lengths and extra bits.
constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The order in which a block's header gives the code lengths' own code lengths.
constexpr std::array<uint8_t, 19> kLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                  11, 4,  12, 3, 13, 2, 14, 1, 15};

// For every run length, the index of its length symbol (its symbol is 257 + index).
constexpr std::array<uint8_t, kMaxRun + 1> kLengthIndex = [] {
    std::array<uint8_t, kMaxRun + 1> index{};
    for (int s = 0; s < 29; ++s) {
        const int last = s == 28 ? kMaxRun : kLengthBase[s + 1] - 1;
        for (int len = kLengthBase[s]; len <= last; ++len) index[len] = uint8_t(s);
    }
    return index;
}();

// [SECTION] Huffman codes

// Code lengths of at most limit bits for the symbols of freq (a zero frequency gets no
// code) that make a complete prefix code: at least two symbols must be used. The lengths
// of an optimal code, where one is longer than limit, are cut to limit and the code made
// whole again by lengthening the longest codes below limit, one by one.
void codeLengths(const uint32_t* freq, int symbols, int limit, uint8_t* lengths) {
    std::array<std::pair<uint32_t, uint16_t>, kLitLenSymbols> leaves;
    int used = 0;
    for (int s = 0; s < symbols; ++s) {
        lengths[s] = 0;
        if (freq[s] != 0) leaves[size_t(used++)] = {freq[s], uint16_t(s)};
    }
    std::sort(leaves.begin(), leaves.begin() + used);

    // Two queues, the leaves by weight and the joined nodes in the order they are made
    // (which is by weight too): the two lightest of their fronts are joined each step.
    std::array<uint32_t, 2 * kLitLenSymbols> weight;
    std::array<uint16_t, 2 * kLitLenSymbols> parent;
    for (int i = 0; i < used; ++i) weight[size_t(i)] = leaves[size_t(i)].first;
    const int nodes = 2 * used - 1;
    int leaf = 0, joined = used;
    const auto lightest = [&](int made) {
        if (leaf < used && (joined >= made || weight[size_t(leaf)] <= weight[size_t(joined)])) return leaf++;
        return joined++;
    };
    for (int made = used; made < nodes; ++made) {
        const int a = lightest(made);
        const int b = lightest(made);
        weight[size_t(made)] = weight[size_t(a)] + weight[size_t(b)];
        parent[size_t(a)] = parent[size_t(b)] = uint16_t(made);
    }
    std::array<uint16_t, 2 * kLitLenSymbols> depth;
    depth[size_t(nodes - 1)] = 0;
    std::array<int, kLitLenSymbols + 1> count{};
    int deepest = 0;
    for (int i = nodes - 2; i >= 0; --i) {
        depth[size_t(i)] = uint16_t(depth[parent[size_t(i)]] + 1);
        if (i < used) {
            ++count[depth[size_t(i)]];
            deepest = std::max<int>(deepest, depth[size_t(i)]);
        }
    }
    if (deepest > limit) {
        for (int d = limit + 1; d <= deepest; ++d) {
            count[size_t(limit)] += count[size_t(d)];
            count[size_t(d)] = 0;
        }
        uint32_t kraft = 0;  // In units of 2^-limit: a complete code sums to 2^limit
        for (int d = 1; d <= limit; ++d) kraft += uint32_t(count[size_t(d)]) << (limit - d);
        // Each step takes one code of limit bits away and splits a shorter one in two.
        for (; kraft > (1u << limit); --kraft) {
            --count[size_t(limit)];
            for (int d = limit - 1; d > 0; --d) {
                if (count[size_t(d)] != 0) {
                    --count[size_t(d)];
                    count[size_t(d + 1)] += 2;
                    break;
                }
            }
        }
        deepest = limit;
    }
    // The longest codes to the rarest symbols.
    int next = 0;
    for (int d = deepest; d > 0; --d)
        for (int k = 0; k < count[size_t(d)]; ++k) lengths[leaves[size_t(next++)].second] = uint8_t(d);
}

// The canonical codes of the given lengths, bit-reversed, as deflate sends a code's
// first bit first into a stream filled from each byte's low bit.
void canonicalCodes(const uint8_t* lengths, int symbols, uint16_t* codes) {
    std::array<int, kMaxCodeBits + 1> perLength{};
    for (int s = 0; s < symbols; ++s) ++perLength[lengths[s]];
    perLength[0] = 0;
    // The first code of each length follows the last of the length before, one bit longer.
    std::array<uint16_t, kMaxCodeBits + 1> first{};
    uint16_t code = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        code = uint16_t((code + perLength[size_t(len - 1)]) << 1);
        first[size_t(len)] = code;
    }
    for (int s = 0; s < symbols; ++s) {
        const int len = lengths[s];
        if (len == 0) {
            codes[s] = 0;
            continue;
        }
        const uint16_t c = first[size_t(len)]++;
        uint16_t reversed = 0;
        for (int b = 0; b < len; ++b) reversed = uint16_t(reversed | (((c >> b) & 1) << (len - 1 - b)));
        codes[s] = reversed;
    }
}

// [SECTION] The deflate stream

// Bits into bytes, each byte filled from its low bit, as deflate sends them. The caller
// makes room first: reserve() before at most that many bytes' worth of put().
class BitWriter {
  public:
    void reserve(size_t bytes) {
        const size_t used = written().size();
        if (buffer_.size() < used + bytes + 8) {  // Eight to spare: put() stores eight at once
            buffer_.resize(used + bytes + 8);
            at_ = buffer_.data() + used;
        }
    }
    void put(uint32_t bits, int count) {  // count at most 32
        putTo(at_, pending_, filled_, bits, count);
    }
    // The symbols' codes, codeOf[s] of bitsOf[s] bits for symbol s, one after another.
    void putEach(const uint16_t* symbols, size_t count, const uint32_t* codeOf, const uint8_t* bitsOf) {
        // Kept in locals for the loop: the bytes it stores could be these members otherwise.
        uint8_t* at = at_;
        uint64_t pending = pending_;
        int filled = filled_;
        for (size_t i = 0; i < count; ++i) putTo(at, pending, filled, codeOf[symbols[i]], bitsOf[symbols[i]]);
        at_ = at;
        pending_ = pending;
        filled_ = filled;
    }
    void alignToByte() {
        for (; filled_ > 0; filled_ -= 8) {
            *at_++ = uint8_t(pending_);
            pending_ >>= 8;
        }
        pending_ = 0;
        filled_ = 0;
    }
    // The whole bytes so far (the last few bits wait for more), until clear().
    [[nodiscard]] std::span<const uint8_t> written() const {
        return {buffer_.data(), size_t(at_ - buffer_.data())};
    }
    void clear() { at_ = buffer_.data(); }

  private:
    // Eight bytes are stored at once and the whole ones kept: fewer than eight bits stay
    // pending.
    static void putTo(uint8_t*& at, uint64_t& pending, int& filled, uint32_t bits, int count) {
        pending |= uint64_t(bits) << filled;
        filled += count;
        const uint64_t bytes =
            std::endian::native == std::endian::little ? pending : __builtin_bswap64(pending);
        std::memcpy(at, &bytes, 8);
        at += filled >> 3;
        pending >>= filled & ~7;  // At most 39 bits were pending
        filled &= 7;
    }

    std::vector<uint8_t> buffer_;
    uint8_t* at_ = buffer_.data();
    uint64_t pending_ = 0;
    int filled_ = 0;
};

// How many bytes from p on, at most n, equal v: sixteen or eight at a time.
size_t runLength(const uint8_t* p, size_t n, uint8_t v) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i pattern16 = _mm_set1_epi8(char(v));
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern16)));
        if (same != 0xffff) return i + size_t(std::countr_zero(~same));
    }
#endif
    const uint64_t pattern = 0x0101010101010101ull * v;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (const uint64_t differ = word ^ pattern; differ != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return i + size_t(std::countr_zero(differ)) / 8;
            return i + size_t(std::countl_zero(differ)) / 8;
        }
    }
    while (i < n && p[i] == v) ++i;
    return i;
}

// A zlib stream of literals and runs: a byte equal to the one before it starts a run,
// sent as matches at distance 1. The symbols of a block are kept until the block is
// written with codes made for them. The caller takes the stream's bytes as they come
// (written(), then clearOutput()).
class RunDeflater {
  public:
    RunDeflater() {
        bits_.reserve(2);
        bits_.put(0x0178, 16);  // 0x78: deflate, a 32 KiB window; 0x01: the fastest level, and
                                // the check bits that make 0x7801 a multiple of 31
    }

    // Appends bytes to the stream; a block is written when enough symbols have gathered.
    void add(const uint8_t* bytes, size_t n) {
        for (size_t done = 0; done < n; done += kMostAtOnce)
            addPiece(bytes + done, std::min(n - done, kMostAtOnce));
        if (count_ >= kBlockSymbols) writeBlock(false);
    }

    [[nodiscard]] std::span<const uint8_t> written() const { return bits_.written(); }
    void clearOutput() { bits_.clear(); }

    // Writes the last block and the stream's check value.
    void finish() {
        writeBlock(true);
        bits_.alignToByte();
        bits_.reserve(4);
        const uint32_t adler = uint32_t(sumOfSums_ << 16 | sum_);
        for (int shift = 24; shift >= 0; shift -= 8) bits_.put((adler >> shift) & 0xff, 8);
    }

  private:
    static constexpr uint64_t kAdlerBase = 65521;
    // The most bytes one piece takes: the check sums stay within 64 bits until they are
    // reduced (the sum of sums grows by less than the byte sum, 65521 + 255 n, a byte).
    static constexpr size_t kMostAtOnce = 1 << 20;

    void addPiece(const uint8_t* bytes, size_t n) {
        if (symbols_.size() < count_ + n) symbols_.resize(count_ + n);
        uint16_t* out = symbols_.data() + count_;
        uint64_t sum = sum_, sumOfSums = sumOfSums_;
        uint32_t* freq = freq_.data();
        size_t i = 0;
        if (!started_ && n > 0) {  // The first byte has none before it to repeat
            started_ = true;
            last_ = uint8_t(bytes[0] + 1);
        }
        uint8_t last = last_;
        while (i < n) {
            const uint8_t v = bytes[i];
            if (v != last) {
                ++freq[v];
                *out++ = v;
                last = v;
                sum += v;
                sumOfSums += sum;
                ++i;
                continue;
            }
            size_t run = runLength(bytes + i, n - i, v);
            i += run;
            // The check sums of run bytes of v at once: the byte sum grows by run v, the
            // sum of sums by run times the byte sum before them and v (1 + 2 + ... + run).
            sumOfSums += run * sum + v * (run * (run + 1) / 2);
            sum += run * v;
            for (; run >= kMinRun; run -= std::min<size_t>(run, kMaxRun)) {
                const size_t length = std::min<size_t>(run, kMaxRun);
                ++freq[257 + kLengthIndex[length]];
                *out++ = uint16_t(kEndOfBlock + length);  // Above every literal
            }
            freq[v] += uint32_t(run);
            for (; run > 0; --run) *out++ = v;
        }
        last_ = last;
        sum_ = sum % kAdlerBase;
        sumOfSums_ = sumOfSums % kAdlerBase;
        count_ = size_t(out - symbols_.data());
    }

    void writeBlock(bool last) {
        freq_[kEndOfBlock] = 1;
        // A complete code needs two symbols: a block of one byte value gets a spare one.
        if (std::count_if(freq_.begin(), freq_.end(), [](uint32_t f) { return f != 0; }) < 2)
            freq_[freq_[0] == 0 ? 0 : 1] = 1;
        std::array<uint8_t, kLitLenSymbols> litLengths;
        codeLengths(freq_.data(), kLitLenSymbols, kMaxCodeBits, litLengths.data());
        std::array<uint16_t, kLitLenSymbols> litCodes;
        canonicalCodes(litLengths.data(), kLitLenSymbols, litCodes.data());
        int litCount = kLitLenSymbols;
        while (litCount > 257 && litLengths[size_t(litCount - 1)] == 0) --litCount;

        // Two distance codes of one bit each, a complete code: distance 1 is code 0, the
        // only one used.
        constexpr int kDistCount = 2;
        std::array<uint8_t, kLitLenSymbols + kDistCount> all{};
        std::copy_n(litLengths.begin(), litCount, all.begin());
        all[size_t(litCount)] = 1;
        all[size_t(litCount + 1)] = 1;
        const int total = litCount + kDistCount;

        // The lengths run-length coded: 16 repeats the last length 3 to 6 times, 17 and 18
        // give 3 to 10 and 11 to 138 zeros.
        struct LengthSymbol {
            uint8_t symbol, extra;
        };
        std::array<LengthSymbol, kLitLenSymbols + kDistCount> coded;
        int codedCount = 0;
        std::array<uint32_t, 19> lengthFreq{};
        for (int i = 0; i < total;) {
            const uint8_t len = all[size_t(i)];
            int same = 1;
            while (i + same < total && all[size_t(i + same)] == len) ++same;
            i += same;
            while (same > 0) {
                LengthSymbol s{len, 0};
                int took = 1;
                if (len == 0 && same >= 11) {
                    took = std::min(same, 138);
                    s = {18, uint8_t(took - 11)};
                } else if (len == 0 && same >= 3) {
                    took = same;
                    s = {17, uint8_t(took - 3)};
                } else if (len != 0 && same >= 4) {
                    // The length itself first, then up to six repeats of it.
                    coded[size_t(codedCount++)] = {len, 0};
                    ++lengthFreq[len];
                    took = std::min(same - 1, 6) + 1;
                    s = {16, uint8_t(took - 1 - 3)};
                }
                coded[size_t(codedCount++)] = s;
                ++lengthFreq[s.symbol];
                same -= took;
            }
        }
        if (std::count_if(lengthFreq.begin(), lengthFreq.end(), [](uint32_t f) { return f != 0; }) < 2)
            lengthFreq[lengthFreq[0] == 0 ? 0 : 1] = 1;
        std::array<uint8_t, 19> lengthLengths;
        codeLengths(lengthFreq.data(), 19, kMaxLengthBits, lengthLengths.data());
        std::array<uint16_t, 19> lengthCodes;
        canonicalCodes(lengthLengths.data(), 19, lengthCodes.data());
        int orderCount = 19;
        while (orderCount > 4 && lengthLengths[kLengthOrder[size_t(orderCount - 1)]] == 0) --orderCount;

        // Room for the header (at most 17 + 19 x 3 + 288 x 14 bits) and every symbol (a
        // run's code, its extra bits and its distance: at most 21 bits).
        bits_.reserve(600 + (count_ * 21 + 7) / 8);
        bits_.put(last ? 1 : 0, 1);
        bits_.put(2, 2);  // Huffman codes of the block's own
        bits_.put(uint32_t(litCount - 257), 5);
        bits_.put(uint32_t(kDistCount - 1), 5);
        bits_.put(uint32_t(orderCount - 4), 4);
        for (int i = 0; i < orderCount; ++i) bits_.put(lengthLengths[kLengthOrder[size_t(i)]], 3);
        static constexpr std::array<uint8_t, 19> kExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                               0, 0, 0, 0, 0, 0, 2, 3, 7};
        for (int i = 0; i < codedCount; ++i) {
            const LengthSymbol s = coded[size_t(i)];
            bits_.put(lengthCodes[s.symbol], lengthLengths[s.symbol]);
            if (kExtraBits[s.symbol] != 0) bits_.put(s.extra, kExtraBits[s.symbol]);
        }

        // Every symbol's bits at once: a literal's code; a run's code, its extra bits and
        // distance code 0 (one bit, zero).
        std::array<uint32_t, kEndOfBlock + kMaxRun + 1> codeOf;
        std::array<uint8_t, kEndOfBlock + kMaxRun + 1> bitsOf;
        for (int s = 0; s < kEndOfBlock; ++s) {
            codeOf[size_t(s)] = litCodes[size_t(s)];
            bitsOf[size_t(s)] = litLengths[size_t(s)];
        }
        for (int run = kMinRun; run <= kMaxRun; ++run) {
            const int index = kLengthIndex[size_t(run)];
            const int symbol = 257 + index;
            codeOf[size_t(kEndOfBlock + run)] =
                litCodes[size_t(symbol)] | uint32_t(run - kLengthBase[size_t(index)])
                                               << litLengths[size_t(symbol)];
            bitsOf[size_t(kEndOfBlock + run)] =
                uint8_t(litLengths[size_t(symbol)] + kLengthExtra[size_t(index)] + 1);
        }
        bits_.putEach(symbols_.data(), count_, codeOf.data(), bitsOf.data());
        bits_.put(litCodes[kEndOfBlock], litLengths[kEndOfBlock]);
        count_ = 0;
        freq_.fill(0);
    }

    BitWriter bits_;
    std::vector<uint16_t>
        symbols_;  // The block's, count_ of them: a literal below 256, a run of n as 256 + n
    size_t count_ = 0;
    std::array<uint32_t, kLitLenSymbols> freq_{};  // How often each symbol stands in the block
    // The zlib check value of the bytes so far (Adler-32), its two sums reduced at the end
    // of each piece.
    uint64_t sum_ = 1;
    uint64_t sumOfSums_ = 0;
    uint8_t last_ = 0;
    bool started_ = false;
};

// [SECTION] PNG chunks and rows

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

bool writeChunk(std::FILE* file, std::string_view type, const uint8_t* data, size_t size) {
    std::vector<uint8_t> head;
    putBigEndian(head, uint32_t(size));
    head.insert(head.end(), type.begin(), type.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), uInt(type.size()));
    if (size != 0) crc = crc32(crc, data, uInt(size));
    std::vector<uint8_t> tail;
    putBigEndian(tail, uint32_t(crc));
    return std::fwrite(head.data(), 1, head.size(), file) == head.size() &&
           (size == 0 || std::fwrite(data, 1, size, file) == size) &&
           std::fwrite(tail.data(), 1, tail.size(), file) == tail.size();
}

// Paeth's predictor of a byte from the ones to its left (a), above (b) and above-left (c).
inline uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

#if defined(__SSE2__)
inline __m128i abs16(__m128i x) {
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

// paeth() of eight bytes a lane in 16-bit lanes.
inline __m128i paeth8(__m128i a, __m128i b, __m128i c) {
    const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
    const __m128i pa = abs16(bc), pb = abs16(ac), pc = abs16(_mm_add_epi16(bc, ac));
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i notB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
    return _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC));
}
#endif

#if OX_PNG_AVX2
[[gnu::target("avx2")]] inline __m256i load32(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// paeth() of sixteen bytes a lane in 16-bit lanes.
[[gnu::target("avx2")]] inline __m256i paeth16(__m256i a, __m256i b, __m256i c) {
    const __m256i bc = _mm256_sub_epi16(b, c), ac = _mm256_sub_epi16(a, c);
    const __m256i pa = _mm256_abs_epi16(bc), pb = _mm256_abs_epi16(ac),
                  pc = _mm256_abs_epi16(_mm256_add_epi16(bc, ac));
    const __m256i notA = _mm256_or_si256(_mm256_cmpgt_epi16(pa, pb), _mm256_cmpgt_epi16(pa, pc));
    return _mm256_blendv_epi8(a, _mm256_blendv_epi8(b, c, _mm256_cmpgt_epi16(pb, pc)), notA);
}

// The filter of thirty-two bytes a step from byte i on; returns where it stopped.
[[gnu::target("avx2")]] size_t filterWide(const uint8_t* row, const uint8_t* above, size_t i, size_t bytes,
                                          size_t bpp, uint8_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    for (; i + 32 <= bytes; i += 32) {
        const __m256i a = load32(row + i - bpp), b = load32(above + i), c = load32(above + i - bpp);
        // Widened and narrowed within each 128-bit half, so the bytes keep their places.
        const __m256i low = paeth16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero),
                                    _mm256_unpacklo_epi8(c, zero));
        const __m256i high = paeth16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero),
                                     _mm256_unpackhi_epi8(c, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 1 + i),
                            _mm256_sub_epi8(load32(row + i), _mm256_packus_epi16(low, high)));
    }
    return i;
}

#endif

// The filter byte (4, Paeth) and the row's bytes less their predictions into out; above
// is the row before (zeros above the first). wide: in AVX2.
void filterRow(const uint8_t* row, const uint8_t* above, size_t bytes, size_t bpp, bool wide, uint8_t* out) {
    out[0] = 4;
    size_t i = 0;
    for (; i < bpp; ++i) out[1 + i] = uint8_t(row[i] - paeth(0, above[i], 0));
#if OX_PNG_AVX2
    if (wide) i = filterWide(row, above, i, bytes, bpp, out);
#else
    (void)wide;
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= bytes; i += 16) {
        const auto load = [](const uint8_t* p) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        };
        const __m128i a = load(row + i - bpp), b = load(above + i), c = load(above + i - bpp);
        const __m128i low =
            paeth8(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
        const __m128i high =
            paeth8(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 1 + i),
                         _mm_sub_epi8(load(row + i), _mm_packus_epi16(low, high)));
    }
#endif
    for (; i < bytes; ++i) out[1 + i] = uint8_t(row[i] - paeth(row[i - bpp], above[i], above[i - bpp]));
}

#if OX_PNG_AVX2
// packRgb() of eight pixels a step from pixel x on; returns where it stopped. Writes up to
// eight bytes past the last pixel's.
[[gnu::target("avx2")]] size_t packWide(const uint8_t* pixels, size_t x, size_t count, uint8_t* out) {
    // Each half's four pixels to its first twelve bytes, then the halves' twelve side by side.
    const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2,
                                             4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    for (; x + 8 <= count; x += 8) {
        const __m256i eight = _mm256_shuffle_epi8(load32(pixels + 4 * x), squeeze);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 3 * x),
                            _mm256_permutevar8x32_epi32(eight, join));
    }
    return x;
}
#endif

// The first three bytes of each of count RGBA pixels into out; out has room for eight
// bytes past the last pixel's. wide: in AVX2.
void packRgb(const uint8_t* pixels, size_t count, bool wide, uint8_t* out) {
    size_t x = 0;
#if OX_PNG_AVX2
    if (wide) x = packWide(pixels, x, count, out);
#else
    (void)wide;
#endif
    for (; x + 2 <= count; x += 2) {
        uint64_t two;
        std::memcpy(&two, pixels + 4 * x, 8);
        if constexpr (std::endian::native == std::endian::little)
            two = (two & 0xffffffull) | ((two >> 8) & 0xffffff000000ull);
        else
            two = (two & 0xffffff0000000000ull) | ((two << 8) & 0x000000ffffff0000ull);
        std::memcpy(out + 3 * x, &two, 8);
    }
    if (x < count) std::memcpy(out + 3 * x, pixels + 4 * x, 3);
}

// IDAT chunks are written once this much of the stream has gathered.
constexpr size_t kChunkBytes = 1 << 18;

}  // namespace

bool writeFastPng(const Image& image, bool withAlpha, std::FILE* file) {
    const int bpp = withAlpha ? 4 : 3;
    const size_t rowBytes = size_t(image.width) * size_t(bpp);

    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(header, uint32_t(image.width));
    putBigEndian(header, uint32_t(image.height));
    header.insert(header.end(), {8, uint8_t(withAlpha ? 6 : 2), 0, 0, 0});  // 8 bits, no interlace
    if (std::fwrite(kSignature, 1, sizeof kSignature, file) != sizeof kSignature ||
        !writeChunk(file, "IHDR", header.data(), header.size()))
        return false;

    RunDeflater deflater;
    const auto writeStream = [&] {
        const std::span<const uint8_t> bytes = deflater.written();
        const bool written = writeChunk(file, "IDAT", bytes.data(), bytes.size());
        deflater.clearOutput();
        return written;
    };
    // Without alpha each row is first packed to three bytes a pixel; with it the picture's
    // own rows are read.
    const size_t packedStride = rowBytes + 8;
    std::vector<uint8_t> packed(withAlpha ? 0 : 2 * packedStride);
    std::vector<uint8_t> zeros(rowBytes, 0);
    std::vector<uint8_t> filtered(rowBytes + 1);
    const uint8_t* above = zeros.data();
    const bool wide = drawsWithAvx2();
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* pixels = &image.rgba[size_t(y) * size_t(image.width) * 4];
        const uint8_t* row = pixels;
        if (!withAlpha) {
            uint8_t* to = &packed[(size_t(y) & 1) * packedStride];
            packRgb(pixels, size_t(image.width), wide, to);
            row = to;
        }
        filterRow(row, above, rowBytes, size_t(bpp), wide, filtered.data());
        above = row;
        deflater.add(filtered.data(), filtered.size());
        if (deflater.written().size() >= kChunkBytes && !writeStream()) return false;
    }
    deflater.finish();
    return writeStream() && writeChunk(file, "IEND", nullptr, 0);
}

}  // namespace ox::render::detail
