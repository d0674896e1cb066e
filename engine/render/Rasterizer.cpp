// The software rasterizer: every command is an affine quad, filled by inverse-mapping
// each pixel of its bounding box into the source picture.
#include "render/Rasterizer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <span>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 kernels, chosen at run time where the processor has it, beside the SSE2 code.
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define OX_RENDER_AVX2 1
#include <immintrin.h>
#else
#define OX_RENDER_AVX2 0
#endif

#include "ox/Sprite.h"
#include "render/TextCache.h"

namespace ox::render {
namespace {

bool processorHasAvx2() {
#if OX_RENDER_AVX2
    __builtin_cpu_init();  // The library's constructors may run before the runtime's own
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

// Whether the inner loops take their AVX2 forms; read once a draw.
std::atomic<bool> g_wideVectors{processorHasAvx2()};

[[nodiscard]] bool wideVectors() {
    return g_wideVectors.load(std::memory_order_relaxed);
}

// A straight-alpha RGBA picture, row 0 at the top. serial names a texture's pixels (0: a
// picture of the moment, such as a text's); opaque: every texel has alpha 255.
struct Source {
    const uint8_t* rgba = nullptr;
    int width = 0;
    int height = 0;
    uint64_t serial = 0;
    bool opaque = false;
};

// Whether every texel of a texture is opaque, found once per texture.
bool isOpaque(uint64_t serial, const std::vector<uint8_t>& rgba) {
    thread_local std::unordered_map<uint64_t, bool> known;
    auto [it, added] = known.try_emplace(serial, false);
    if (added) {
        uint8_t all = 255;
        for (size_t i = 3; i < rgba.size(); i += 4) all &= rgba[i];
        it->second = all == 255;
    }
    return it->second;
}

// Colour (0..255 each) multiplied into a picture, and the opacity.
struct Tint {
    uint32_t r, g, b, opacity;
    bool plain;  // White and opaque: the picture as it is
};

Tint tintOf(const Color4B& c) {
    return {c.r, c.g, c.b, c.a, c == Color4B(255, 255, 255, 255)};
}

uint8_t toByte(float v) {
    if (!(v > 0.f)) return 0;  // Also NaN
    return uint8_t(std::min(v, 255.f) + 0.5f);
}

// x / 255, rounded.
constexpr uint32_t div255(uint32_t x) {
    return (x + 127) / 255;
}

// Source over the target pixel with straight alpha on both sides. The source colour
// comes premultiplied, in units of 1/255 (0..65025), and its alpha in 0..255.
[[gnu::always_inline]] inline void blend(uint8_t* dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a == 0) return;
    if (a == 255) {
        dst[0] = uint8_t(div255(r));
        dst[1] = uint8_t(div255(g));
        dst[2] = uint8_t(div255(b));
        dst[3] = 255;
        return;
    }
    const uint32_t keep = 255 - a;
    if (dst[3] == 255) {
        dst[0] = uint8_t(div255(r + dst[0] * keep));
        dst[1] = uint8_t(div255(g + dst[1] * keep));
        dst[2] = uint8_t(div255(b + dst[2] * keep));
        return;
    }
    // A see-through target: its own alpha weighs its colour, the result is unpremultiplied.
    const uint32_t under = dst[3] * keep;  // 0..65025
    const uint32_t outA = a * 255 + under;
    if (outA == 0) return;
    const float scale = 255.f / float(outA);
    dst[0] = toByte((float(r) + float(dst[0] * under) / 255.f) * scale);
    dst[1] = toByte((float(g) + float(dst[1] * under) / 255.f) * scale);
    dst[2] = toByte((float(b) + float(dst[2] * under) / 255.f) * scale);
    dst[3] = uint8_t(div255(outA));
}

// The pixels a render may change: [x0, x1) x [y0, y1).
struct Clip {
    int x0, y0, x1, y1;
};

// Narrows [first, last) to the steps x at which f0 + df * x lies in [0, limit).
[[gnu::always_inline]] inline void clipSpan(float f0, float df, float limit, float& first, float& last) {
    if (df == 0.f) {
        if (f0 < 0.f || f0 >= limit) last = first;  // Outside at every step
        return;
    }
    float lo = -f0 / df;
    float hi = (limit - f0) / df;
    if (lo > hi) std::swap(lo, hi);
    first = std::max(first, lo);
    last = std::min(last, hi);
}

// The whole pixels of [first, last) within [0, size).
[[gnu::always_inline]] inline void toPixelRange(float first, float last, int size, int& begin, int& end) {
    begin = int(std::ceil(std::clamp(first, 0.f, float(size))));
    end = int(std::ceil(std::clamp(last, 0.f, float(size))));
}

// True when the transform is finite and does not squash the quad to a line or a point.
bool drawable(const Affine& m) {
    const float det = m.a * m.d - m.b * m.c;
    for (float v : {m.a, m.b, m.c, m.d, m.tx, m.ty, det}) {
        if (!std::isfinite(v)) return false;
    }
    return std::fabs(det) >= 1e-12f;
}

// The pixels [x0, x1) x [y0, y1): those an upright picture covers (texel centres' pixels)
// within a clip, or the bounding box of a quad within it.
struct Span2D {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    [[nodiscard]] bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// The extent of the corners of the quad (0..w, 0..h) placed by toPixels; corners that are
// not numbers are passed over.
struct Extent {
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
};

Extent quadExtent(const Affine& toPixels, float w, float h) {
    Extent e;
    for (const Vec2& corner : {Vec2(0, 0), Vec2(w, 0), Vec2(0, h), Vec2(w, h)}) {
        const Vec2 p = toPixels.apply(corner);
        e.minX = std::min(e.minX, p.x);
        e.maxX = std::max(e.maxX, p.x);
        e.minY = std::min(e.minY, p.y);
        e.maxY = std::max(e.maxY, p.y);
    }
    return e;
}

// The bounding box of the quad (0..w, 0..h) placed by toPixels, within clip; empty when
// the quad cannot be drawn or misses the clip.
Span2D quadBox(const Clip& clip, const Affine& toPixels, float w, float h) {
    if (!(w > 0.f) || !(h > 0.f) || !drawable(toPixels)) return {};
    const auto [minX, maxX, minY, maxY] = quadExtent(toPixels, w, h);
    if (!(maxX > float(clip.x0)) || !(maxY > float(clip.y0)) || !(minX < float(clip.x1)) ||
        !(minY < float(clip.y1)))
        return {};
    return {std::max(clip.x0, int(std::floor(minX))), std::min(clip.x1, int(std::ceil(maxX))),
            std::max(clip.y0, int(std::floor(minY))), std::min(clip.y1, int(std::ceil(maxY)))};
}

// Row y of a quad within its box: the pixels [xs, xe) it covers, and (u0, v0), the quad
// coordinates of the centre of pixel 0 of the row (they step by inv.a, inv.b a pixel).
struct QuadRow {
    int xs = 0, xe = 0;
    float u0 = 0.f, v0 = 0.f;
};

[[gnu::always_inline]] inline QuadRow quadRow(const Span2D& box, const Affine& inv, float w, float h, int y) {
    const float py = float(y) + 0.5f;
    QuadRow row;
    row.u0 = inv.a * 0.5f + inv.c * py + inv.tx;
    row.v0 = inv.b * 0.5f + inv.d * py + inv.ty;
    float first = float(box.x0);
    float last = float(box.x1);
    clipSpan(row.u0, inv.a, w, first, last);
    clipSpan(row.v0, inv.b, h, first, last);
    toPixelRange(first, last, box.x1, row.xs, row.xe);
    return row;
}

// Walks the rows of pixels covered by the quad (0..w, 0..h) placed by toPixels, calling
// span(dst, y, xs, xe, u0, v0, inv) for each run [xs, xe) of row y: dst its first pixel,
// (u0, v0) the quad coordinates of the centre of pixel 0 of the row and inv the inverse
// transform (the coordinates step by inv.a, inv.b a pixel).
template <class Span>
void forEachSpan(Image& out, const Clip& clip, const Affine& toPixels, float w, float h, Span&& span) {
    const Span2D box = quadBox(clip, toPixels, w, h);
    if (box.empty()) return;
    const Affine inv = toPixels.inverse();
    for (int y = box.y0; y < box.y1; ++y) {
        const QuadRow row = quadRow(box, inv, w, h, y);
        if (row.xs >= row.xe) continue;
        span(&out.rgba[(size_t(y) * out.width + row.xs) * 4], y, row.xs, row.xe, row.u0, row.v0, inv);
    }
}

// Maps content space onto the picture: content (0..w, 0..h, y up) to texel coordinates
// (0..width, 0..height, row 0 at the top), mirrored by the flips.
Affine contentToTexels(const Size& size, const Source& src, bool flipX, bool flipY) {
    const float sx = float(src.width) / size.width;
    const float sy = float(src.height) / size.height;
    Affine m;
    m.a = flipX ? -sx : sx;
    m.tx = flipX ? float(src.width) : 0.f;
    m.d = flipY ? sy : -sy;
    m.ty = flipY ? 0.f : float(src.height);
    return m;
}

// One axis of a bilinear sample: the two neighbouring texels (clamped at the edges, as
// offsets in bytes) and the weight of the second, in 1/256.
struct Tap {
    uint32_t first, second, weight;
};

[[gnu::always_inline]] inline Tap tapOf(float texel, int count, uint32_t step) {
    const int s = int(texel * 256.f) - 128;  // Texel centres lie at half steps
    const int i = s >> 8;
    return {uint32_t(std::clamp(i, 0, count - 1)) * step, uint32_t(std::clamp(i + 1, 0, count - 1)) * step,
            uint32_t(s & 255)};
}

// The bilinear mix of four opaque texels as RGBA bytes in memory order: above holds the
// upper two texels (left in the low half), below the lower two, xw and yw the weights of
// the right and the lower ones in 1/256. Per channel (w0 t0 + w1 t1 + w2 t2 + w3 t3 +
// 32768) >> 16 with w the products of the axes' weights, worked out exactly as two
// horizontal mixes (at most 256 * 255, 16 bits) and a vertical one (32 bits).
#if defined(__SSE2__)
// Eight 16-bit lanes for a weight w: 256 - w in the low four, w in the high four.
struct alignas(16) WeightLanes {
    uint16_t lane[8];
};
constexpr auto kWeightLanes = [] {
    std::array<WeightLanes, 257> table{};
    for (uint16_t w = 0; w <= 256; ++w)
        table[w] = {{uint16_t(256 - w), uint16_t(256 - w), uint16_t(256 - w), uint16_t(256 - w), w, w, w, w}};
    return table;
}();

[[gnu::always_inline]] inline __m128i weightLanes(uint32_t w) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kWeightLanes[w].lane));
}

