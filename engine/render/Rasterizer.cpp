// The software rasterizer: every command is an affine quad, filled by inverse-mapping
// each pixel of its bounding box into the source picture.
#include "render/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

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

// Walks the pixels covered by the quad (0..w, 0..h) placed by toPixels, calling
// shade(dst, u, v) with the quad coordinates of each pixel centre.
template <class Shade>
void fillQuad(Image& out, const Clip& clip, const Affine& toPixels, float w, float h, Shade&& shade) {
    forEachSpan(out, clip, toPixels, w, h,
                [&](uint8_t* dst, int xs, int xe, float u0, float v0, const Affine& inv) {
                    for (int x = xs; x < xe; ++x, dst += 4)
                        shade(dst, u0 + inv.a * float(x), v0 + inv.b * float(x));
                });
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

// Samples the picture between four texels and blends the result, tinted, into dst;
// filtered in premultiplied alpha so that transparent texels do not darken the edges.
[[gnu::always_inline]] inline void sampleInto(uint8_t* dst, const uint8_t* pixels, const Tap& x, const Tap& y,
                                              const Tint& tint) {
    const uint8_t* t0 = pixels + y.first + x.first;
    const uint8_t* t1 = pixels + y.first + x.second;
    const uint8_t* t2 = pixels + y.second + x.first;
    const uint8_t* t3 = pixels + y.second + x.second;
    const uint32_t o = tint.opacity;

    // Weights in 1/65536.
    const uint32_t w0 = (256 - x.weight) * (256 - y.weight);
    const uint32_t w1 = x.weight * (256 - y.weight);
    const uint32_t w2 = (256 - x.weight) * y.weight;
    const uint32_t w3 = x.weight * y.weight;

    if ((t0[3] & t1[3] & t2[3] & t3[3]) == 255) {
        // Opaque texels (most of every picture) need no premultiplying.
        const auto mix = [&](int c) {
            return (w0 * t0[c] + w1 * t1[c] + w2 * t2[c] + w3 * t3[c] + 32768) >> 16;
        };
        if (tint.plain) {
            dst[0] = uint8_t(mix(0));
            dst[1] = uint8_t(mix(1));
            dst[2] = uint8_t(mix(2));
            dst[3] = 255;
            return;
        }
        blend(dst, div255(mix(0) * tint.r * o), div255(mix(1) * tint.g * o), div255(mix(2) * tint.b * o), o);
        return;
    }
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

// Samples an upright picture into the pixels [x0, x1) x [y0, y1) of rows of stride bytes
// starting at target (pixel (x0, y0)): every row samples the same columns, so the
// horizontal taps are worked out once.
void sampleUpright(uint8_t* target, size_t stride, const Span2D& cover, const Affine& inv, const Source& src,
                   const Tint& tint) {
    thread_local std::vector<Tap> columns;
    columns.clear();
    for (int x = cover.x0; x < cover.x1; ++x)
        columns.push_back(tapOf(inv.a * (float(x) + 0.5f) + inv.tx, src.width, 4));
    const uint32_t sourceStride = uint32_t(src.width) * 4;
    for (int y = cover.y0; y < cover.y1; ++y) {
        const Tap row = tapOf(inv.d * (float(y) + 0.5f) + inv.ty, src.height, sourceStride);
        uint8_t* dst = target + size_t(y - cover.y0) * stride;
        for (const Tap& column : columns) {
            sampleInto(dst, src.rgba, column, row, tint);
            dst += 4;
        }
    }
}

// A large opaque picture drawn as it is (a background) covers its pixels whatever lies
// under them, so its scaled pixels are kept and copied into later frames: scaled once, not
// every frame. Keyed by the picture, where it goes and the output's size.
struct Prescaled {
    uint64_t serial = 0;
    float a = 0, d = 0, tx = 0, ty = 0;
    int outW = 0, outH = 0;
    Span2D cover;
    std::vector<uint8_t> rgba;
};
constexpr int64_t kPrescaledArea = 256 * 256;  // Smaller pictures are sampled each time
constexpr size_t kPrescaledKept = 2;

const Prescaled& prescaled(const Image& out, const Affine& inv, const Source& src, const Tint& tint,
                           const Span2D& whole) {
    thread_local std::vector<Prescaled> kept;  // Most recently used first
    const auto same = [&](const Prescaled& p) {
        return p.serial == src.serial && p.a == inv.a && p.d == inv.d && p.tx == inv.tx && p.ty == inv.ty &&
               p.outW == out.width && p.outH == out.height;
    };
    auto it = std::find_if(kept.begin(), kept.end(), same);
    if (it == kept.end()) {
        if (kept.size() >= kPrescaledKept) kept.pop_back();
        Prescaled p{src.serial, inv.a, inv.d, inv.tx, inv.ty, out.width, out.height, {}, {}};
        p.cover = whole;
        const size_t stride = size_t(p.cover.x1 - p.cover.x0) * 4;
        p.rgba.assign(stride * size_t(p.cover.y1 - p.cover.y0), 0);
        sampleUpright(p.rgba.data(), stride, p.cover, inv, src, tint);
        kept.insert(kept.begin(), std::move(p));
        it = kept.begin();
    } else if (it != kept.begin()) {
        std::rotate(kept.begin(), it, it + 1);
        it = kept.begin();
    }
    return *it;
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
    uint8_t* target = &out.rgba[(size_t(cover.y0) * out.width + cover.x0) * 4];
    const Span2D all = uprightCover(out, {0, 0, out.width, out.height}, inv, src);
    if (!coversOpaque(src, tint) || int64_t(all.x1 - all.x0) * (all.y1 - all.y0) < kPrescaledArea) {
        sampleUpright(target, stride, cover, inv, src, tint);
        return;
    }
    const Prescaled& whole = prescaled(out, inv, src, tint, all);
    const size_t keptStride = size_t(whole.cover.x1 - whole.cover.x0) * 4;
    const size_t bytes = size_t(cover.x1 - cover.x0) * 4;
    for (int y = cover.y0; y < cover.y1; ++y) {
        const uint8_t* from =
            &whole.rgba[size_t(y - whole.cover.y0) * keptStride + size_t(cover.x0 - whole.cover.x0) * 4];
        std::memcpy(target + size_t(y - cover.y0) * stride, from, bytes);
    }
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
    const uint32_t stride = uint32_t(src.width) * 4;
    fillQuad(out, clip, toPixels, float(src.width), float(src.height), [&](uint8_t* dst, float tu, float tv) {
        sampleInto(dst, src.rgba, tapOf(tu, src.width, 4), tapOf(tv, src.height, stride), tint);
    });
}

// A run of count pixels under one colour (premultiplied, as blend takes it). Over pixels
// that are all opaque (every pixel of a frame cleared opaque) the blend needs no test per
// pixel, and the loop is one the compiler vectorises.
void blendSpan(uint8_t* dst, int count, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    const size_t n = size_t(count) * 4;
    if (a == 255) {
        const uint8_t colour[4] = {uint8_t(div255(r)), uint8_t(div255(g)), uint8_t(div255(b)), 255};
        for (size_t i = 0; i < n; i += 4) std::memcpy(dst + i, colour, 4);
        return;
    }
    uint8_t alphas = 255;
    for (size_t i = 3; i < n; i += 4) alphas &= dst[i];
    if (alphas != 255) {
        for (size_t i = 0; i < n; i += 4) blend(dst + i, r, g, b, a);
        return;
    }
    const uint32_t keep = 255 - a;
    const uint32_t add[4] = {r, g, b, 255 * 255};
    const uint32_t times[4] = {keep, keep, keep, 0};
    for (size_t i = 0; i < n; ++i) dst[i] = uint8_t(div255(add[i & 3] + dst[i] * times[i & 3]));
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
    // starts there, with no clearing.
    const auto& commands = list.commands();
    const size_t first = design ? firstSeen(commands, designToPixels, out, clip) : commands.size();
    if (first == commands.size() || !hidesClip(commands[first], designToPixels, out, clip)) {
        const uint8_t fill[4] = {toByte(clear.r * 255.f), toByte(clear.g * 255.f), toByte(clear.b * 255.f),
                                 toByte(clear.a * 255.f)};
        for (int y = clip.y0; y < clip.y1; ++y) {
            uint8_t* row = &out.rgba[(size_t(y) * out.width + clip.x0) * 4];
            for (int x = clip.x0; x < clip.x1; ++x, row += 4) std::memcpy(row, fill, 4);
        }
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
