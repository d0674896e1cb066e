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

struct Tint {
    float r, g, b, opacity;  // 0..1
};

Tint tintOf(const Color4B& c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }

uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.f, 255.f) + 0.5f); }

// Straight-alpha source over the target pixel, the source given premultiplied (colour
// 0..255 already scaled by alpha, alpha 0..1). Keeps the target's alpha right.
inline void blend(uint8_t* dst, float r, float g, float b, float a) {
    if (a >= 0.999f) {
        dst[0] = toByte(r);
        dst[1] = toByte(g);
        dst[2] = toByte(b);
        dst[3] = 255;
        return;
    }
    const float keep = 1.f - a;
    if (dst[3] == 255) {
        dst[0] = toByte(r + dst[0] * keep);
        dst[1] = toByte(g + dst[1] * keep);
        dst[2] = toByte(b + dst[2] * keep);
        return;
    }
    const float da = dst[3] / 255.f * keep;
    const float outA = a + da;
    if (outA <= 0.f) return;
    dst[0] = toByte((r + dst[0] * da) / outA);
    dst[1] = toByte((g + dst[1] * da) / outA);
    dst[2] = toByte((b + dst[2] * da) / outA);
    dst[3] = toByte(outA * 255.f);
}

// The pixels [first, last) of one row whose centres fall inside the quad, given the
// row's start (x = 0) and step of the quad coordinates (0..w, 0..h).
void spanOf(float u0, float du, float w, float v0, float dv, float h, float& first, float& last) {
    auto clip = [&](float f0, float df, float limit) {
        if (df == 0.f) {
            if (f0 < 0.f || f0 >= limit) last = first;  // The whole row is outside
            return;
        }
        float lo = -f0 / df;
        float hi = (limit - f0) / df;
        if (lo > hi) std::swap(lo, hi);
        first = std::max(first, lo);
        last = std::min(last, hi);
    };
    clip(u0, du, w);
    clip(v0, dv, h);
}