[[gnu::always_inline]] inline uint32_t mixOpaque(uint64_t above, uint64_t below, uint32_t xw, uint32_t yw) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i xs = weightLanes(xw);
    const __m128i ys = weightLanes(yw);
    // Each row's two texels as eight 16-bit channels, weighted by their columns.
    const __m128i up = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(above)), zero), xs);
    const __m128i down = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(below)), zero), xs);
    // The upper row's mix in the low four lanes, the lower row's in the high four.
    const __m128i rows = _mm_add_epi16(_mm_unpacklo_epi64(up, down), _mm_unpackhi_epi64(up, down));
    const __m128i lo = _mm_mullo_epi16(rows, ys);
    const __m128i hi = _mm_mulhi_epu16(rows, ys);
    __m128i sum = _mm_add_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi));
    sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(32768)), 16);
    sum = _mm_packs_epi32(sum, sum);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
}
#else
[[gnu::always_inline]] inline uint32_t mixOpaque(uint64_t above, uint64_t below, uint32_t xw, uint32_t yw) {
    uint8_t up[8];
    uint8_t down[8];
    std::memcpy(up, &above, 8);
    std::memcpy(down, &below, 8);
    const uint32_t w0 = (256 - xw) * (256 - yw);
    const uint32_t w1 = xw * (256 - yw);
    const uint32_t w2 = (256 - xw) * yw;
    const uint32_t w3 = xw * yw;
    uint8_t mixed[4];
    for (int c = 0; c < 4; ++c)
        mixed[c] = uint8_t((w0 * up[c] + w1 * up[4 + c] + w2 * down[c] + w3 * down[4 + c] + 32768) >> 16);
    uint32_t v;
    std::memcpy(&v, mixed, 4);
    return v;
}
#endif

// Two texels side by side as one value, the left in the low half.
[[gnu::always_inline]] inline uint64_t texelPair(const uint8_t* left, const uint8_t* right) {
    uint32_t l;
    uint32_t r;
    std::memcpy(&l, left, 4);
    std::memcpy(&r, right, 4);
    return uint64_t(l) | uint64_t(r) << 32;
}

// The mix of four opaque texels (alpha 255), tinted, into dst.
[[gnu::always_inline]] inline void blendMixed(uint8_t* dst, uint32_t mixed, const Tint& tint) {
    if (tint.plain) {
        std::memcpy(dst, &mixed, 4);
        return;
    }
    const uint32_t o = tint.opacity;
    uint8_t m[4];
    std::memcpy(m, &mixed, 4);
    blend(dst, div255(m[0] * tint.r * o), div255(m[1] * tint.g * o), div255(m[2] * tint.b * o), o);
}

// The bilinear mix of four texels that are not all opaque, in premultiplied alpha so that
// transparent texels do not darken the edges: colour in 1/(65536 * 255) (at most 65536 *
// 255 * 255, which fits), alpha in 1/65536. Before the tint and the opacity.
struct TexelSums {
    uint32_t r, g, b, a;
};

[[gnu::always_inline]] inline TexelSums texelSums(const uint8_t* t0, const uint8_t* t1, const uint8_t* t2,
                                                  const uint8_t* t3, uint32_t xw, uint32_t yw) {
    // Weights in 1/65536.
    const uint32_t w0 = (256 - xw) * (256 - yw);
    const uint32_t w1 = xw * (256 - yw);
    const uint32_t w2 = (256 - xw) * yw;
    const uint32_t w3 = xw * yw;
    const uint32_t p0 = w0 * t0[3], p1 = w1 * t1[3];
    const uint32_t p2 = w2 * t2[3], p3 = w3 * t3[3];
    const auto channel = [&](int c) { return p0 * t0[c] + p1 * t1[c] + p2 * t2[c] + p3 * t3[c]; };
    return {channel(0), channel(1), channel(2), p0 + p1 + p2 + p3};
}

// The sums tinted, blended into dst.
[[gnu::always_inline]] inline void blendSums(uint8_t* dst, const TexelSums& sums, const Tint& tint) {
    if (sums.a == 0) return;
    const uint64_t o = tint.opacity;
    constexpr uint64_t kColourUnit = uint64_t(65536) * 255 * 255;
    constexpr uint64_t kAlphaUnit = uint64_t(65536) * 255;
    const auto channel = [&](uint32_t sum, uint32_t t) {
        return uint32_t((uint64_t(sum) * t * o + kColourUnit / 2) / kColourUnit);
    };
    blend(dst, channel(sums.r, tint.r), channel(sums.g, tint.g), channel(sums.b, tint.b),
          uint32_t((uint64_t(sums.a) * o + kAlphaUnit / 2) / kAlphaUnit));
}

// Whether both pairs of texels are opaque.
[[gnu::always_inline]] inline bool opaquePairs(uint64_t above, uint64_t below) {
    constexpr uint64_t kAlphas = 0xff000000ff000000ull;
    return (above & below & kAlphas) == kAlphas;
}

// Blends the mix of four texels (t0 t1 above, t2 t3 below, also read as the pairs above
// and below), tinted, into dst.
[[gnu::always_inline]] inline void sampleTexels(uint8_t* dst, const uint8_t* t0, const uint8_t* t1,
                                                const uint8_t* t2, const uint8_t* t3, uint64_t above,
                                                uint64_t below, uint32_t xw, uint32_t yw, const Tint& tint) {
    // Opaque texels (most of every picture) need no premultiplying.
    if (opaquePairs(above, below))
        blendMixed(dst, mixOpaque(above, below, xw, yw), tint);
    else
        blendSums(dst, texelSums(t0, t1, t2, t3, xw, yw), tint);
}

// Samples the picture between the four texels of the taps x and y into dst.
[[gnu::always_inline]] inline void sampleInto(uint8_t* dst, const uint8_t* pixels, const Tap& x, const Tap& y,
                                              const Tint& tint) {
    const uint8_t* t0 = pixels + y.first + x.first;
    const uint8_t* t1 = pixels + y.first + x.second;
    const uint8_t* t2 = pixels + y.second + x.first;
    const uint8_t* t3 = pixels + y.second + x.second;
    // Neighbouring texels (all but at a picture's edges) are read as one pair.
    uint64_t above;
    uint64_t below;
    if (x.second == x.first + 4) {
        std::memcpy(&above, t0, 8);
        std::memcpy(&below, t2, 8);
    } else {
        above = texelPair(t0, t1);
        below = texelPair(t2, t3);
    }
    sampleTexels(dst, t0, t1, t2, t3, above, below, x.weight, y.weight, tint);
}

Span2D uprightCover(const Image& out, const Clip& clip, const Affine& inv, const Source& src) {
    float firstX = float(clip.x0), lastX = float(clip.x1), firstY = float(clip.y0), lastY = float(clip.y1);
    clipSpan(inv.a * 0.5f + inv.tx, inv.a, float(src.width), firstX, lastX);
    clipSpan(inv.d * 0.5f + inv.ty, inv.d, float(src.height), firstY, lastY);
    Span2D cover;
    toPixelRange(firstX, lastX, out.width, cover.x0, cover.x1);
    toPixelRange(firstY, lastY, out.height, cover.y0, cover.y1);
    return cover;
}

// One row of the picture mixed across at every column of an upright draw: per column the
// four channels of (256 - xw) t0 + xw t1 (16 bits each, exact; the first half of the
// bilinear mix) and the kind of the two texels' alphas (alphaKind).
struct MixedRow {
    const uint16_t* channels = nullptr;
    const uint8_t* alphas = nullptr;
    bool opaque = false;  // Every alpha is 255
};

// What two alphas are, as one byte: 255 when both are 255, 0 when both are 0, else 1. The
// AND of two columns' kinds is 255 when their four texels are opaque, their OR 0 when all
// four are clear (such a pixel leaves the target as it is).
[[gnu::always_inline]] inline uint8_t alphaKind(uint32_t a, uint32_t b) {
    return (a & b) == 255 ? 255 : uint8_t((a | b) != 0);
}

#if OX_RENDER_AVX2
// Four bilinear weights w (32-bit lanes) as 16-bit pairs 256 - w, w in both halves, and
// spread for two pixels of four: lanes of [256 - w, w] pairs, each weight four times, for
// the pixels the shuffle control picks.
[[gnu::target("avx2")]] inline __m256i spreadWeights(__m256i pairs, __m256i control) {
    return _mm256_shuffle_epi8(pairs, control);
}

[[gnu::target("avx2")]] inline __m256i weightPairs(__m128i w) {
    const __m128i words = _mm_packs_epi32(w, w);
    return _mm256_broadcastsi128_si256(_mm_unpacklo_epi16(_mm_sub_epi16(_mm_set1_epi16(256), words), words));
}

#endif

#if OX_RENDER_AVX2
// The four pairs of neighbouring texels at the byte offsets of pixels, side by side (loaded
// one by one: faster than a gather on the processors measured).
[[gnu::target("avx2")]] inline __m256i texelPairs(const uint8_t* pixels, __m128i offsets) {
    alignas(16) uint32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), offsets);
    const auto pair = [&](int k) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + at[k]));
    };
    return _mm256_setr_m128i(_mm_unpacklo_epi64(pair(0), pair(1)), _mm_unpacklo_epi64(pair(2), pair(3)));
}
#endif

// Mixes the picture row at line across at one column: its four channels into channels, and
// returns the kind of the two texels' alphas.
[[gnu::always_inline]] inline uint8_t mixColumn(uint16_t* channels, const uint8_t* line, const Tap& c) {
    uint64_t pair;
    if (c.second == c.first + 4)
        std::memcpy(&pair, line + c.first, 8);
    else
        pair = texelPair(line + c.first, line + c.second);
#if defined(__SSE2__)
    __m128i v = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(pair)), _mm_setzero_si128()),
                                weightLanes(c.weight));
    v = _mm_add_epi16(v, _mm_srli_si128(v, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(channels), v);
#else
    for (int k = 0; k < 4; ++k)
        channels[k] = uint16_t((256 - c.weight) * ((pair >> (8 * k)) & 255) +
                               c.weight * ((pair >> (32 + 8 * k)) & 255));
#endif
    return alphaKind(uint32_t(pair >> 24) & 255, uint32_t(pair >> 56));
}

#if OX_RENDER_AVX2
// The columns [0, n) four at a time: where the four taps read neighbouring texels, their
// pairs are loaded and mixed at once, any other four column by column. ANDs the alphas' kinds
// into all; returns the first column it left (fewer than four remain).
[[gnu::target("avx2")]] size_t mixRowWide(uint16_t* channels, uint8_t* alphas, const uint8_t* line,
                                          const Tap* taps, size_t n, uint8_t& all) {
    const __m256i zero = _mm256_setzero_si256();
    const __m128i next = _mm_set1_epi32(4);
    // The weights of columns 0 and 2 (a half each), and of columns 1 and 3.
    const __m256i evenColumns = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 8, 9, 8, 9,
                                                 8, 9, 8, 9, 10, 11, 10, 11, 10, 11, 10, 11);
    const __m256i oddColumns = _mm256_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7, 12, 13, 12,
                                                13, 12, 13, 12, 13, 14, 15, 14, 15, 14, 15, 14, 15);
    // The alphas' kind of each pair (byte 3 of it) into the first two bytes of each half.
    const __m256i alphaBytes =
        _mm256_setr_epi8(3, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 3, 11, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const Tap* c = taps + i;
        const __m128i firsts =
            _mm_setr_epi32(int(c[0].first), int(c[1].first), int(c[2].first), int(c[3].first));
        const __m128i seconds =
            _mm_setr_epi32(int(c[0].second), int(c[1].second), int(c[2].second), int(c[3].second));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_add_epi32(firsts, next), seconds)) != 0xffff) {
            for (size_t k = i; k < i + 4; ++k) {
                alphas[k] = mixColumn(channels + k * 4, line, taps[k]);
                all &= alphas[k];
            }
            continue;
        }
        const __m256i pairs = texelPairs(line, firsts);
        const __m256i weights = weightPairs(
            _mm_setr_epi32(int(c[0].weight), int(c[1].weight), int(c[2].weight), int(c[3].weight)));
        __m256i even =
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(pairs, zero), spreadWeights(weights, evenColumns));
        __m256i odd =
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(pairs, zero), spreadWeights(weights, oddColumns));
        even = _mm256_add_epi16(even, _mm256_srli_si256(even, 8));
        odd = _mm256_add_epi16(odd, _mm256_srli_si256(odd, 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(channels + i * 4), _mm256_unpacklo_epi64(even, odd));
        // 255 where both alphas are, else 1 where either is not 0 (alphaKind).
        const __m256i across = _mm256_srli_epi64(pairs, 32);
        const __m256i both = _mm256_cmpeq_epi8(_mm256_and_si256(pairs, across), _mm256_set1_epi8(-1));
        const __m256i either = _mm256_min_epu8(_mm256_or_si256(pairs, across), _mm256_set1_epi8(1));
        const __m256i ands = _mm256_shuffle_epi8(_mm256_or_si256(both, either), alphaBytes);
        const auto four = uint32_t(_mm256_extract_epi16(ands, 0)) | uint32_t(_mm256_extract_epi16(ands, 8))
                                                                        << 16;
        std::memcpy(alphas + i, &four, 4);
        all &= uint8_t(four & four >> 8 & four >> 16 & four >> 24);
    }
    return i;
}
#endif

