// The software rasterizer: every command is an affine quad, filled by inverse-mapping
// each pixel of its bounding box into the source picture.
#include "render/Rasterizer.h"

#include <algorithm>
#include <cmath>

#include "ox/Sprite.h"
#include "render/TextCache.h"

namespace ox::render {
namespace {

// A straight-alpha RGBA picture, row 0 at the top.
struct Source {
    const uint8_t* rgba = nullptr;
    int width = 0;
    int height = 0;
};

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

// Walks the pixels covered by the quad (0..w, 0..h) placed by toPixels, calling
// shade(dst, u, v) with the quad coordinates of each pixel centre.
template <class Shade>
void fillQuad(Image& out, const Clip& clip, const Affine& toPixels, float w, float h, Shade&& shade) {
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
        uint8_t* dst = &out.rgba[(size_t(y) * out.width + xs) * 4];
        for (int x = xs; x < xe; ++x, dst += 4) {
            shade(dst, u0 + inv.a * float(x), v0 + inv.b * float(x));
        }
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

// An upright picture (scaled, moved or mirrored, not turned): every row samples the
// same columns, so the horizontal taps are worked out once.
void drawUpright(Image& out, const Clip& clip, const Affine& texelsToPixels, const Source& src,
                 const Tint& tint) {
    const Affine inv = texelsToPixels.inverse();
    float firstX = float(clip.x0), lastX = float(clip.x1), firstY = float(clip.y0), lastY = float(clip.y1);
    clipSpan(inv.a * 0.5f + inv.tx, inv.a, float(src.width), firstX, lastX);
    clipSpan(inv.d * 0.5f + inv.ty, inv.d, float(src.height), firstY, lastY);
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    toPixelRange(firstX, lastX, out.width, x0, x1);
    toPixelRange(firstY, lastY, out.height, y0, y1);
    if (x0 >= x1 || y0 >= y1) return;

    thread_local std::vector<Tap> columns;
    columns.clear();
    for (int x = x0; x < x1; ++x) columns.push_back(tapOf(inv.a * (float(x) + 0.5f) + inv.tx, src.width, 4));
    const uint32_t stride = uint32_t(src.width) * 4;
    for (int y = y0; y < y1; ++y) {
        const Tap row = tapOf(inv.d * (float(y) + 0.5f) + inv.ty, src.height, stride);
        uint8_t* dst = &out.rgba[(size_t(y) * out.width + x0) * 4];
        for (const Tap& column : columns) {
            sampleInto(dst, src.rgba, column, row, tint);
            dst += 4;
        }
    }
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

void drawSolid(Image& out, const Clip& clip, const Affine& toPixels, const Size& size, const Color4B& color) {
    const uint32_t a = color.a;
    if (a == 0) return;
    const uint32_t r = color.r * a;
    const uint32_t g = color.g * a;
    const uint32_t b = color.b * a;
    fillQuad(out, clip, toPixels, size.width, size.height,
             [&](uint8_t* dst, float, float) { blend(dst, r, g, b, a); });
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
    const uint8_t fill[4] = {toByte(clear.r * 255.f), toByte(clear.g * 255.f), toByte(clear.b * 255.f),
                             toByte(clear.a * 255.f)};
    for (int y = clip.y0; y < clip.y1; ++y) {
        uint8_t* row = &out.rgba[(size_t(y) * out.width + clip.x0) * 4];
        for (int x = clip.x0; x < clip.x1; ++x, row += 4) std::copy(fill, fill + 4, row);
    }
    if (!(designSize.width > 0.f) || !(designSize.height > 0.f)) return;

    // Design space (y up) onto pixels (row 0 at the top).
    Affine designToPixels;
    designToPixels.a = float(out.width) / designSize.width;
    designToPixels.d = -float(out.height) / designSize.height;
    designToPixels.ty = float(out.height);

    for (const DrawCommand& cmd : list.commands()) {
        const Affine toPixels = designToPixels * cmd.toWorld;
        switch (cmd.kind) {
            case DrawCommand::Kind::Picture: {
                if (!cmd.texture) break;
                const std::vector<uint8_t>& pixels = cmd.texture->pixels();
                const Source src{pixels.data(), cmd.texture->getPixelsWide(), cmd.texture->getPixelsHigh()};
                if (src.width <= 0 || src.height <= 0 || pixels.size() != size_t(src.width) * src.height * 4)
                    break;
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