// Walks the pixels covered by the quad (0..w, 0..h) placed by toPixels, calling
// shade(dst, u, v) with the quad coordinates of each pixel centre.
template <class Shade>
void fillQuad(Image& out, const Affine& toPixels, float w, float h, Shade&& shade) {
    const float det = toPixels.a * toPixels.d - toPixels.b * toPixels.c;
    if (!(w > 0.f) || !(h > 0.f) || !std::isfinite(det) || std::fabs(det) < 1e-12f) return;

    // Bounding box of the four corners, clipped to the target.
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const Vec2& corner : {Vec2(0, 0), Vec2(w, 0), Vec2(0, h), Vec2(w, h)}) {
        const Vec2 p = toPixels.apply(corner);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (!(maxX > 0.f) || !(maxY > 0.f) || !(minX < float(out.width)) || !(minY < float(out.height))) return;
    const int x0 = std::max(0, int(std::floor(minX)));
    const int x1 = std::min(out.width, int(std::ceil(maxX)));
    const int y0 = std::max(0, int(std::floor(minY)));
    const int y1 = std::min(out.height, int(std::ceil(maxY)));

    const Affine inv = toPixels.inverse();
    for (int y = y0; y < y1; ++y) {
        // Quad coordinates at the centre of pixel (0, y) and their step along the row.
        const float py = float(y) + 0.5f;
        const float u0 = inv.a * 0.5f + inv.c * py + inv.tx;
        const float v0 = inv.b * 0.5f + inv.d * py + inv.ty;
        float first = float(x0);
        float last = float(x1);
        spanOf(u0, inv.a, w, v0, inv.b, h, first, last);
        const int xs = std::max(x0, int(std::ceil(first)));
        const int xe = std::min(x1, int(std::ceil(last)));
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

// Draws a picture with bilinear sampling, filtered in premultiplied alpha so that
// transparent texels do not darken the edges.
void drawPicture(Image& out, const Affine& contentToPixels, const Size& size, const Source& src, const Tint& tint,
                 bool flipX, bool flipY) {
    if (!(size.width > 0.f) || !(size.height > 0.f) || tint.opacity <= 0.f) return;
    const Affine toPixels = contentToPixels * contentToTexels(size, src, flipX, flipY).inverse();
    const int maxX = src.width - 1;
    const int maxY = src.height - 1;
    const size_t stride = size_t(src.width) * 4;
    const float cr = tint.r / 255.f;
    const float cg = tint.g / 255.f;
    const float cb = tint.b / 255.f;
    const float ca = tint.opacity / 255.f;

    fillQuad(out, toPixels, float(src.width), float(src.height), [&](uint8_t* dst, float tu, float tv) {
        // The four texels around the sample point, clamped at the picture's edges.
        const float sx = tu - 0.5f;
        const float sy = tv - 0.5f;
        const float fx = std::floor(sx);
        const float fy = std::floor(sy);
        const float wx = sx - fx;
        const float wy = sy - fy;
        const int ix = int(fx);
        const int iy = int(fy);
        const int xa = std::clamp(ix, 0, maxX);
        const int xb = std::clamp(ix + 1, 0, maxX);
        const uint8_t* rowA = src.rgba + size_t(std::clamp(iy, 0, maxY)) * stride;
        const uint8_t* rowB = src.rgba + size_t(std::clamp(iy + 1, 0, maxY)) * stride;
        const uint8_t* t[4] = {rowA + xa * 4, rowA + xb * 4, rowB + xa * 4, rowB + xb * 4};
        const float weight[4] = {(1.f - wx) * (1.f - wy), wx * (1.f - wy), (1.f - wx) * wy, wx * wy};

        float a = 0.f, r = 0.f, g = 0.f, b = 0.f;
        for (int i = 0; i < 4; ++i) {
            const float wa = weight[i] * float(t[i][3]);
            a += wa;
            r += wa * float(t[i][0]);
            g += wa * float(t[i][1]);
            b += wa * float(t[i][2]);
        }
        if (a <= 0.f) return;
        blend(dst, r * cr * tint.opacity, g * cg * tint.opacity, b * cb * tint.opacity, a * ca);
    });
}

void drawSolid(Image& out, const Affine& toPixels, const Size& size, const Color4B& color) {
    const float a = color.a / 255.f;
    if (a <= 0.f) return;
    const float r = color.r * a;
    const float g = color.g * a;
    const float b = color.b * a;
    fillQuad(out, toPixels, size.width, size.height, [&](uint8_t* dst, float, float) { blend(dst, r, g, b, a); });
}

// Text is rendered at the size it takes on screen, so labels stay sharp at every
// window size, then drawn onto its content rectangle like a picture.
void drawText(Image& out, const Affine& toPixels, const DrawCommand& cmd) {
    const float scale = std::sqrt(std::fabs(toPixels.a * toPixels.d - toPixels.b * toPixels.c));
    const int points = detail::pointSize(cmd.fontSize * scale);
    const auto picture = detail::TextCache::instance().render(cmd.fontFile, points, cmd.text);
    if (!picture || picture->width <= 0 || picture->height <= 0) return;
    const Source src{picture->rgba.data(), picture->width, picture->height};
    drawPicture(out, toPixels, cmd.size, src, tintOf(cmd.color), false, false);
}

}  // namespace

Size measureText(const std::string& fontFile, float fontSize, const std::string& text) {
    return detail::TextCache::instance().measure(fontFile, detail::pointSize(fontSize), text);
}

void rasterize(const DrawList& list, const Color4F& clear, const Size& designSize, int width, int height,
               Image& out) {
    out.width = std::max(width, 0);
    out.height = std::max(height, 0);
    const uint8_t fill[4] = {toByte(clear.r * 255.f), toByte(clear.g * 255.f), toByte(clear.b * 255.f),
                             toByte(clear.a * 255.f)};
    out.rgba.resize(size_t(out.width) * out.height * 4);
    for (size_t i = 0; i < out.rgba.size(); i += 4) std::copy(fill, fill + 4, &out.rgba[i]);
    if (out.rgba.empty() || !(designSize.width > 0.f) || !(designSize.height > 0.f)) return;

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
                if (src.width <= 0 || src.height <= 0 || pixels.size() != size_t(src.width) * src.height * 4) break;
                drawPicture(out, toPixels, cmd.size, src, tintOf(cmd.color), cmd.flipX, cmd.flipY);
                break;
            }
            case DrawCommand::Kind::Solid:
                drawSolid(out, toPixels, cmd.size, cmd.color);
                break;
            case DrawCommand::Kind::Text:
                drawText(out, toPixels, cmd);
                break;
        }
    }
    detail::TextCache::instance().endFrame();
}

}  // namespace ox::render