// Mixes the picture row at line across at the n columns taps into channels and alphas (the
// alphas' kinds); true when every alpha is 255.
bool mixRow(uint16_t* channels, uint8_t* alphas, const uint8_t* line, const Tap* taps, size_t n) {
    uint8_t all = 255;
    size_t i = 0;
#if OX_RENDER_AVX2
    if (wideVectors()) i = mixRowWide(channels, alphas, line, taps, n, all);
#endif
    for (; i < n; ++i) {
        alphas[i] = mixColumn(channels + i * 4, line, taps[i]);
        all &= alphas[i];
    }
    return all == 255;
}

// The second half: the rows above and below mixed down, (256 - yw) a + yw b + 32768 >> 16
// per channel (32 bits), as RGBA bytes per column into out.
#if OX_RENDER_AVX2
// The same four pixels at a time; returns the first column it left (fewer than four remain).
[[gnu::target("avx2")]] size_t mixColumnsWide(const uint16_t* above, const uint16_t* below, size_t n,
                                              uint32_t yw, uint8_t* out) {
    const __m256i wa = _mm256_set1_epi16(short(256 - yw));
    const __m256i wb = _mm256_set1_epi16(short(yw));
    const __m256i half = _mm256_set1_epi32(32768);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + i * 4));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + i * 4));
        const __m256i alo = _mm256_mullo_epi16(a, wa);
        const __m256i ahi = _mm256_mulhi_epu16(a, wa);
        const __m256i blo = _mm256_mullo_epi16(b, wb);
        const __m256i bhi = _mm256_mulhi_epu16(b, wb);
        // Columns 0 and 2 (a half each), then 1 and 3.
        __m256i even = _mm256_add_epi32(_mm256_unpacklo_epi16(alo, ahi), _mm256_unpacklo_epi16(blo, bhi));
        __m256i odd = _mm256_add_epi32(_mm256_unpackhi_epi16(alo, ahi), _mm256_unpackhi_epi16(blo, bhi));
        even = _mm256_srli_epi32(_mm256_add_epi32(even, half), 16);
        odd = _mm256_srli_epi32(_mm256_add_epi32(odd, half), 16);
        const __m256i words = _mm256_packs_epi32(even, odd);
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), _mm256_castsi256_si128(bytes));
    }
    return i;
}
#endif

void mixColumns(const MixedRow& above, const MixedRow& below, size_t n, uint32_t yw, uint8_t* out) {
    size_t i = 0;
#if OX_RENDER_AVX2
    if (wideVectors()) i = mixColumnsWide(above.channels, below.channels, n, yw, out);
#endif
#if defined(__SSE2__)
    const __m128i wa = _mm_set1_epi16(short(256 - yw));
    const __m128i wb = _mm_set1_epi16(short(yw));
    const __m128i half = _mm_set1_epi32(32768);
    for (; i + 2 <= n; i += 2) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&above.channels[i * 4]));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&below.channels[i * 4]));
        const __m128i alo = _mm_mullo_epi16(a, wa);
        const __m128i ahi = _mm_mulhi_epu16(a, wa);
        const __m128i blo = _mm_mullo_epi16(b, wb);
        const __m128i bhi = _mm_mulhi_epu16(b, wb);
        __m128i first = _mm_add_epi32(_mm_unpacklo_epi16(alo, ahi), _mm_unpacklo_epi16(blo, bhi));
        __m128i second = _mm_add_epi32(_mm_unpackhi_epi16(alo, ahi), _mm_unpackhi_epi16(blo, bhi));
        first = _mm_srli_epi32(_mm_add_epi32(first, half), 16);
        second = _mm_srli_epi32(_mm_add_epi32(second, half), 16);
        const __m128i words = _mm_packs_epi32(first, second);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * 4), _mm_packus_epi16(words, words));
    }
#endif
    for (; i < n; ++i) {
        uint8_t bytes[4];
        for (size_t k = 0; k < 4; ++k)
            bytes[k] = uint8_t(
                ((256 - yw) * above.channels[i * 4 + k] + yw * below.channels[i * 4 + k] + 32768) >> 16);
        std::memcpy(out + i * 4, bytes, 4);
    }
}

#if OX_RENDER_AVX2
// Two texels of a row (the bytes line + a and line + b of pixels) as 32-bit channels.
[[gnu::target("avx2")]] inline __m256i texelsOf(const uint8_t* pixels, uint32_t line, uint32_t a,
                                                uint32_t b) {
    uint32_t first;
    uint32_t second;
    std::memcpy(&first, pixels + line + a, 4);
    std::memcpy(&second, pixels + line + b, 4);
    return _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(uint64_t(first) | uint64_t(second) << 32)));
}

// Texels times their weights and alphas, the alpha lane counting the weight alone.
[[gnu::target("avx2")]] inline __m256i premultiplied(__m256i t, __m256i w) {
    const __m256i p = _mm256_mullo_epi32(w, _mm256_shuffle_epi32(t, 0xff));
    return _mm256_mullo_epi32(p, _mm256_blend_epi32(t, _mm256_set1_epi32(1), 0x88));
}

// Two pixels of count, each with a see-through texel, at a time, drawn as they are: one
// pixel's four channels in each half, 32 bits each. The bilinear mix in premultiplied
// alpha (weights in 1/65536 times the texels' alphas; with the tint and opacity both 255,
// sampleTexels' rounding is (sum + 32768) >> 16) and the blend over an opaque target are
// the scalar code's integers; a pixel over a see-through target goes through blend itself.
// Returns the first pixel it left (one at most remains).
[[gnu::target("avx2")]] size_t sampleSeeThroughWide(uint8_t* dst, const uint8_t* pixels, const Tap* taps,
                                                    size_t count, const Tap& row) {
    const __m256i full = _mm256_set1_epi32(256);
    const __m256i ys = _mm256_set1_epi32(int(row.weight));
    const __m256i ysLeft = _mm256_sub_epi32(full, ys);
    const __m256i opaque = _mm256_set1_epi32(255);
    const __m256i half = _mm256_set1_epi32(32768);
    const __m256i round = _mm256_set1_epi32(127);
    const __m256i by255 = _mm256_set1_epi32(32897);  // (t + 127) * 32897 >> 23 is div255 to 66171
    const __m256i alphaLanes = _mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1);
    size_t i = 0;
    for (; i + 2 <= count; i += 2, dst += 8) {
        const Tap& a = taps[i];
        const Tap& b = taps[i + 1];
        const __m256i xs = _mm256_setr_epi32(int(a.weight), int(a.weight), int(a.weight), int(a.weight),
                                             int(b.weight), int(b.weight), int(b.weight), int(b.weight));
        const __m256i xsLeft = _mm256_sub_epi32(full, xs);
        const __m256i t0 = texelsOf(pixels, row.first, a.first, b.first);
        const __m256i t1 = texelsOf(pixels, row.first, a.second, b.second);
        const __m256i t2 = texelsOf(pixels, row.second, a.first, b.first);
        const __m256i t3 = texelsOf(pixels, row.second, a.second, b.second);
        if (_mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(t0, t1), _mm256_or_si256(t2, t3)), alphaLanes))
            continue;  // Every texel clear: nothing shows
        __m256i sum = premultiplied(t0, _mm256_mullo_epi32(xsLeft, ysLeft));
        sum = _mm256_add_epi32(sum, premultiplied(t1, _mm256_mullo_epi32(xs, ysLeft)));
        sum = _mm256_add_epi32(sum, premultiplied(t2, _mm256_mullo_epi32(xsLeft, ys)));
        sum = _mm256_add_epi32(sum, premultiplied(t3, _mm256_mullo_epi32(xs, ys)));
        // Premultiplied colour in 1/255 and alpha, then over the target.
        const __m256i mix = _mm256_srli_epi32(_mm256_add_epi32(sum, half), 16);
        const __m256i alpha = _mm256_shuffle_epi32(mix, 0xff);
        const __m256i target = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst)));
        const __m256i clear = _mm256_cmpeq_epi32(alpha, _mm256_setzero_si256());
        // Over a see-through target, a pixel that neither hides it nor leaves it is blend's.
        const __m256i seeThrough = _mm256_andnot_si256(
            _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_shuffle_epi32(target, 0xff), opaque),
                            _mm256_or_si256(clear, _mm256_cmpeq_epi32(alpha, opaque))),
            alphaLanes);
        if (!_mm256_testz_si256(seeThrough, seeThrough)) {
            alignas(32) uint32_t mixes[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(mixes), mix);
            for (size_t k = 0; k < 2; ++k)
                blend(dst + 4 * k, mixes[4 * k], mixes[4 * k + 1], mixes[4 * k + 2], mixes[4 * k + 3]);
            continue;
        }
        __m256i over = _mm256_add_epi32(mix, _mm256_mullo_epi32(target, _mm256_sub_epi32(opaque, alpha)));
        over = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_add_epi32(over, round), by255), 23);
        over = _mm256_blendv_epi8(_mm256_blend_epi32(over, opaque, 0x88), target, clear);
        const __m256i words = _mm256_packus_epi32(over, over);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        _mm_storel_epi64(
            reinterpret_cast<__m128i*>(dst),
            _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1)));
    }
    return i;
}
#endif

// Samples count pixels, each with a see-through texel, at the columns taps of row.
inline void sampleSeeThrough(uint8_t* dst, const uint8_t* pixels, const Tap* taps, size_t count,
                             const Tap& row, const Tint& tint) {
    size_t i = 0;
#if OX_RENDER_AVX2
    if (tint.plain && count >= 2 && wideVectors()) i = sampleSeeThroughWide(dst, pixels, taps, count, row);
#endif
    for (; i < count; ++i) sampleInto(dst + i * 4, pixels, taps[i], row, tint);
}

