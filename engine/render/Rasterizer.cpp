// The software rasterizer: every command is an affine quad, filled by inverse-mapping
// each pixel of its bounding box into the source picture.
#include "render/Rasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ox/Sprite.h"
#include "render/TextCache.h"

namespace ox::render {
namespace {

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
void clipSpan(float f0, float df, float limit, float& first, float& last) {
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
void toPixelRange(float first, float last, int size, int& begin, int& end) {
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

// Walks the rows of pixels covered by the quad (0..w, 0..h) placed by toPixels, calling
// span(dst, count, u0, v0, inv) for each run of them: dst its first pixel, (u0, v0) the
// quad coordinates of the centre of pixel 0 of the row and inv the inverse transform
// (the coordinates step by inv.a, inv.b a pixel).
template <class Span>
void forEachSpan(Image& out, const Clip& clip, const Affine& toPixels, float w, float h, Span&& span) {
    if (!(w > 0.f) || !(h > 0.f) || !drawable(toPixels)) return;

    // Bounding box of the four corners, clipped to the target.
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const Vec2& corner : {Vec2(0, 0), Vec2(w, 0), Vec2(0, h), Vec2(w, h)}) {
        const Vec2 p = toPixels.apply(corner);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (!(maxX > float(clip.x0)) || !(maxY > float(clip.y0)) || !(minX < float(clip.x1)) ||
        !(minY < float(clip.y1)))
        return;
    const int x0 = std::max(clip.x0, int(std::floor(minX)));
    const int x1 = std::min(clip.x1, int(std::ceil(maxX)));
    const int y0 = std::max(clip.y0, int(std::floor(minY)));
    const int y1 = std::min(clip.y1, int(std::ceil(maxY)));

    const Affine inv = toPixels.inverse();
    for (int y = y0; y < y1; ++y) {
        // Quad coordinates at the centre of pixel (0, y) and their step along the row.
        const float py = float(y) + 0.5f;
        const float u0 = inv.a * 0.5f + inv.c * py + inv.tx;
        const float v0 = inv.b * 0.5f + inv.d * py + inv.ty;
        float first = float(x0);
        float last = float(x1);
        clipSpan(u0, inv.a, w, first, last);
        clipSpan(v0, inv.b, h, first, last);
        int xs = 0;
        int xe = 0;
        toPixelRange(first, last, x1, xs, xe);
        if (xs >= xe) continue;
        span(&out.rgba[(size_t(y) * out.width + xs) * 4], xs, xe, u0, v0, inv);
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

// Blends the mix of four texels (t0 t1 above, t2 t3 below, also read as the pairs above
// and below), tinted, into dst; filtered in premultiplied alpha so that transparent texels
// do not darken the edges.
[[gnu::always_inline]] inline void sampleTexels(uint8_t* dst, const uint8_t* t0, const uint8_t* t1,
                                                const uint8_t* t2, const uint8_t* t3, uint64_t above,
                                                uint64_t below, uint32_t xw, uint32_t yw, const Tint& tint) {
    const uint32_t o = tint.opacity;
    constexpr uint64_t kAlphas = 0xff000000ff000000ull;
    if ((above & below & kAlphas) == kAlphas) {
        // Opaque texels (most of every picture) need no premultiplying.
        const uint32_t mixed = mixOpaque(above, below, xw, yw);
        if (tint.plain) {
            std::memcpy(dst, &mixed, 4);  // Its alpha is 255
            return;
        }
        uint8_t m[4];
        std::memcpy(m, &mixed, 4);
        blend(dst, div255(m[0] * tint.r * o), div255(m[1] * tint.g * o), div255(m[2] * tint.b * o), o);
        return;
    }
    // Weights in 1/65536.
    const uint32_t w0 = (256 - xw) * (256 - yw);
    const uint32_t w1 = xw * (256 - yw);
    const uint32_t w2 = (256 - xw) * yw;
    const uint32_t w3 = xw * yw;
    const uint64_t p0 = uint64_t(w0) * t0[3], p1 = uint64_t(w1) * t1[3];
    const uint64_t p2 = uint64_t(w2) * t2[3], p3 = uint64_t(w3) * t3[3];
    const uint64_t sumA = p0 + p1 + p2 + p3;  // Alpha in 1/65536
    if (sumA == 0) return;
    // Premultiplied colour in 1/(65536 * 255), then the tint and the opacity.
    constexpr uint64_t kColourUnit = uint64_t(65536) * 255 * 255;
    constexpr uint64_t kAlphaUnit = uint64_t(65536) * 255;
    const auto channel = [&](int c, uint32_t t) {
        const uint64_t sum = p0 * t0[c] + p1 * t1[c] + p2 * t2[c] + p3 * t3[c];
        return uint32_t((sum * t * o + kColourUnit / 2) / kColourUnit);
    };
    blend(dst, channel(0, tint.r), channel(1, tint.g), channel(2, tint.b),
          uint32_t((sumA * o + kAlphaUnit / 2) / kAlphaUnit));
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

// The pixels [x0, x1) x [y0, y1) an upright picture covers (texel centres' pixels) within clip.
struct Span2D {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    [[nodiscard]] bool empty() const { return x0 >= x1 || y0 >= y1; }
};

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
// bilinear mix) and the AND of the two texels' alphas.
struct MixedRow {
    uint32_t row = UINT32_MAX;  // The picture row's offset in bytes; none yet
    std::vector<uint16_t> channels;
    std::vector<uint8_t> alphas;
    bool opaque = false;  // Every alpha is 255
};

void mixRow(MixedRow& mixed, uint32_t row, const std::vector<Tap>& columns, const uint8_t* pixels) {
    mixed.row = row;
    mixed.channels.resize(columns.size() * 4);
    mixed.alphas.resize(columns.size());
    const uint8_t* line = pixels + row;
    uint8_t all = 255;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Tap& c = columns[i];
        uint64_t pair;
        if (c.second == c.first + 4)
            std::memcpy(&pair, line + c.first, 8);
        else
            pair = texelPair(line + c.first, line + c.second);
        mixed.alphas[i] = uint8_t((pair >> 24) & (pair >> 56));
        all &= mixed.alphas[i];
#if defined(__SSE2__)
        __m128i v = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(pair)), _mm_setzero_si128()),
                                    weightLanes(c.weight));
        v = _mm_add_epi16(v, _mm_srli_si128(v, 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&mixed.channels[i * 4]), v);
#else
        for (int k = 0; k < 4; ++k)
            mixed.channels[i * 4 + size_t(k)] = uint16_t((256 - c.weight) * ((pair >> (8 * k)) & 255) +
                                                         c.weight * ((pair >> (32 + 8 * k)) & 255));
#endif
    }
    mixed.opaque = all == 255;
}

// The second half: the rows above and below mixed down, (256 - yw) a + yw b + 32768 >> 16
// per channel (32 bits), as RGBA bytes per column into out.
void mixColumns(const MixedRow& above, const MixedRow& below, uint32_t yw, uint8_t* out) {
    const size_t n = above.alphas.size();
    size_t i = 0;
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

// What an upright draw works in, kept from one draw to the next (looked up once a draw: a
// thread-local of a shared library costs a call each time it is found).
struct UprightBuffers {
    std::vector<Tap> columns;
    MixedRow rows[2];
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
    MixedRow(&rows)[2] = buffers.rows;
    std::vector<uint32_t>& mixed = buffers.mixed;
    columns.clear();
    for (int x = cover.x0; x < cover.x1; ++x)
        columns.push_back(tapOf(inv.a * (float(x) + 0.5f) + inv.tx, src.width, 4));
    rows[0].row = rows[1].row = UINT32_MAX;
    const auto mixedRow = [&](uint32_t row, const MixedRow* keep) -> const MixedRow& {
        for (MixedRow& r : rows)
            if (r.row == row) return r;
        MixedRow& spare = keep == &rows[0] ? rows[1] : rows[0];
        mixRow(spare, row, columns, src.rgba);
        return spare;
    };
    const uint32_t sourceStride = uint32_t(src.width) * 4;
    const uint32_t o = tint.opacity;
    for (int y = cover.y0; y < cover.y1; ++y) {
        const Tap row = tapOf(inv.d * (float(y) + 0.5f) + inv.ty, src.height, sourceStride);
        const MixedRow& above = mixedRow(row.first, nullptr);
        const MixedRow& below = mixedRow(row.second, &above);
        uint8_t* dst = target + size_t(y - cover.y0) * stride;
        if (tint.plain && above.opaque && below.opaque) {
            mixColumns(above, below, row.weight, dst);  // Every pixel as it is mixed
            continue;
        }
        mixed.resize(columns.size());
        mixColumns(above, below, row.weight, reinterpret_cast<uint8_t*>(mixed.data()));
        // Plain pointers: the pixels written could alias the vectors' own fields.
        const uint8_t* alphasAbove = above.alphas.data();
        const uint8_t* alphasBelow = below.alphas.data();
        const uint32_t* mixes = mixed.data();
        const Tap* taps = columns.data();
        const size_t n = columns.size();
        for (size_t i = 0; i < n; ++i, dst += 4) {
            if ((alphasAbove[i] & alphasBelow[i]) != 255) {
                sampleInto(dst, src.rgba, taps[i], row, tint);
            } else if (tint.plain) {
                std::memcpy(dst, &mixes[i], 4);  // Opaque texels: alpha 255
            } else {
                uint8_t m[4];
                std::memcpy(m, &mixes[i], 4);
                blend(dst, div255(m[0] * tint.r * o), div255(m[1] * tint.g * o), div255(m[2] * tint.b * o),
                      o);
            }
        }
    }
}

// True when an upright picture is drawn as it is, opaque: it hides what is under it.
bool coversOpaque(const Source& src, const Tint& tint) {
    return src.opaque && src.serial != 0 && tint.plain;
}

// An upright picture (scaled, moved or mirrored, not turned).
void drawUpright(Image& out, const Clip& clip, const Affine& texelsToPixels, const Source& src,
                 const Tint& tint) {
    const Affine inv = texelsToPixels.inverse();
    const Span2D cover = uprightCover(out, clip, inv, src);
    if (cover.empty()) return;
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

void drawPicture(Image& out, const Clip& clip, const Affine& contentToPixels, const Size& size,
                 const Source& src, const Tint& tint, bool flipX, bool flipY) {
    if (!(size.width > 0.f) || !(size.height > 0.f) || tint.opacity == 0) return;
    const Affine toPixels = contentToPixels * contentToTexels(size, src, flipX, flipY).inverse();
    if (toPixels.b == 0.f && toPixels.c == 0.f) {
        if (drawable(toPixels)) drawUpright(out, clip, toPixels, src, tint);
        return;
    }
    // A turned picture. Where a pixel's four texels all lie inside the picture (texel
    // coordinates in [0.5, size - 0.5) on both axes) its taps need no clamping: the inner
    // run of each row is found from its ends, as the coordinates change monotonically
    // along it, and sampled without the clamps.
    const uint32_t stride = uint32_t(src.width) * 4;
    const float w = float(src.width);
    const float h = float(src.height);
    forEachSpan(out, clip, toPixels, w, h,
                [&](uint8_t* dst, int xs, int xe, float u0, float v0, const Affine& inv) {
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
                    int a = xs;
                    int b = xe;
                    while (a < b && !inner(a)) edge(a++);
                    while (b > a && !inner(b - 1)) edge(--b);
                    uint8_t* target = dst + size_t(a - xs) * 4;
                    for (int x = a; x < b; ++x, target += 4) {
                        const Vec2 t = at(x);
                        const int su = int(t.x * 256.f) - 128;
                        const int sv = int(t.y * 256.f) - 128;
                        const uint8_t* t0 = src.rgba + size_t(sv >> 8) * stride + size_t(su >> 8) * 4;
                        const uint8_t* t2 = t0 + stride;
                        uint64_t above;
                        uint64_t below;
                        std::memcpy(&above, t0, 8);
                        std::memcpy(&below, t2, 8);
                        sampleTexels(target, t0, t0 + 4, t2, t2 + 4, above, below, uint32_t(su & 255),
                                     uint32_t(sv & 255), tint);
                    }
                });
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

// Whether every one of count pixels is opaque, two at a time.
bool allOpaque(const uint8_t* pixels, size_t count) {
    constexpr uint64_t kAlphas = 0xff000000ff000000ull;
    uint64_t all = ~uint64_t(0);
    size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        uint64_t two;
        std::memcpy(&two, pixels + i * 4, 8);
        all &= two;
    }
    return (all & kAlphas) == kAlphas && (i == count || pixels[i * 4 + 3] == 255);
}

// A run of count pixels under one colour (premultiplied, as blend takes it). Over pixels
// that are all opaque (every pixel of a frame cleared opaque) the blend needs no test per
// pixel and runs four pixels at a time in 16-bit lanes: colour + target * (255 - alpha)
// is at most 255 * 255, and ((t + 128) * 257) >> 16 is t / 255 rounded, as div255.
void blendSpan(uint8_t* dst, int count, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    const size_t n = size_t(count) * 4;
    if (a == 255) {
        const uint8_t colour[4] = {uint8_t(div255(r)), uint8_t(div255(g)), uint8_t(div255(b)), 255};
        fillPixels(dst, size_t(count), colour);
        return;
    }
    if (!allOpaque(dst, size_t(count))) {
        for (size_t i = 0; i < n; i += 4) blend(dst + i, r, g, b, a);
        return;
    }
    const uint32_t keep = 255 - a;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i add =
        _mm_set_epi16(short(65025), short(b), short(g), short(r), short(65025), short(b), short(g), short(r));
    const __m128i times =
        _mm_set_epi16(0, short(keep), short(keep), short(keep), 0, short(keep), short(keep), short(keep));
    const __m128i half = _mm_set1_epi16(128);
    const __m128i zero = _mm_setzero_si128();
    const auto blendLanes = [&](__m128i v) {
        const __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(v, times), add), half);
        return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = blendLanes(_mm_unpacklo_epi8(v, zero));
        const __m128i hi = blendLanes(_mm_unpackhi_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    const uint32_t add4[4] = {r, g, b, 255 * 255};
    const uint32_t times4[4] = {keep, keep, keep, 0};
    for (; i < n; ++i) dst[i] = uint8_t(div255(add4[i & 3] + dst[i] * times4[i & 3]));
}

void drawSolid(Image& out, const Clip& clip, const Affine& toPixels, const Size& size, const Color4B& color) {
    const uint32_t a = color.a;
    if (a == 0) return;
    const uint32_t r = color.r * a;
    const uint32_t g = color.g * a;
    const uint32_t b = color.b * a;
    forEachSpan(out, clip, toPixels, size.width, size.height,
                [&](uint8_t* dst, int xs, int xe, float, float, const Affine&) {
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

// The first command whose pixels show: the last that hides the whole clip, else the first.
size_t firstSeen(const std::vector<DrawCommand>& commands, const Affine& designToPixels, const Image& out,
                 const Clip& clip) {
    for (size_t i = commands.size(); i-- > 0;)
        if (hidesClip(commands[i], designToPixels, out, clip)) return i;
    return 0;
}

// The bottom layer of a frame: a large upright picture at the bottom of what shows (a
// background, soft corners and all) drawn over the clear colour once for the whole output
// and kept, so later frames copy its pixels and draw from the next command on. A layer is
// kept the second time in a row it is asked for, so that one which changes every frame (a
// fade) is not drawn twice a frame.
struct BaseKey {
    uint64_t serial = 0;
    float a = 0, d = 0, tx = 0, ty = 0;
    Color4B tint;
    uint32_t clear = 0;
    int width = 0, height = 0;
    bool operator==(const BaseKey&) const = default;
};
struct BaseLayer {
    BaseKey key;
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
    thread_local std::vector<BaseLayer> kept;  // Most recently used first
    thread_local BaseKey asked;                // The last key asked for that is not kept
    auto it = std::find_if(kept.begin(), kept.end(), [&](const BaseLayer& l) { return l.key == key; });
    if (it != kept.end()) {
        std::rotate(kept.begin(), it, it + 1);
        return &kept.front();
    }
    if (!(key == asked)) {
        asked = key;
        return nullptr;
    }
    BaseLayer layer;
    if (kept.size() >= kBasesKept) {
        layer = std::move(kept.back());
        kept.pop_back();
    }
    layer.key = key;
    layer.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    fillPixels(layer.rgba.data(), size_t(out.width) * size_t(out.height), fill);
    const size_t stride = size_t(out.width) * 4;
    sampleUpright(&layer.rgba[size_t(cover.y0) * stride + size_t(cover.x0) * 4], stride, cover, inv, src,
                  tintOf(cmd.color));
    kept.insert(kept.begin(), std::move(layer));
    return &kept.front();
}

}  // namespace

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
    // What lies under the last picture that hides the whole region is never seen: drawing
    // starts there, with no clearing; from a kept bottom layer, at the command after it.
    const auto& commands = list.commands();
    size_t first = design ? firstSeen(commands, designToPixels, out, clip) : commands.size();
    const uint8_t fill[4] = {toByte(clear.r * 255.f), toByte(clear.g * 255.f), toByte(clear.b * 255.f),
                             toByte(clear.a * 255.f)};
    const size_t stride = size_t(out.width) * 4;
    const size_t clipBytes = size_t(clip.x1 - clip.x0) * 4;
    if (const BaseLayer* base =
            first < commands.size() ? baseLayer(commands[first], designToPixels, out, fill) : nullptr) {
        for (int y = clip.y0; y < clip.y1; ++y) {
            const size_t at = size_t(y) * stride + size_t(clip.x0) * 4;
            std::memcpy(&out.rgba[at], &base->rgba[at], clipBytes);
        }
        ++first;
    } else if (first == commands.size() || !hidesClip(commands[first], designToPixels, out, clip)) {
        for (int y = clip.y0; y < clip.y1; ++y)
            fillPixels(&out.rgba[size_t(y) * stride + size_t(clip.x0) * 4], size_t(clip.x1 - clip.x0), fill);
    }
    if (!design) return;

    for (size_t i = first; i < commands.size(); ++i) {
        const DrawCommand& cmd = commands[i];
        const Affine toPixels = designToPixels * cmd.toWorld;
        switch (cmd.kind) {
            case DrawCommand::Kind::Picture: {
                if (!cmd.texture) break;
                const Source src = sourceOf(*cmd.texture);
                if (!src.rgba) break;
                drawPicture(out, clip, toPixels, cmd.size, src, tintOf(cmd.color), cmd.flipX, cmd.flipY);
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
    detail::TextCache::instance().endFrame();
}

}  // namespace ox::render
