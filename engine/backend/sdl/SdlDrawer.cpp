// Drawing a draw list on the GPU through SDL_Renderer, resting when nothing changed.
#include "SdlDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ox/Sprite.h"
#include "render/Rasterizer.h"

namespace ox {

namespace {

// Two triangles that share the diagonal from corner 0 to corner 2. This relies on buildQuads
// listing the corners in order around the edge.
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
constexpr uint64_t kLabelKeepFrames = 120;  // A label texture unused this long is dropped

// True when the transform is finite and does not squash the quad to a line or a point.
bool drawable(const Affine& m) {
    // The determinant is tested with the six fields because finite fields can still overflow in
    // the product. A scale of 2 by 3 gives 6; a zero scale on either axis gives 0 and is refused.
    const float det = m.a * m.d - m.b * m.c;
    for (float v : {m.a, m.b, m.c, m.d, m.tx, m.ty, det}) {
        if (!std::isfinite(v)) return false;
    }
    return std::fabs(det) >= 1e-12f;
}

// Expects tightly packed rows of four bytes per pixel. Returns null when SDL cannot create the
// texture; otherwise the caller owns it.
SDL_Texture* uploadRgba(SDL_Renderer* renderer, const uint8_t* rgba, int width, int height) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

}  // namespace

SdlDrawer::SdlDrawer(SDL_Renderer* renderer) : renderer_(renderer) {}

// The renderer is borrowed and not destroyed here, so it has to outlive this object.
SdlDrawer::~SdlDrawer() {
    for (auto& [serial, texture] : pictures_) SDL_DestroyTexture(texture);
    for (auto& [key, label] : labels_) SDL_DestroyTexture(label.texture);
    if (canvas_) SDL_DestroyTexture(canvas_);
}

// Both memories go together: forgetting the diff makes the next update report the whole output,
// and the canvas may no longer be used as a base for a partial redraw.
void SdlDrawer::invalidate() {
    diff_.forget();
    canvasValid_ = false;
}

SDL_Texture* SdlDrawer::pictureTexture(const DrawCommand& cmd) {
    const Texture2D* picture = cmd.texture;
    if (!picture) return nullptr;
    // A remembered null is returned here too, so a failed picture is neither retried nor reported
    // on every frame.
    if (auto it = pictures_.find(picture->getSerial()); it != pictures_.end()) return it->second;
    // Uploaded once; a picture that cannot be read or uploaded is remembered as nothing.
    const std::vector<uint8_t>& pixels = picture->pixels();
    const int w = picture->getPixelsWide();
    const int h = picture->getPixelsHigh();
    SDL_Texture* texture = nullptr;
    // The byte count must match exactly, since the upload reads width * height * 4 bytes: a 2 x 3
    // picture needs 24. Widening to size_t first keeps the product from overflowing int.
    if (w > 0 && h > 0 && pixels.size() == size_t(w) * size_t(h) * 4) {
        texture = uploadRgba(renderer_, pixels.data(), w, h);
        if (!texture)
            std::fprintf(stderr, "window: cannot upload %s: %s\n", picture->getPath().c_str(),
                         SDL_GetError());
    }
    pictures_.emplace(picture->getSerial(), texture);
    return texture;
}

SDL_Texture* SdlDrawer::labelTexture(const DrawCommand& cmd, float pixelScale) {
    // Rendered at the size it takes on screen, as the software path does, so text stays sharp.
    const int points = render::textPoints(cmd.fontSize, pixelScale);
    if (points <= 0) return nullptr;
    // Colour is not part of the key because the tint is applied through the vertices, so labels
    // differing only in colour share one texture.
    LabelKey key{cmd.fontFile, points, cmd.text};
    auto it = labels_.find(key);
    if (it == labels_.end()) {
        const auto picture = render::textPicture(cmd.fontFile, cmd.fontSize, pixelScale, cmd.text);
        SDL_Texture* texture = nullptr;
        if (picture && picture->width > 0 && picture->height > 0)
            texture = uploadRgba(renderer_, picture->rgba.data(), picture->width, picture->height);
        // A failed rendering is stored as null as well, which stops it being attempted again until
        // the entry is dropped.
        it = labels_.emplace(std::move(key), Label{texture, frame_}).first;
    }
    it->second.lastUse = frame_;
    return it->second.texture;
}

void SdlDrawer::dropUnusedLabels() {
    if (frame_ % 60 != 0) return;
    for (auto it = labels_.begin(); it != labels_.end();) {
        // A label last used at frame 100 survives a sweep at frame 180 (80 frames) and goes at
        // frame 240 (140 frames). lastUse never exceeds frame_, so the unsigned subtraction cannot
        // wrap.
        if (frame_ - it->second.lastUse > kLabelKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
    render::endTextFrame();
}

// The caller must first size quadDrawn_ to the command count and fill it with false; this only
// ever sets entries to true.
void SdlDrawer::buildQuads(const DrawList& list, const Affine& toPixels) {
    const auto& commands = list.commands();
    // Vertices from earlier frames may remain in skipped slots, which is harmless because
    // drawQuads checks quadDrawn_ before reading a quad.
    quads_.resize(commands.size());
    quadTextures_.assign(commands.size(), nullptr);
    for (size_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& cmd = commands[i];
        const Affine m = toPixels * cmd.toWorld;
        // The sizes are tested as not greater than zero, rather than as at most zero, so that NaN
        // is rejected too.
        if (cmd.color.a == 0 || !(cmd.size.width > 0.f) || !(cmd.size.height > 0.f) || !drawable(m)) continue;

        SDL_Texture* texture = nullptr;
        switch (cmd.kind) {
            case DrawCommand::Kind::Picture:
                texture = pictureTexture(cmd);
                if (!texture) continue;
                break;
            case DrawCommand::Kind::Text:
                if (cmd.text.empty()) continue;
                // The square root of the area scale gives one size for uneven scaling: 2 by 8 has
                // determinant 16 and yields 4. The absolute value keeps mirrored labels valid.
                texture = labelTexture(cmd, std::sqrt(std::fabs(m.a * m.d - m.b * m.c)));
                if (!texture) continue;
                break;
            case DrawCommand::Kind::Solid:
                texture = nullptr;
                break;
        }
        quadTextures_[i] = texture;
        quadDrawn_[i] = true;

        // Corners in content fractions, and where they sample the picture (row 0 at the top).
        constexpr float kCorners[4][2] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
        const SDL_Color colour{cmd.color.r, cmd.color.g, cmd.color.b, cmd.color.a};
        SDL_Vertex* v = quads_[i].v;
        for (int k = 0; k < 4; ++k) {
            const float cx = kCorners[k][0];
            const float cy = kCorners[k][1];
            const Vec2 p = m.apply({cx * cmd.size.width, cy * cmd.size.height});
            v[k].position = {p.x, p.y};
            v[k].color = colour;
            // Content runs upwards while picture rows run downwards, so v is inverted unless flipY
            // is set: corner (0, 0) samples (0, 1), the picture's bottom left, and with flipX it
            // samples (1, 1).
            v[k].tex_coord = {cmd.flipX ? 1.f - cx : cx, cmd.flipY ? cy : 1.f - cy};
        }
    }
}

void SdlDrawer::drawQuads(const DrawList& list, const Color4F& clear, const SDL_Rect& area, bool whole) {
    SDL_SetRenderDrawColor(renderer_, Uint8(std::lround(std::clamp(clear.r, 0.f, 1.f) * 255.f)),
                           Uint8(std::lround(std::clamp(clear.g, 0.f, 1.f) * 255.f)),
                           Uint8(std::lround(std::clamp(clear.b, 0.f, 1.f) * 255.f)),
                           Uint8(std::lround(std::clamp(clear.a, 0.f, 1.f) * 255.f)));
    // A whole frame is cleared at once (far cheaper than a filled quad on a software GL);
    // a part is clipped to and filled.
    if (whole) {
        SDL_RenderClear(renderer_);
    } else {
        SDL_RenderSetClipRect(renderer_, &area);
        // Without blending, a translucent clear colour replaces the old pixels instead of letting
        // the previous frame show through.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, &area);
    }
    // Solid quads have no texture: they blend by the renderer's draw mode.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    const auto& commands = list.commands();
    // These match the list by index only after diff_.update was given that same list, as draw
    // does. A whole drawing never consults them, so drawWhole can skip the update.
    const std::vector<PixelRect>& bounds = diff_.bounds();
    const PixelRect part{area.x, area.y, area.w, area.h};
    // List order is paint order: later commands cover earlier ones.
    for (size_t i = 0; i < commands.size(); ++i) {
        if (!quadDrawn_[i]) continue;
        // Commands wholly outside the part are left out (the clip would drop them anyway).
        if (!whole && i < bounds.size() && intersect(bounds[i], part).empty()) continue;
        SDL_RenderGeometry(renderer_, quadTextures_[i], quads_[i].v, 4, kQuadIndices, 6);
    }
    if (!whole) SDL_RenderSetClipRect(renderer_, nullptr);
}

bool SdlDrawer::ensureCanvas(int width, int height) {
    if (canvas_ && canvasW_ == width && canvasH_ == height) return true;
    if (canvas_) SDL_DestroyTexture(canvas_);
    // Cleared before the early returns below, so that a failure leaves no dangling pointer for the
    // destructor.
    canvas_ = nullptr;
    canvasValid_ = false;
    if (!SDL_RenderTargetSupported(renderer_)) return false;
    canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!canvas_) return false;
    // The canvas must overwrite the output when copied, alpha included, not blend with it.
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    canvasW_ = width;
    canvasH_ = height;
    return true;
}

// Shares the texture caches and the frame counter with draw but leaves diff_ and the canvas alone,
// so draw still compares with the last list it was given itself.
void SdlDrawer::drawWhole(const DrawList& list, const Color4F& clear, const Size& designSize,
                          const Letterbox& box, int outW, int outH) {
    if (outW <= 0 || outH <= 0 || !(designSize.width > 0.f) || !(designSize.height > 0.f)) return;
    ++frame_;
    quadDrawn_.assign(list.commands().size(), false);
    buildQuads(list, designToPixels(designSize, box));
    drawQuads(list, clear, {0, 0, outW, outH}, true);
    dropUnusedLabels();
}

SdlDrawer::Outcome SdlDrawer::draw(const DrawList& list, const Color4F& clear, const Size& designSize,
                                   const Letterbox& box) {
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    // Leaves before the diff is updated, so an output without area does not replace the remembered
    // frame.
    if (outW <= 0 || outH <= 0 || !(designSize.width > 0.f) || !(designSize.height > 0.f))
        return Outcome::Unchanged;
    ++frame_;
    const Affine toPixels = designToPixels(designSize, box);
    const uint64_t key = frameKey(clear, designSize, box, outW, outH);
    // This also makes the list the new reference, so from here the canvas must either receive this
    // frame or be marked invalid.
    const PixelRect changed = diff_.update(list, toPixels, key, outW, outH);
    if (changed.empty()) return Outcome::Unchanged;
    const SDL_Rect dirty{changed.x, changed.y, changed.w, changed.h};
    const SDL_Rect whole{0, 0, outW, outH};
    quadDrawn_.assign(list.commands().size(), false);
    buildQuads(list, toPixels);

    // A small change is drawn into the kept canvas, which is then copied out whole; a
    // large one straight onto the output, which saves the copy.
    const bool small = changed.area() * 3 < int64_t(outW) * outH;
    Outcome outcome = Outcome::Full;
    // The order matters: the target is switched only once a canvas exists, and any failure falls
    // through to drawing straight onto the output.
    if (small && ensureCanvas(outW, outH) && SDL_SetRenderTarget(renderer_, canvas_) == 0) {
        // A new or outdated canvas is first filled with the whole frame; only after that is the
        // dirty part enough.
        drawQuads(list, clear, canvasValid_ ? dirty : whole, !canvasValid_);
        canvasValid_ = true;
        SDL_SetRenderTarget(renderer_, nullptr);
        // Copied whole, since SDL does not promise that the output keeps its pixels after a
        // present.
        SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
        outcome = Outcome::Partial;
    } else {
        drawQuads(list, clear, whole, true);
        // The canvas missed this frame, so patching it later would bring back old pixels outside
        // the dirty part.
        canvasValid_ = false;
    }
    // Runs after buildQuads has refreshed lastUse, so labels drawn this frame survive even after a
    // long run of unchanged frames.
    dropUnusedLabels();
    return outcome;
}

}  // namespace ox