// What an upright draw works in, kept from one draw to the next (looked up once a draw: a
// thread-local of a shared library costs a call each time it is found).
// The rows of one picture mixed across at one set of columns are kept while the next
// upright draw samples the same picture at the same columns (the squares of one column of
// a board, drawn one after another): a slot per row of the picture, or two for a large one.
struct MixedRows {
    bool kept = false;
    const uint8_t* pixels = nullptr;
    uint64_t serial = 0;
    int width = 0, height = 0;
    float a = 0.f, tx = 0.f;  // The columns' place: x texel = a x pixel + tx
    int x0 = 0, x1 = 0;
    size_t slots = 0;
    std::vector<uint32_t> held;  // The picture row in each slot
    std::vector<uint16_t> channels;
    std::vector<uint8_t> alphas;
    std::vector<uint8_t> opaque;
};
constexpr size_t kMixedColumnsKept = size_t(1) << 17;  // Rows times columns

struct UprightBuffers {
    std::vector<Tap> columns;
    MixedRows rows;
    std::vector<uint32_t> mixed;
};

[[gnu::noinline]] UprightBuffers& uprightBuffers() {
    thread_local UprightBuffers buffers;
    return buffers;
}

// Samples an upright picture into the pixels [x0, x1) x [y0, y1) of rows of stride bytes
// starting at target (pixel (x0, y0)): every row samples the same columns, so the
// horizontal taps are worked out once, and each row of the picture is mixed across once
// for all the rows of pixels between it and its neighbours.
void sampleUpright(uint8_t* target, size_t stride, const Span2D& cover, const Affine& inv, const Source& src,
                   const Tint& tint) {
    UprightBuffers& buffers = uprightBuffers();
    std::vector<Tap>& columns = buffers.columns;
    MixedRows& rows = buffers.rows;
    std::vector<uint32_t>& mixed = buffers.mixed;
    const size_t n = size_t(cover.x1 - cover.x0);
    if (!rows.kept || rows.pixels != src.rgba || rows.serial != src.serial || rows.width != src.width ||
        rows.height != src.height || rows.a != inv.a || rows.tx != inv.tx || rows.x0 != cover.x0 ||
        rows.x1 != cover.x1) {
        columns.clear();
        for (int x = cover.x0; x < cover.x1; ++x)
            columns.push_back(tapOf(inv.a * (float(x) + 0.5f) + inv.tx, src.width, 4));
        rows.kept = true;
        rows.pixels = src.rgba;
        rows.serial = src.serial;
        rows.width = src.width;
        rows.height = src.height;
        rows.a = inv.a;
        rows.tx = inv.tx;
        rows.x0 = cover.x0;
        rows.x1 = cover.x1;
        rows.slots = size_t(src.height) * n <= kMixedColumnsKept ? size_t(src.height) : 2;
        rows.held.assign(rows.slots, UINT32_MAX);
        rows.channels.resize(rows.slots * n * 4);
        rows.alphas.resize(rows.slots * n);
        rows.opaque.resize(rows.slots);
    }
    const uint32_t sourceStride = uint32_t(src.width) * 4;
    // Rows next to each other fall in different slots.
    const auto mixedRow = [&](uint32_t row) {
        const size_t slot = rows.slots == 2 ? row & 1 : row;
        uint16_t* channels = rows.channels.data() + slot * n * 4;
        uint8_t* alphas = rows.alphas.data() + slot * n;
        if (rows.held[slot] != row) {
            rows.held[slot] = row;
            rows.opaque[slot] =
                mixRow(channels, alphas, src.rgba + size_t(row) * sourceStride, columns.data(), n);
        }
        return MixedRow{channels, alphas, rows.opaque[slot] != 0};
    };
    for (int y = cover.y0; y < cover.y1; ++y) {
        const Tap rowIndex = tapOf(inv.d * (float(y) + 0.5f) + inv.ty, src.height, 1);
        const Tap row{rowIndex.first * sourceStride, rowIndex.second * sourceStride, rowIndex.weight};
        const MixedRow above = mixedRow(rowIndex.first);
        const MixedRow below = mixedRow(rowIndex.second);
        uint8_t* dst = target + size_t(y - cover.y0) * stride;
        if (tint.plain && above.opaque && below.opaque) {
            mixColumns(above, below, n, row.weight, dst);  // Every pixel as it is mixed
            continue;
        }
        mixed.resize(n);
        mixColumns(above, below, n, row.weight, reinterpret_cast<uint8_t*>(mixed.data()));
        // Plain pointers: the pixels written could alias the vectors' own fields.
        const uint8_t* alphasAbove = above.alphas;
        const uint8_t* alphasBelow = below.alphas;
        const uint32_t* mixes = mixed.data();
        const Tap* taps = columns.data();
        const auto clear = [&](size_t k) { return (alphasAbove[k] | alphasBelow[k]) == 0; };
        for (size_t i = 0; i < n; ++i, dst += 4) {
            if (clear(i)) {
                // A run of pixels whose texels are all clear: they leave the target as it is.
                size_t end = i + 1;
                while (end < n && clear(end)) ++end;
                dst += (end - 1 - i) * 4;
                i = end - 1;
            } else if ((alphasAbove[i] & alphasBelow[i]) != 255) {
                // A run of pixels each with a see-through texel.
                size_t end = i + 1;
                while (end < n && (alphasAbove[end] & alphasBelow[end]) != 255 && !clear(end)) ++end;
                sampleSeeThrough(dst, src.rgba, taps + i, end - i, row, tint);
                dst += (end - 1 - i) * 4;
                i = end - 1;
            } else if (tint.plain) {
                // A run of opaque texels, their mixes as they are (alpha 255).
                size_t end = i + 1;
                while (end < n && (alphasAbove[end] & alphasBelow[end]) == 255) ++end;
                std::memcpy(dst, &mixes[i], (end - i) * 4);
                dst += (end - 1 - i) * 4;
                i = end - 1;
            } else {
                blendMixed(dst, mixes[i], tint);
            }
        }
    }
}

// True when an upright picture is drawn as it is, opaque: it hides what is under it.
bool coversOpaque(const Source& src, const Tint& tint) {
    return src.opaque && src.serial != 0 && tint.plain;
}

// Values made for a key and kept, most recently used first, at most Most of them. A key is
// made and kept the second time it is asked for while it is among the last Most keys asked
// for once, so that what changes every frame is not made twice a frame.
template <class Key, class Value, size_t Most>
class KeptOnSecondAsk {
  public:
    // The value kept for key, now the most recently used; null when none is.
    Value* find(const Key& key) {
        auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Entry& e) { return e.key == key; });
        if (it == kept_.end()) return nullptr;
        std::rotate(kept_.begin(), it, it + 1);
        return &kept_.front().value;
    }
    // True when key (not kept) was asked for before: it is to be made now. Otherwise it is
    // remembered for the next time.
    bool askedBefore(const Key& key) {
        if (auto it = std::find(asked_.begin(), asked_.end(), key); it != asked_.end()) {
            asked_.erase(it);
            return true;
        }
        if (asked_.size() == Most) asked_.pop_back();
        asked_.insert(asked_.begin(), key);
        return false;
    }
    // The place for key's value, the most recently used: the least recently used one's
    // when Most are kept (its storage reused), else a new one.
    Value& make(const Key& key) {
        Entry entry;
        if (kept_.size() >= Most) {
            entry = std::move(kept_.back());
            kept_.pop_back();
        }
        entry.key = key;
        kept_.insert(kept_.begin(), std::move(entry));
        return kept_.front().value;
    }

  private:
    struct Entry {
        Key key;
        Value value;
    };
    std::vector<Entry> kept_;
    std::vector<Key> asked_;
};

// The samples of a picture drawn upright at one place, before its tint and opacity: one
// per pixel of its whole cover on the output, the mix of four opaque texels (a ==
// kMixedSample, the mix in r) or the sums of four that are not (a == 0: nothing shows). A
// tinted or fading picture that stays where it is (the same texels over the same pixels,
// another opacity) blends them again each frame instead of sampling its texels. Kept the
// second time a place is asked for in a row, so that a picture that moves keeps nothing.
struct SampleKey {
    uint64_t serial = 0;
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    float a = 0, d = 0, tx = 0, ty = 0;
    int outWidth = 0, outHeight = 0;
    bool operator==(const SampleKey&) const = default;
};
struct KeptSamples {
    Span2D cover;
    std::vector<TexelSums> samples;  // Row by row over cover
};
constexpr uint32_t kMixedSample = UINT32_MAX;
constexpr int64_t kSampledArea = 256 * 256;  // Larger pictures are sampled each time
constexpr size_t kSamplesKept = 2;

const KeptSamples* keptSamples(const Image& out, const Affine& inv, const Source& src) {
    if (src.serial == 0) return nullptr;
    const SampleKey key{src.serial, src.rgba, src.width, src.height, inv.a,
                        inv.d,      inv.tx,   inv.ty,    out.width,  out.height};
    thread_local KeptOnSecondAsk<SampleKey, KeptSamples, kSamplesKept> kept;
    if (const KeptSamples* found = kept.find(key)) return found;
    if (!kept.askedBefore(key)) return nullptr;
    const Span2D cover = uprightCover(out, {0, 0, out.width, out.height}, inv, src);
    if (cover.empty() || int64_t(cover.x1 - cover.x0) * (cover.y1 - cover.y0) > kSampledArea) return nullptr;
    KeptSamples& samples = kept.make(key);
    samples.cover = cover;
    samples.samples.clear();
    const uint32_t stride = uint32_t(src.width) * 4;
    for (int y = cover.y0; y < cover.y1; ++y) {
        const Tap row = tapOf(inv.d * (float(y) + 0.5f) + inv.ty, src.height, stride);
        for (int x = cover.x0; x < cover.x1; ++x) {
            const Tap column = tapOf(inv.a * (float(x) + 0.5f) + inv.tx, src.width, 4);
            const uint8_t* t0 = src.rgba + row.first + column.first;
            const uint8_t* t1 = src.rgba + row.first + column.second;
            const uint8_t* t2 = src.rgba + row.second + column.first;
            const uint8_t* t3 = src.rgba + row.second + column.second;
            const uint64_t above = texelPair(t0, t1);
            const uint64_t below = texelPair(t2, t3);
            if (opaquePairs(above, below))
                samples.samples.push_back(
                    {mixOpaque(above, below, column.weight, row.weight), 0, 0, kMixedSample});
            else
                samples.samples.push_back(texelSums(t0, t1, t2, t3, column.weight, row.weight));
        }
    }
    return &samples;
}

// Kept samples, tinted, blended into the pixels of cover (a part of theirs).
void blendKept(Image& out, const Span2D& cover, const KeptSamples& kept, const Tint& tint) {
    const size_t keptWidth = size_t(kept.cover.x1 - kept.cover.x0);
    const size_t n = size_t(cover.x1 - cover.x0);
    for (int y = cover.y0; y < cover.y1; ++y) {
        const TexelSums* sample =
            kept.samples.data() + size_t(y - kept.cover.y0) * keptWidth + size_t(cover.x0 - kept.cover.x0);
        uint8_t* dst = &out.rgba[(size_t(y) * size_t(out.width) + size_t(cover.x0)) * 4];
        for (size_t i = 0; i < n; ++i, dst += 4) {
            if (sample[i].a == kMixedSample)
                blendMixed(dst, sample[i].r, tint);
            else
                blendSums(dst, sample[i], tint);
        }
    }
}

// The pixels of a picture drawn as it is (white, opaque tint) at one place over the whole
// output, kept so that a still one (a board's squares, an item button at rest) copies them
// instead of sampling its texels again: for each row of the pixels it covers [xs, xe), each
// the mix of four opaque texels (it sets the pixel whatever lies under it) or, in
// seeThrough with its column, the sums of four that are not (blended over the pixel). The
// taps are those its draw takes, upright or turned. A place is kept on the second frame in
// a row that draws it, and let go after a whole frame that does not, so that a picture
// that moves (a clearing wave's squares) keeps nothing.
struct PictureKey {
    uint64_t serial = 0;
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    float a = 0, b = 0, c = 0, d = 0, tx = 0, ty = 0;
    int outWidth = 0, outHeight = 0;
    bool operator==(const PictureKey&) const = default;
};
struct PictureKeyHash {
    size_t operator()(const PictureKey& k) const {
        size_t h = std::hash<uint64_t>()(k.serial) ^ std::hash<const void*>()(k.pixels);
        const auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001b3ull + (h >> 29); };
        mix(uint64_t(uint32_t(k.width)) << 32 | uint32_t(k.height));
        mix(uint64_t(uint32_t(k.outWidth)) << 32 | uint32_t(k.outHeight));
        for (float f : {k.a, k.b, k.c, k.d, k.tx, k.ty}) {
            uint32_t bits = 0;
            std::memcpy(&bits, &f, 4);
            mix(bits);
        }
        return h;
    }
};
struct KeptPicture {
    struct Row {
        int xs = 0, xe = 0;
        size_t at = 0;                  // The place of pixel xs in mixes
        size_t seeFrom = 0, seeTo = 0;  // The row's see-through pixels in seeThrough
    };
    int y0 = 0;             // The first row's
    std::vector<Row> rows;  // Row by row from y0
    std::vector<uint32_t> mixes;
    std::vector<std::pair<int, TexelSums>> seeThrough;
    uint64_t drawnIn = 0;  // The last frame that drew it
    // A turned picture's cover (Cover::runs), once found.
    bool coverKnown = false;
    std::vector<std::pair<int, int>> coverRuns;
};
constexpr int64_t kPictureArea = 256 * 256;        // Larger pictures are sampled each time
constexpr size_t kPicturesArea = size_t(4) << 20;  // Pixels kept at most, all pictures together

class KeptPictures {
  public:
    // The pixels kept for key, or null: then made when key was asked for in this frame or
    // the one before (rows(picture) fills them), else noted as asked for.
    template <class MakeRows>
    const KeptPicture* find(const PictureKey& key, size_t area, MakeRows&& rows) {
        if (auto it = kept_.find(key); it != kept_.end()) {
            it->second.drawnIn = frame_;
            return &it->second;
        }
        auto [asked, added] = asked_.try_emplace(key, frame_);
        if (added || asked->second + 1 < frame_) {
            asked->second = frame_;
            return nullptr;
        }
        if (area > kPicturesArea - std::min(area_, kPicturesArea)) return nullptr;
        asked_.erase(asked);
        KeptPicture& picture = kept_[key];
        picture.drawnIn = frame_;
        rows(picture);
        area_ += picture.mixes.size();
        return &picture;
    }
    // The pixels kept for key, or null; neither made nor marked as drawn.
    KeptPicture* peek(const PictureKey& key) {
        auto it = kept_.find(key);
        return it == kept_.end() ? nullptr : &it->second;
    }
    // Lets go what this whole frame did not draw, and what was asked for before it.
    void endFrame() {
        std::erase_if(kept_, [&](const auto& entry) {
            if (entry.second.drawnIn == frame_) return false;
            area_ -= entry.second.mixes.size();
            return true;
        });
        std::erase_if(asked_, [&](const auto& entry) { return entry.second != frame_; });
        ++frame_;
    }

  private:
    std::unordered_map<PictureKey, KeptPicture, PictureKeyHash> kept_;
    std::unordered_map<PictureKey, uint64_t, PictureKeyHash> asked_;  // The frame it was asked in
    uint64_t frame_ = 1;
    size_t area_ = 0;  // Pixels kept
};

[[gnu::noinline]] KeptPictures& keptPictures() {
    thread_local KeptPictures kept;
    return kept;
}

// The sample of a picture between the four texels of the taps x and y into mixes (opaque
// texels) or seeThrough.
void keepSample(KeptPicture& kept, const Source& src, int x, const Tap& column, const Tap& row) {
    const uint8_t* t0 = src.rgba + row.first + column.first;
    const uint8_t* t1 = src.rgba + row.first + column.second;
    const uint8_t* t2 = src.rgba + row.second + column.first;
    const uint8_t* t3 = src.rgba + row.second + column.second;
    const uint64_t above = texelPair(t0, t1);
    const uint64_t below = texelPair(t2, t3);
    if (opaquePairs(above, below)) {
        kept.mixes.push_back(mixOpaque(above, below, column.weight, row.weight));
    } else {
        kept.mixes.push_back(0);
        kept.seeThrough.emplace_back(x, texelSums(t0, t1, t2, t3, column.weight, row.weight));
    }
}

// Ends a row of kept pixels begun at xs, with seeFrom its first see-through one.
void endKeptRow(KeptPicture& kept, int xs, size_t at, size_t seeFrom) {
    kept.rows.push_back({xs, xs + int(kept.mixes.size() - at), at, seeFrom, kept.seeThrough.size()});
}

PictureKey pictureKey(const Image& out, const Affine& toPixels, const Source& src) {
    return {src.serial, src.rgba,   src.width,   src.height,  toPixels.a, toPixels.b,
            toPixels.c, toPixels.d, toPixels.tx, toPixels.ty, out.width,  out.height};
}

// Whether the kept pixels of pictures can serve a draw: drawn as it is, of a texture's
// pixels, over the whole output.
bool keepsPictures(const Image& out, const Clip& clip, const Source& src, const Tint& tint) {
    return tint.plain && src.serial != 0 && clip.x0 == 0 && clip.y0 == 0 && clip.x1 == out.width &&
           clip.y1 == out.height;
}

// The kept pixels of an upright picture over cover (its pixels on the whole output).
const KeptPicture* keptUpright(const Image& out, const Span2D& cover, const Affine& toPixels,
                               const Affine& inv, const Source& src) {
    const auto area = size_t(cover.x1 - cover.x0) * size_t(cover.y1 - cover.y0);
    if (area > size_t(kPictureArea)) return nullptr;
    return keptPictures().find(pictureKey(out, toPixels, src), area, [&](KeptPicture& kept) {
        // The taps of sampleUpright.
        std::vector<Tap> columns;
        for (int x = cover.x0; x < cover.x1; ++x)
            columns.push_back(tapOf(inv.a * (float(x) + 0.5f) + inv.tx, src.width, 4));
        const uint32_t stride = uint32_t(src.width) * 4;
        kept.y0 = cover.y0;
        for (int y = cover.y0; y < cover.y1; ++y) {
            const Tap row = tapOf(inv.d * (float(y) + 0.5f) + inv.ty, src.height, stride);
            const size_t at = kept.mixes.size();
            const size_t seeFrom = kept.seeThrough.size();
            for (int x = cover.x0; x < cover.x1; ++x)
                keepSample(kept, src, x, columns[size_t(x - cover.x0)], row);
            endKeptRow(kept, cover.x0, at, seeFrom);
        }
    });
}

// The kept pixels of a turned picture whose quad's box on the whole output is box.
const KeptPicture* keptTurned(const Image& out, const Span2D& box, const Affine& toPixels,
                              const Source& src) {
    const auto area = size_t(box.x1 - box.x0) * size_t(box.y1 - box.y0);
    if (area > size_t(kPictureArea)) return nullptr;
    return keptPictures().find(pictureKey(out, toPixels, src), area, [&](KeptPicture& kept) {
        // The taps of drawPicture's pixels, clamped or not (the same inside).
        const Affine inv = toPixels.inverse();
        const uint32_t stride = uint32_t(src.width) * 4;
        kept.y0 = box.y0;
        for (int y = box.y0; y < box.y1; ++y) {
            const QuadRow row = quadRow(box, inv, float(src.width), float(src.height), y);
            const size_t at = kept.mixes.size();
            const size_t seeFrom = kept.seeThrough.size();
            for (int x = row.xs; x < row.xe; ++x)
                keepSample(kept, src, x, tapOf(row.u0 + inv.a * float(x), src.width, 4),
                           tapOf(row.v0 + inv.b * float(x), src.height, stride));
            endKeptRow(kept, row.xs, at, seeFrom);
        }
    });
}

// The pixels [a, b) of a row of kept pixels into the row's pixels at dst (pixel xs).
void blendKeptPiece(uint8_t* dst, const KeptPicture& kept, const KeptPicture::Row& row, int a, int b) {
    const uint32_t* mixes = kept.mixes.data() + row.at - size_t(row.xs);
    dst -= size_t(row.xs) * 4;
    const Tint plain = tintOf({255, 255, 255, 255});
    for (size_t k = row.seeFrom; k < row.seeTo && a < b; ++k) {
        const auto& [x, sums] = kept.seeThrough[k];
        if (x < a) continue;
        if (x >= b) break;
        std::memcpy(dst + size_t(a) * 4, mixes + a, size_t(x - a) * 4);
        blendSums(dst + size_t(x) * 4, sums, plain);
        a = x + 1;
    }
    if (a < b) std::memcpy(dst + size_t(a) * 4, mixes + a, size_t(b - a) * 4);
}

// An upright picture (scaled, moved or mirrored, not turned).
void drawUpright(Image& out, const Clip& clip, const Affine& texelsToPixels, const Source& src,
                 const Tint& tint) {
    const Affine inv = texelsToPixels.inverse();
    const Span2D cover = uprightCover(out, clip, inv, src);
    if (cover.empty()) return;
    if (const KeptPicture* kept = keepsPictures(out, clip, src, tint)
                                      ? keptUpright(out, cover, texelsToPixels, inv, src)
                                      : nullptr) {
        for (int y = cover.y0; y < cover.y1; ++y) {
            const KeptPicture::Row& row = kept->rows[size_t(y - kept->y0)];
            blendKeptPiece(&out.rgba[(size_t(y) * size_t(out.width) + size_t(row.xs)) * 4], *kept, row,
                           row.xs, row.xe);
        }
        return;
    }
    if (const KeptSamples* kept = tint.plain ? nullptr : keptSamples(out, inv, src)) {
        blendKept(out, cover, *kept, tint);
        return;
    }
    const size_t stride = size_t(out.width) * 4;
    sampleUpright(&out.rgba[(size_t(cover.y0) * out.width + cover.x0) * 4], stride, cover, inv, src, tint);
}

// A texture's pixels as a source; no pixels when they are missing or do not fit its size.
Source sourceOf(const Texture2D& texture) {
    const std::vector<uint8_t>& pixels = texture.pixels();
    Source src{pixels.data(), texture.getPixelsWide(), texture.getPixelsHigh(), texture.getSerial(), false};
    if (src.width <= 0 || src.height <= 0 || pixels.size() != size_t(src.width) * src.height * 4) return {};
    src.opaque = isOpaque(src.serial, pixels);
    return src;
}

// A picture that overwrites pixels whatever lies under them: a turned picture drawn as it
// is, whose texels are all opaque but for a border of `inset` texels. runs[y - box.y0] are
// the pixels [first, second) of row y that it sets from its opaque texels alone, so what a
// command under it draws there never shows.
struct Cover {
    size_t command = 0;
    Span2D box;
    std::vector<std::pair<int, int>> runs;
};

// At most this many covers are looked at for each picture under them (more would only
// save more pixels).
constexpr size_t kCoversUsed = 16;

// The pixels of a picture's row that it draws: the run [xs, xe) without the pixels that the
// covers (later commands) overwrite, in order, calling draw(from, to) for each piece.
template <class Draw>
void visiblePieces(const Cover* const* covers, size_t count, int y, int xs, int xe, Draw&& draw) {
    std::pair<int, int> hidden[kCoversUsed];
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        const Cover& c = *covers[i];
        if (y < c.box.y0 || y >= c.box.y1) continue;
        const auto [from, to] = c.runs[size_t(y - c.box.y0)];
        if (std::max(from, xs) >= std::min(to, xe)) continue;
        size_t at = n++;
        for (; at > 0 && hidden[at - 1].first > from; --at) hidden[at] = hidden[at - 1];
        hidden[at] = {from, to};
    }
    int x = xs;
    for (size_t i = 0; i < n; ++i) {
        if (hidden[i].first > x) draw(x, std::min(hidden[i].first, xe));
        x = std::max(x, hidden[i].second);
        if (x >= xe) return;
    }
    if (x < xe) draw(x, xe);
}

// Samples pixel x of a turned picture's row whose texels all lie inside it (no clamping),
// the texel coordinates (u0, v0) + x (du, dv) at pixel x.
[[gnu::always_inline]] inline void sampleInnerPixel(uint8_t* dst, int x, float u0, float v0, float du,
                                                    float dv, const uint8_t* pixels, uint32_t stride,
                                                    const Tint& tint) {
    const int su = int((u0 + du * float(x)) * 256.f) - 128;
    const int sv = int((v0 + dv * float(x)) * 256.f) - 128;
    const uint8_t* t0 = pixels + size_t(sv >> 8) * stride + size_t(su >> 8) * 4;
    const uint8_t* t2 = t0 + stride;
    uint64_t above;
    uint64_t below;
    std::memcpy(&above, t0, 8);
    std::memcpy(&below, t2, 8);
    sampleTexels(dst, t0, t0 + 4, t2, t2 + 4, above, below, uint32_t(su & 255), uint32_t(sv & 255), tint);
}

#if OX_RENDER_AVX2
// The bilinear mix of two pixels' opaque texels, one pixel in each 128-bit half: up and
// down their upper and lower pairs of texels as 16-bit channels, xs and ys their weights
// (256 - w four times, then w four times); the four channels of each as 32-bit lanes,
// the same integers as mixOpaque.
[[gnu::target("avx2")]] inline __m256i mixTwo(__m256i up, __m256i down, __m256i xs, __m256i ys) {
    const __m256i u = _mm256_mullo_epi16(up, xs);
    const __m256i d = _mm256_mullo_epi16(down, xs);
    const __m256i rows = _mm256_add_epi16(_mm256_unpacklo_epi64(u, d), _mm256_unpackhi_epi64(u, d));
    const __m256i lo = _mm256_mullo_epi16(rows, ys);
    const __m256i hi = _mm256_mulhi_epu16(rows, ys);
    const __m256i sum = _mm256_add_epi32(_mm256_unpacklo_epi16(lo, hi), _mm256_unpackhi_epi16(lo, hi));
    return _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(32768)), 16);
}

// The pixels [a, b) of a turned picture drawn as it is, four at a time: the texel
// coordinates are worked out as the scalar code does (the same float operations, with no
// fused multiply-add), the texel pairs loaded, and the four pixels mixed at once where
// all sixteen texels are opaque; any other four go through the scalar code. Returns the
// first pixel it left (fewer than four remain).
[[gnu::target("avx2")]] int sampleInnerRunWide(uint8_t* target, int a, int b, float u0, float v0, float du,
                                               float dv, const uint8_t* pixels, uint32_t stride,
                                               const Tint& tint) {
    const __m128 u0s = _mm_set1_ps(u0);
    const __m128 v0s = _mm_set1_ps(v0);
    const __m128 dus = _mm_set1_ps(du);
    const __m128 dvs = _mm_set1_ps(dv);
    const __m128 texelSteps = _mm_set1_ps(256.f);
    const __m128i centre = _mm_set1_epi32(128);
    const __m128i fraction = _mm_set1_epi32(255);
    const __m128i strides = _mm_set1_epi32(int(stride));
    const __m128i steps = _mm_setr_epi32(0, 1, 2, 3);
    const __m256i colours = _mm256_set1_epi32(0x00ffffff);
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i zero = _mm256_setzero_si256();
    // The weights of pixels 0 and 2 (a half each), and of pixels 1 and 3.
    const __m256i evenPixels = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 8, 9, 8, 9, 8,
                                                9, 8, 9, 10, 11, 10, 11, 10, 11, 10, 11);
    const __m256i oddPixels = _mm256_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7, 12, 13, 12, 13,
                                               12, 13, 12, 13, 14, 15, 14, 15, 14, 15, 14, 15);
    int x = a;
    for (; x + 4 <= b; x += 4, target += 16) {
        const __m128 xs = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), steps));
        const __m128i su = _mm_sub_epi32(
            _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(u0s, _mm_mul_ps(dus, xs)), texelSteps)), centre);
        const __m128i sv = _mm_sub_epi32(
            _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(v0s, _mm_mul_ps(dvs, xs)), texelSteps)), centre);
        const __m128i offsets = _mm_add_epi32(_mm_mullo_epi32(_mm_srai_epi32(sv, 8), strides),
                                              _mm_slli_epi32(_mm_srai_epi32(su, 8), 2));
        const __m256i above = texelPairs(pixels, offsets);
        const __m256i below = texelPairs(pixels + stride, offsets);
        const __m256i alphas = _mm256_or_si256(_mm256_and_si256(above, below), colours);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(alphas, ones)) != -1) {
            for (int k = 0; k < 4; ++k)
                sampleInnerPixel(target + 4 * k, x + k, u0, v0, du, dv, pixels, stride, tint);
            continue;
        }
        const __m256i xw = weightPairs(_mm_and_si128(su, fraction));
        const __m256i yw = weightPairs(_mm_and_si128(sv, fraction));
        const __m256i even = mixTwo(_mm256_unpacklo_epi8(above, zero), _mm256_unpacklo_epi8(below, zero),
                                    spreadWeights(xw, evenPixels), spreadWeights(yw, evenPixels));
        const __m256i odd = mixTwo(_mm256_unpackhi_epi8(above, zero), _mm256_unpackhi_epi8(below, zero),
                                   spreadWeights(xw, oddPixels), spreadWeights(yw, oddPixels));
        // Pixels 0 1 in the low half, 2 3 in the high one, as bytes; then side by side.
        const __m256i words = _mm256_packs_epi32(even, odd);
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm256_castsi256_si128(bytes));
    }
    return x;
}
#endif

// Samples the pixels [a, b) of a turned picture's row whose texels all lie inside it (no
// clamping). Every value is its own copy, so none is read again from memory after a pixel
// is written.
[[gnu::always_inline]] inline void sampleInnerRun(uint8_t* target, int a, int b, float u0, float v0, float du,
                                                  float dv, const uint8_t* pixels, uint32_t stride,
                                                  Tint tint) {
#if OX_RENDER_AVX2
    if (tint.plain && b - a >= 4 && wideVectors()) {
        const int done = sampleInnerRunWide(target, a, b, u0, v0, du, dv, pixels, stride, tint);
        target += size_t(done - a) * 4;
        a = done;
    }
#endif
    for (int x = a; x < b; ++x, target += 4)
        sampleInnerPixel(target, x, u0, v0, du, dv, pixels, stride, tint);
}

// covers: later commands' covers (in command order) that may hide pixels of this picture.
void drawPicture(Image& out, const Clip& clip, const Affine& contentToPixels, const Size& size,
                 const Source& src, const Tint& tint, bool flipX, bool flipY,
                 std::span<const Cover> covers = {}) {
    if (!(size.width > 0.f) || !(size.height > 0.f) || tint.opacity == 0) return;
    const Affine toPixels = contentToPixels * contentToTexels(size, src, flipX, flipY).inverse();
    if (toPixels.b == 0.f && toPixels.c == 0.f) {
        if (drawable(toPixels)) drawUpright(out, clip, toPixels, src, tint);
        return;
    }
    // A turned picture. Where a pixel's four texels all lie inside the picture (texel
    // coordinates in [0.5, size - 0.5) on both axes) its taps need no clamping: the inner
    // run of each row is found from its ends, as the coordinates change monotonically
    // along it, and sampled without the clamps. Pixels that a later cover overwrites are
    // not drawn at all.
    const uint32_t stride = uint32_t(src.width) * 4;
    const float w = float(src.width);
    const float h = float(src.height);
    const Cover* over[kCoversUsed];
    size_t overCount = 0;
    if (!covers.empty()) {
        const Span2D box = quadBox(clip, toPixels, w, h);
        for (const Cover& c : covers) {
            if (overCount == kCoversUsed) break;
            if (c.box.x0 < box.x1 && box.x0 < c.box.x1 && c.box.y0 < box.y1 && box.y0 < c.box.y1)
                over[overCount++] = &c;
        }
    }
    if (keepsPictures(out, clip, src, tint)) {
        const Span2D box = quadBox(clip, toPixels, w, h);
        if (box.empty()) return;
        if (const KeptPicture* kept = keptTurned(out, box, toPixels, src)) {
            for (int y = box.y0; y < box.y1; ++y) {
                const KeptPicture::Row& row = kept->rows[size_t(y - kept->y0)];
                if (row.xs >= row.xe) continue;
                uint8_t* dst = &out.rgba[(size_t(y) * size_t(out.width) + size_t(row.xs)) * 4];
                visiblePieces(over, overCount, y, row.xs, row.xe,
                              [&](int a, int b) { blendKeptPiece(dst, *kept, row, a, b); });
            }
            return;
        }
    }
    forEachSpan(out, clip, toPixels, w, h,
                [&](uint8_t* dst, int y, int xs, int xe, float u0, float v0, const Affine& inv) {
                    const auto at = [&](int x) { return Vec2(u0 + inv.a * float(x), v0 + inv.b * float(x)); };
                    const auto inner = [&](int x) {
                        const Vec2 t = at(x);
                        return t.x >= 0.5f && t.x < w - 0.5f && t.y >= 0.5f && t.y < h - 0.5f;
                    };
                    const auto edge = [&](int x) {
                        const Vec2 t = at(x);
                        sampleInto(dst + size_t(x - xs) * 4, src.rgba, tapOf(t.x, src.width, 4),
                                   tapOf(t.y, src.height, stride), tint);
                    };
                    visiblePieces(over, overCount, y, xs, xe, [&](int a, int b) {
                        while (a < b && !inner(a)) edge(a++);
                        while (b > a && !inner(b - 1)) edge(--b);
                        sampleInnerRun(dst + size_t(a - xs) * 4, a, b, u0, v0, inv.a, inv.b, src.rgba, stride,
                                       tint);
                    });
                });
}

// The depth of a texture's see-through border: every texel at least this many texels from
// each edge is opaque. Found once per texture.
int opaqueInset(const Source& src) {
    thread_local std::unordered_map<uint64_t, int> known;
    auto [it, added] = known.try_emplace(src.serial, 0);
    if (added) {
        int inset = 0;
        for (int y = 0; y < src.height; ++y) {
            for (int x = 0; x < src.width; ++x) {
                if (src.rgba[(size_t(y) * src.width + x) * 4 + 3] == 255) continue;
                const int depth = std::min({x, src.width - 1 - x, y, src.height - 1 - y});
                inset = std::max(inset, depth + 1);
            }
        }
        it->second = inset;
    }
    return it->second;
}

// The cover of a command, the pixels of clip it overwrites from its own opaque texels
// (found as its draw finds its pixels); false when it is not a turned picture drawn as it
// is with an opaque inside.
bool coverOf(const DrawCommand& cmd, size_t index, const Affine& designToPixels, const Image& out,
             const Clip& clip, Cover& cover) {
    if (cmd.kind != DrawCommand::Kind::Picture || !cmd.texture || cmd.color != Color4B(255, 255, 255, 255))
        return false;
    if (!(cmd.size.width > 0.f) || !(cmd.size.height > 0.f)) return false;
    const Source src = sourceOf(*cmd.texture);
    if (!src.rgba || src.serial == 0) return false;
    const Affine toPixels =
        (designToPixels * cmd.toWorld) * contentToTexels(cmd.size, src, cmd.flipX, cmd.flipY).inverse();
    if (toPixels.b == 0.f && toPixels.c == 0.f) return false;
    const float w = float(src.width);
    const float h = float(src.height);
    // Pixels whose texel coordinates lie this far inside: their taps (the texels at
    // coordinate - 0.5 and the next) are opaque, with a sixteenth of a texel to spare.
    const float lo = float(opaqueInset(src)) + 0.5f + 1.f / 16.f;
    if (!(lo < w - lo) || !(lo < h - lo)) return false;
    const Span2D box = quadBox(clip, toPixels, w, h);
    if (box.empty()) return false;
    cover.command = index;
    cover.box = box;
    // A still picture's, found once and kept with its pixels.
    KeptPicture* kept = keepsPictures(out, clip, src, tintOf(cmd.color))
                            ? keptPictures().peek(pictureKey(out, toPixels, src))
                            : nullptr;
    if (kept && kept->coverKnown) {
        cover.runs = kept->coverRuns;
        return true;
    }
    const Affine inv = toPixels.inverse();
    cover.runs.resize(size_t(box.y1 - box.y0));
    for (int y = box.y0; y < box.y1; ++y) {
        const QuadRow row = quadRow(box, inv, w, h, y);
        const auto inside = [&](int x) {
            const float u = row.u0 + inv.a * float(x);
            const float v = row.v0 + inv.b * float(x);
            return u >= lo && u < w - lo && v >= lo && v < h - lo;
        };
        // A first guess from the line's ends, then narrowed until both ends are inside:
        // the pixels inside form one run, the row crossing a convex region.
        float first = float(row.xs);
        float last = float(row.xe);
        clipSpan(row.u0 - lo, inv.a, w - 2.f * lo, first, last);
        clipSpan(row.v0 - lo, inv.b, h - 2.f * lo, first, last);
        int a = 0;
        int b = 0;
        if (row.xs < row.xe) toPixelRange(first, last, row.xe, a, b);
        a = std::max(a, row.xs);
        b = std::min(b, row.xe);
        while (a < b && !inside(a)) ++a;
        while (b > a && !inside(b - 1)) --b;
        cover.runs[size_t(y - box.y0)] = a < b ? std::pair(a, b) : std::pair(0, 0);
    }
    if (kept) {
        kept->coverRuns = cover.runs;
        kept->coverKnown = true;
    }
    return true;
}

// Sets count pixels to one colour, two at a time (a loop the compiler vectorises).
void fillPixels(uint8_t* dst, size_t count, const uint8_t colour[4]) {
    uint64_t two = 0;
    std::memcpy(&two, colour, 4);
    two |= two << 32;
    size_t i = 0;
    for (; i + 2 <= count; i += 2) std::memcpy(dst + i * 4, &two, 8);
    if (i < count) std::memcpy(dst + i * 4, colour, 4);
}

// A run of count pixels under one colour (premultiplied, as blend takes it). Over four
// opaque pixels (every pixel of a frame cleared opaque) the blend runs at once in 16-bit
// lanes: colour + target * (255 - alpha) is at most 255 * 255, and ((t + 128) * 257) >> 16
// is t / 255 rounded, as div255.
#if OX_RENDER_AVX2
// The same eight pixels at a time over n bytes; returns the first byte it left.
[[gnu::target("avx2")]] size_t blendSpanWide(uint8_t* dst, size_t n, uint32_t r, uint32_t g, uint32_t b,
                                             uint32_t a) {
    const auto keep = short(255 - a);
    const auto ar = short(r + 128);
    const auto ag = short(g + 128);
    const auto ab = short(b + 128);
    const auto aa = short(65025 + 128);
    const __m256i add = _mm256_setr_epi16(ar, ag, ab, aa, ar, ag, ab, aa, ar, ag, ab, aa, ar, ag, ab, aa);
    const __m256i times =
        _mm256_setr_epi16(keep, keep, keep, 0, keep, keep, keep, 0, keep, keep, keep, 0, keep, keep, keep, 0);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i colours = _mm256_set1_epi32(0x00ffffff);
    const __m256i div = _mm256_set1_epi16(257);
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(v, colours), ones)) != -1) {
            for (size_t k = 0; k < 32; k += 4) blend(dst + i + k, r, g, b, a);
            continue;
        }
        const __m256i lo = _mm256_mulhi_epu16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), times), add), div);
        const __m256i hi = _mm256_mulhi_epu16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), times), add), div);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}
#endif

void blendSpan(uint8_t* dst, int count, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    const size_t n = size_t(count) * 4;
    if (a == 255) {
        const uint8_t colour[4] = {uint8_t(div255(r)), uint8_t(div255(g)), uint8_t(div255(b)), 255};
        fillPixels(dst, size_t(count), colour);
        return;
    }
    // Four pixels at a time where all four are opaque; any other pixel through blend.
    size_t i = 0;
#if OX_RENDER_AVX2
    if (wideVectors()) i = blendSpanWide(dst, n, r, g, b, a);
#endif
#if defined(__SSE2__)
    const uint32_t keep = 255 - a;
    const __m128i add = _mm_set_epi16(short(65025 + 128), short(b + 128), short(g + 128), short(r + 128),
                                      short(65025 + 128), short(b + 128), short(g + 128), short(r + 128));
    const __m128i times =
        _mm_set_epi16(0, short(keep), short(keep), short(keep), 0, short(keep), short(keep), short(keep));
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi32(-1);
    const __m128i colours = _mm_set1_epi32(0x00ffffff);
    const auto blendLanes = [&](__m128i v) {
        return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(v, times), add), _mm_set1_epi16(257));
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, colours), ones)) != 0xffff) {
            for (size_t k = 0; k < 16; k += 4) blend(dst + i + k, r, g, b, a);
            continue;
        }
        const __m128i lo = blendLanes(_mm_unpacklo_epi8(v, zero));
        const __m128i hi = blendLanes(_mm_unpackhi_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; i += 4) blend(dst + i, r, g, b, a);
}

void drawSolid(Image& out, const Clip& clip, const Affine& toPixels, const Size& size, const Color4B& color) {
    const uint32_t a = color.a;
    if (a == 0) return;
    const uint32_t r = color.r * a;
    const uint32_t g = color.g * a;
    const uint32_t b = color.b * a;
    forEachSpan(out, clip, toPixels, size.width, size.height,
                [&](uint8_t* dst, int, int xs, int xe, float, float, const Affine&) {
                    blendSpan(dst, xe - xs, r, g, b, a);
                });
}

// Text is rendered at the size it takes on screen, so labels stay sharp at every
// window size, then drawn onto its content rectangle like a picture.
void drawText(Image& out, const Clip& clip, const Affine& toPixels, const DrawCommand& cmd) {
    const float scale = std::sqrt(std::fabs(toPixels.a * toPixels.d - toPixels.b * toPixels.c));
    const auto picture = textPicture(cmd.fontFile, cmd.fontSize, scale, cmd.text);
    if (!picture || picture->width <= 0 || picture->height <= 0) return;
    const Source src{picture->rgba.data(), picture->width, picture->height};
    drawPicture(out, clip, toPixels, cmd.size, src, tintOf(cmd.color), false, false);
}

// True when the command is an opaque picture, drawn as it is and upright, that covers
// every pixel of clip.
bool hidesClip(const DrawCommand& cmd, const Affine& designToPixels, const Image& out, const Clip& clip) {
    if (cmd.kind != DrawCommand::Kind::Picture || !cmd.texture) return false;
    if (!(cmd.size.width > 0.f) || !(cmd.size.height > 0.f)) return false;
    const Source src = sourceOf(*cmd.texture);
    if (!src.rgba || !coversOpaque(src, tintOf(cmd.color))) return false;
    const Affine toPixels =
        designToPixels * cmd.toWorld * contentToTexels(cmd.size, src, cmd.flipX, cmd.flipY).inverse();
    if (toPixels.b != 0.f || toPixels.c != 0.f || !drawable(toPixels)) return false;
    const Span2D cover = uprightCover(out, clip, toPixels.inverse(), src);
    return cover.x0 == clip.x0 && cover.y0 == clip.y0 && cover.x1 == clip.x1 && cover.y1 == clip.y1;
}

// The commands that may set a pixel of clip, in draw order: those whose quad comes within
// a pixel of it (a picture is drawn through its texels' quad, the same one but for
// rounding). A small region of a large list looks at only these.
void commandsNear(const std::vector<DrawCommand>& commands, const Affine& designToPixels, const Clip& clip,
                  std::vector<uint32_t>& near) {
    near.clear();
    for (size_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& cmd = commands[i];
        const Extent e = quadExtent(designToPixels * cmd.toWorld, cmd.size.width, cmd.size.height);
        // Left out when it lies apart from the clip (a quad whose corners are not numbers
        // is not drawn at all).
        const bool apart = e.maxX < float(clip.x0 - 1) || e.maxY < float(clip.y0 - 1) ||
                           e.minX > float(clip.x1 + 1) || e.minY > float(clip.y1 + 1);
        if (!apart) near.push_back(uint32_t(i));
    }
}

// The place in near of the first command whose pixels show: the last that hides the whole
// clip, else the first.
size_t firstSeen(const std::vector<DrawCommand>& commands, const std::vector<uint32_t>& near,
                 const Affine& designToPixels, const Image& out, const Clip& clip) {
    for (size_t k = near.size(); k-- > 0;)
        if (hidesClip(commands[near[k]], designToPixels, out, clip)) return k;
    return 0;
}

// The bottom layer of a frame: a large upright picture at the bottom of what shows (a
// background, soft corners and all) drawn over the clear colour once for the whole output
// and kept, so later frames copy its pixels and draw from the next command on. A layer is
// kept the second time it is asked for (KeptOnSecondAsk), so that one which changes every
// frame (a fade) is not drawn twice a frame.
struct BaseKey {
    uint64_t serial = 0;
    float a = 0, d = 0, tx = 0, ty = 0;
    Color4B tint;
    uint32_t clear = 0;
    int width = 0, height = 0;
    bool operator==(const BaseKey&) const = default;
};
struct BaseLayer {
    std::vector<uint8_t> rgba;  // The whole output's pixels
};
constexpr int64_t kBaseArea = 256 * 256;  // Smaller pictures are sampled each time
constexpr size_t kBasesKept = 2;

const BaseLayer* baseLayer(const DrawCommand& cmd, const Affine& designToPixels, const Image& out,
                           const uint8_t fill[4]) {
    if (cmd.kind != DrawCommand::Kind::Picture || !cmd.texture) return nullptr;
    if (!(cmd.size.width > 0.f) || !(cmd.size.height > 0.f) || cmd.color.a == 0) return nullptr;
    const Source src = sourceOf(*cmd.texture);
    if (!src.rgba || src.serial == 0) return nullptr;
    const Affine toPixels =
        designToPixels * cmd.toWorld * contentToTexels(cmd.size, src, cmd.flipX, cmd.flipY).inverse();
    if (toPixels.b != 0.f || toPixels.c != 0.f || !drawable(toPixels)) return nullptr;
    const Affine inv = toPixels.inverse();
    const Span2D cover = uprightCover(out, {0, 0, out.width, out.height}, inv, src);
    if (cover.empty() || int64_t(cover.x1 - cover.x0) * (cover.y1 - cover.y0) < kBaseArea) return nullptr;

    uint32_t clear = 0;
    std::memcpy(&clear, fill, 4);
    const BaseKey key{src.serial, inv.a, inv.d, inv.tx, inv.ty, cmd.color, clear, out.width, out.height};
    thread_local KeptOnSecondAsk<BaseKey, BaseLayer, kBasesKept> kept;
    if (const BaseLayer* found = kept.find(key)) return found;
    if (!kept.askedBefore(key)) return nullptr;
    BaseLayer& layer = kept.make(key);
    layer.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    fillPixels(layer.rgba.data(), size_t(out.width) * size_t(out.height), fill);
    const size_t stride = size_t(out.width) * 4;
    sampleUpright(&layer.rgba[size_t(cover.y0) * stride + size_t(cover.x0) * 4], stride, cover, inv, src,
                  tintOf(cmd.color));
    return &layer;
}

// The pixels of a small region under its top command, kept: a frame that changes only the
// top command of the region (a picture fading over a still scene) copies them and draws
// that command alone. Kept on the second draw in a row of the same region, with what the
// commands under the top were when they were drawn; not under a top command that hides
// pixels of the turned pictures under it (they are left undrawn there).
struct DrawnCommand {
    DrawCommand command;
    uint64_t serial = 0;  // Its picture's pixels
};
struct UnderLayer {
    Clip asked{};  // The last region drawn
    bool kept = false;
    Clip clip{};
    int width = 0, height = 0;
    Size designSize;
    uint32_t fill = 0;
    std::vector<DrawnCommand> under;
    std::vector<uint8_t> rgba;  // The region's pixels, row by row
};
constexpr int64_t kUnderArea = 256 * 256;  // Larger regions are drawn whole each time
constexpr size_t kUnderCommands = 16;

bool sameClip(const Clip& a, const Clip& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

bool drawsAsBefore(const DrawCommand& now, const DrawnCommand& was) {
    const DrawCommand& w = was.command;
    const Affine& m = now.toWorld;
    const Affine& n = w.toWorld;
    return now.kind == w.kind && m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.tx == n.tx &&
           m.ty == n.ty && now.size == w.size && now.color == w.color && now.texture == w.texture &&
           (now.texture ? now.texture->getSerial() : 0) == was.serial && now.flipX == w.flipX &&
           now.flipY == w.flipY && now.fontSize == w.fontSize && now.text == w.text &&
           now.fontFile == w.fontFile;
}

UnderLayer& underLayer() {
    thread_local UnderLayer layer;
    return layer;
}

// Whether the kept layer is the region's under the commands near[from, to).
bool underMatches(const UnderLayer& layer, const Clip& clip, const Image& out, const Size& designSize,
                  uint32_t fill, const std::vector<DrawCommand>& commands, const std::vector<uint32_t>& near,
                  size_t from, size_t to) {
    if (!layer.kept || !sameClip(layer.clip, clip) || layer.width != out.width ||
        layer.height != out.height || !(layer.designSize == designSize) || layer.fill != fill ||
        layer.under.size() != to - from)
        return false;
    for (size_t k = from; k < to; ++k)
        if (!drawsAsBefore(commands[near[k]], layer.under[k - from])) return false;
    return true;
}

// Copies rows of bytes between two pictures.
void copyRows(uint8_t* to, size_t toStride, const uint8_t* from, size_t fromStride, size_t bytes, int rows) {
    for (int y = 0; y < rows; ++y, to += toStride, from += fromStride) std::memcpy(to, from, bytes);
}

}  // namespace

void useVectors(VectorWidth width) {
    g_wideVectors.store(width == VectorWidth::Widest && processorHasAvx2(), std::memory_order_relaxed);
}

bool drawsWithAvx2() {
    return wideVectors();
}

int textPoints(float fontSize, float pixelScale) {
    return detail::pointSize(fontSize * pixelScale);
}

std::shared_ptr<const Image> textPicture(const std::string& fontFile, float fontSize, float pixelScale,
                                         const std::string& text) {
    const int points = textPoints(fontSize, pixelScale);
    if (points <= 0) return nullptr;
    return detail::TextCache::instance().render(fontFile, points, text);
}

void endTextFrame() {
    detail::TextCache::instance().endFrame();
}

Size measureText(const std::string& fontFile, float fontSize, const std::string& text) {
    return detail::TextCache::instance().measure(fontFile, detail::pointSize(fontSize), text);
}

void rasterize(const DrawList& list, const Color4F& clear, const Size& designSize, int width, int height,
               Image& out) {
    out.width = std::max(width, 0);
    out.height = std::max(height, 0);
    out.rgba.resize(size_t(out.width) * out.height * 4);
    rasterizeRegion(list, clear, designSize, out, 0, 0, out.width, out.height);
}

void rasterizeRegion(const DrawList& list, const Color4F& clear, const Size& designSize, Image& out, int x0,
                     int y0, int x1, int y1) {
    if (out.rgba.size() != size_t(std::max(out.width, 0)) * size_t(std::max(out.height, 0)) * 4) return;
    const Clip clip{std::max(x0, 0), std::max(y0, 0), std::min(x1, out.width), std::min(y1, out.height)};
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    const bool design = designSize.width > 0.f && designSize.height > 0.f;
    // Design space (y up) onto pixels (row 0 at the top).
    Affine designToPixels;
    if (design) {
        designToPixels.a = float(out.width) / designSize.width;
        designToPixels.d = -float(out.height) / designSize.height;
        designToPixels.ty = float(out.height);
    }
    // Only the commands near the region can change it. What lies under the last picture
    // that hides the whole region is never seen: drawing starts there, with no clearing;
    // from a kept bottom layer, at the command after it.
    const auto& commands = list.commands();
    thread_local std::vector<uint32_t> near;
    near.clear();
    if (design) commandsNear(commands, designToPixels, clip, near);
    size_t first = design ? firstSeen(commands, near, designToPixels, out, clip) : 0;
    const uint8_t fill[4] = {toByte(clear.r * 255.f), toByte(clear.g * 255.f), toByte(clear.b * 255.f),
                             toByte(clear.a * 255.f)};
    const size_t stride = size_t(out.width) * 4;
    const size_t clipBytes = size_t(clip.x1 - clip.x0) * 4;
    uint8_t* const clipStart = &out.rgba[size_t(clip.y0) * stride + size_t(clip.x0) * 4];
    uint32_t fillValue = 0;
    std::memcpy(&fillValue, fill, 4);
    // A small region drawn again, with commands under its top: from the layer kept under
    // the top when those commands are as they were, else drawn and then kept.
    UnderLayer& layer = underLayer();
    const size_t top = near.empty() ? 0 : near.size() - 1;
    const bool again = design && sameClip(layer.asked, clip) && top > first &&
                       top - first <= kUnderCommands &&
                       int64_t(clip.x1 - clip.x0) * (clip.y1 - clip.y0) <= kUnderArea;
    layer.asked = clip;
    bool keepUnder = false;
    if (again && underMatches(layer, clip, out, designSize, fillValue, commands, near, first, top)) {
        copyRows(clipStart, stride, layer.rgba.data(), clipBytes, clipBytes, clip.y1 - clip.y0);
        first = top;
    } else {
        if (again) {
            keepUnder = true;
            layer.kept = false;
            layer.under.clear();
            for (size_t k = first; k < top; ++k) {
                const DrawCommand& cmd = commands[near[k]];
                layer.under.push_back({cmd, cmd.texture ? cmd.texture->getSerial() : 0});
            }
        }
        if (const BaseLayer* base =
                first < near.size() ? baseLayer(commands[near[first]], designToPixels, out, fill) : nullptr) {
            for (int y = clip.y0; y < clip.y1; ++y) {
                const size_t at = size_t(y) * stride + size_t(clip.x0) * 4;
                std::memcpy(&out.rgba[at], &base->rgba[at], clipBytes);
            }
            ++first;
        } else if (first == near.size() || !hidesClip(commands[near[first]], designToPixels, out, clip)) {
            for (int y = clip.y0; y < clip.y1; ++y)
                fillPixels(&out.rgba[size_t(y) * stride + size_t(clip.x0) * 4], size_t(clip.x1 - clip.x0),
                           fill);
        }
    }
    if (!design) return;
    uprightBuffers().rows.kept = false;  // Rows are kept within one draw of the list

    // The turned pictures that overwrite what lies under them, so that the pixels they hide
    // in the turned pictures under them are not drawn.
    thread_local std::vector<Cover> covers;
    size_t coverCount = 0;
    for (size_t k = first; k < near.size(); ++k) {
        if (coverCount == covers.size()) covers.emplace_back();
        if (coverOf(commands[near[k]], near[k], designToPixels, out, clip, covers[coverCount])) ++coverCount;
    }
    // A top that hides pixels of the turned pictures under it leaves them undrawn: nothing
    // to keep under it.
    if (keepUnder && coverCount > 0 && covers[coverCount - 1].command == near[top]) keepUnder = false;
    size_t nextCover = 0;  // The first cover of a later command
    for (size_t k = first; k < near.size(); ++k) {
        const size_t i = near[k];
        const DrawCommand& cmd = commands[i];
        if (keepUnder && k == top) {
            layer.rgba.resize(clipBytes * size_t(clip.y1 - clip.y0));
            copyRows(layer.rgba.data(), clipBytes, clipStart, stride, clipBytes, clip.y1 - clip.y0);
            layer.kept = true;
            layer.clip = clip;
            layer.width = out.width;
            layer.height = out.height;
            layer.designSize = designSize;
            layer.fill = fillValue;
        }
        const Affine toPixels = designToPixels * cmd.toWorld;
        while (nextCover < coverCount && covers[nextCover].command <= i) ++nextCover;
        switch (cmd.kind) {
            case DrawCommand::Kind::Picture: {
                if (!cmd.texture) break;
                const Source src = sourceOf(*cmd.texture);
                if (!src.rgba) break;
                drawPicture(out, clip, toPixels, cmd.size, src, tintOf(cmd.color), cmd.flipX, cmd.flipY,
                            std::span<const Cover>(covers.data() + nextCover, coverCount - nextCover));
                break;
            }
            case DrawCommand::Kind::Solid:
                drawSolid(out, clip, toPixels, cmd.size, cmd.color);
                break;
            case DrawCommand::Kind::Text:
                drawText(out, clip, toPixels, cmd);
                break;
        }
    }
    if (clip.x0 == 0 && clip.y0 == 0 && clip.x1 == out.width && clip.y1 == out.height)
        keptPictures().endFrame();
    detail::TextCache::instance().endFrame();
}

}  // namespace ox::render
