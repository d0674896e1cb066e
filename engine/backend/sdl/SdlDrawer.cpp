// Drawing a draw list on the GPU through SDL_Renderer, resting when nothing changed.
#include "backend/sdl/SdlDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "ox/Sprite.h"
#include "render/TextCache.h"

namespace ox {

namespace {

constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
constexpr uint64_t kLabelKeepFrames = 120;  // A label texture unused this long is dropped

// A 64-bit running hash of the values that decide a frame's pixels.
class Hasher {
  public:
    void add(uint64_t v) {
        h_ ^= v + 0x9e3779b97f4a7c15ull + (h_ << 6) + (h_ >> 2);
        h_ *= 0xff51afd7ed558ccdull;
    }
    void add(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        add(uint64_t(bits));
    }
    void add(const std::string& s) { add(uint64_t(std::hash<std::string>{}(s))); }
    [[nodiscard]] uint64_t value() const { return h_; }

  private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

uint64_t commandHash(const DrawCommand& cmd) {
    Hasher h;
    h.add(uint64_t(cmd.kind));
    for (float v : {cmd.toWorld.a, cmd.toWorld.b, cmd.toWorld.c, cmd.toWorld.d, cmd.toWorld.tx, cmd.toWorld.ty,
                    cmd.size.width, cmd.size.height, cmd.fontSize})
        h.add(v);
    h.add(uint64_t(cmd.color.r) << 24 | uint64_t(cmd.color.g) << 16 | uint64_t(cmd.color.b) << 8 | cmd.color.a);
    h.add(cmd.texture ? cmd.texture->getSerial() : 0);
    h.add(uint64_t(cmd.flipX) << 1 | uint64_t(cmd.flipY));
    if (cmd.kind == DrawCommand::Kind::Text) {
        h.add(cmd.text);
        h.add(cmd.fontFile);
    }
    return h.value();
}

// True when the transform is finite and does not squash the quad to a line or a point.
bool drawable(const Affine& m) {
    const float det = m.a * m.d - m.b * m.c;
    for (float v : {m.a, m.b, m.c, m.d, m.tx, m.ty, det}) {
        if (!std::isfinite(v)) return false;
    }
    return std::fabs(det) >= 1e-12f;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    SDL_Rect r;
    SDL_UnionRect(&a, &b, &r);
    return r;
}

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

Letterbox fitLetterbox(int surfaceW, int surfaceH, int outputW, int outputH) {
    Letterbox box;
    if (surfaceW <= 0 || surfaceH <= 0 || outputW <= 0 || outputH <= 0) return box;
    box.scale = std::min(float(outputW) / float(surfaceW), float(outputH) / float(surfaceH));
    box.width = std::clamp(int(std::lround(float(surfaceW) * box.scale)), 1, outputW);
    box.height = std::clamp(int(std::lround(float(surfaceH) * box.scale)), 1, outputH);
    box.x = (outputW - box.width) / 2;
    box.y = (outputH - box.height) / 2;
    return box;
}

SdlDrawer::SdlDrawer(SDL_Renderer* renderer) : renderer_(renderer) {}

SdlDrawer::~SdlDrawer() {
    for (auto& [serial, texture] : pictures_) SDL_DestroyTexture(texture);
    for (auto& [key, label] : labels_) SDL_DestroyTexture(label.texture);
    if (canvas_) SDL_DestroyTexture(canvas_);
}

void SdlDrawer::invalidate() {
    haveLast_ = false;
    canvasValid_ = false;
}

SDL_Texture* SdlDrawer::pictureTexture(const DrawCommand& cmd) {
    const Texture2D* picture = cmd.texture;
    if (!picture) return nullptr;
    if (auto it = pictures_.find(picture->getSerial()); it != pictures_.end()) return it->second;
    // Uploaded once; a picture that cannot be read or uploaded is remembered as nothing.
    const std::vector<uint8_t>& pixels = picture->pixels();
    const int w = picture->getPixelsWide();
    const int h = picture->getPixelsHigh();
    SDL_Texture* texture = nullptr;
    if (w > 0 && h > 0 && pixels.size() == size_t(w) * size_t(h) * 4) {
        texture = uploadRgba(renderer_, pixels.data(), w, h);
        if (!texture) std::fprintf(stderr, "window: cannot upload %s: %s\n", picture->getPath().c_str(), SDL_GetError());
    }
    pictures_.emplace(picture->getSerial(), texture);
    return texture;
}

SDL_Texture* SdlDrawer::labelTexture(const DrawCommand& cmd, float pixelScale) {
    // Rendered at the size it takes on screen, as the software path does, so text stays sharp.
    const int points = render::detail::pointSize(cmd.fontSize * pixelScale);
    if (points <= 0) return nullptr;
    LabelKey key{cmd.fontFile, points, cmd.text};
    auto it = labels_.find(key);
    if (it == labels_.end()) {
        const auto picture = render::detail::TextCache::instance().render(cmd.fontFile, points, cmd.text);
        SDL_Texture* texture = nullptr;
        if (picture && picture->width > 0 && picture->height > 0)
            texture = uploadRgba(renderer_, picture->rgba.data(), picture->width, picture->height);
        it = labels_.emplace(std::move(key), Label{texture, frame_}).first;
    }
    it->second.lastUse = frame_;
    return it->second.texture;
}

void SdlDrawer::dropUnusedLabels() {
    if (frame_ % 60 != 0) return;
    for (auto it = labels_.begin(); it != labels_.end();) {
        if (frame_ - it->second.lastUse > kLabelKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
    render::detail::TextCache::instance().endFrame();
}

void SdlDrawer::buildQuads(const DrawList& list, const Size& designSize, const Letterbox& box) {
    const auto& commands = list.commands();
    quads_.resize(commands.size());
    quadTextures_.assign(commands.size(), nullptr);
    hashes_.resize(commands.size());

    // Design space (y up) onto output pixels (row 0 at the top) inside the box.
    Affine designToPixels;
    designToPixels.a = float(box.width) / designSize.width;
    designToPixels.d = -float(box.height) / designSize.height;
    designToPixels.tx = float(box.x);
    designToPixels.ty = float(box.y + box.height);

    for (size_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& cmd = commands[i];
        Quad& quad = quads_[i];
        quad.bounds = {0, 0, 0, 0};
        hashes_[i] = commandHash(cmd);
        const Affine m = designToPixels * cmd.toWorld;
        if (cmd.color.a == 0 || !(cmd.size.width > 0.f) || !(cmd.size.height > 0.f) || !drawable(m)) continue;

        SDL_Texture* texture = nullptr;
        switch (cmd.kind) {
            case DrawCommand::Kind::Picture:
                texture = pictureTexture(cmd);
                if (!texture) continue;
                break;
            case DrawCommand::Kind::Text:
                if (cmd.text.empty()) continue;
                texture = labelTexture(cmd, std::sqrt(std::fabs(m.a * m.d - m.b * m.c)));
                if (!texture) continue;
                break;
            case DrawCommand::Kind::Solid:
                break;
        }
        quadTextures_[i] = texture;

        // Corners in content fractions, and where they sample the picture (row 0 at the top).
        constexpr float kCorners[4][2] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
        const SDL_Color colour{cmd.color.r, cmd.color.g, cmd.color.b, cmd.color.a};
        float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        for (int k = 0; k < 4; ++k) {
            const float cx = kCorners[k][0];
            const float cy = kCorners[k][1];
            const Vec2 p = m.apply({cx * cmd.size.width, cy * cmd.size.height});
            quad.v[k].position = {p.x, p.y};
            quad.v[k].color = colour;
            quad.v[k].tex_coord = {cmd.flipX ? 1.f - cx : cx, cmd.flipY ? cy : 1.f - cy};
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // A pixel of margin: filtering reaches half a pixel beyond the edge.
        const float limit = 1e7f;
        minX = std::clamp(std::floor(minX) - 1.f, -limit, limit);
        minY = std::clamp(std::floor(minY) - 1.f, -limit, limit);
        maxX = std::clamp(std::ceil(maxX) + 1.f, -limit, limit);
        maxY = std::clamp(std::ceil(maxY) + 1.f, -limit, limit);
        quad.bounds = {int(minX), int(minY), int(maxX - minX), int(maxY - minY)};
    }
}

void SdlDrawer::drawQuads(const DrawList& list, const Color4F& clear, const SDL_Rect& area) {
    SDL_RenderSetClipRect(renderer_, &area);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Uint8(std::lround(std::clamp(clear.r, 0.f, 1.f) * 255.f)),
                           Uint8(std::lround(std::clamp(clear.g, 0.f, 1.f) * 255.f)),
                           Uint8(std::lround(std::clamp(clear.b, 0.f, 1.f) * 255.f)),
                           Uint8(std::lround(std::clamp(clear.a, 0.f, 1.f) * 255.f)));
    SDL_RenderFillRect(renderer_, &area);
    const auto& commands = list.commands();
    for (size_t i = 0; i < commands.size(); ++i) {
        const Quad& quad = quads_[i];
        if (quad.bounds.w <= 0 || !SDL_HasIntersection(&quad.bounds, &area)) continue;
        if (commands[i].kind != DrawCommand::Kind::Solid && !quadTextures_[i]) continue;
        SDL_RenderGeometry(renderer_, quadTextures_[i], quad.v, 4, kQuadIndices, 6);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

bool SdlDrawer::ensureCanvas(int width, int height) {
    if (canvas_ && canvasW_ == width && canvasH_ == height) return true;
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = nullptr;
    canvasValid_ = false;
    if (!SDL_RenderTargetSupported(renderer_)) return false;
    canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!canvas_) return false;
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    canvasW_ = width;
    canvasH_ = height;
    return true;
}

void SdlDrawer::drawWhole(const DrawList& list, const Color4F& clear, const Size& designSize,
                          const Letterbox& box, int outW, int outH) {
    if (outW <= 0 || outH <= 0 || !(designSize.width > 0.f) || !(designSize.height > 0.f)) return;
    ++frame_;
    buildQuads(list, designSize, box);
    drawQuads(list, clear, {0, 0, outW, outH});
    dropUnusedLabels();
}

SdlDrawer::Outcome SdlDrawer::draw(const DrawList& list, const Color4F& clear, const Size& designSize,
                                   const Letterbox& box) {
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    if (outW <= 0 || outH <= 0 || !(designSize.width > 0.f) || !(designSize.height > 0.f))
        return Outcome::Unchanged;
    ++frame_;
    buildQuads(list, designSize, box);

    Hasher key;
    for (float v : {clear.r, clear.g, clear.b, clear.a, designSize.width, designSize.height}) key.add(v);
    for (int v : {box.x, box.y, box.width, box.height, outW, outH}) key.add(uint64_t(uint32_t(v)));
    const bool sameFrame = haveLast_ && key.value() == lastKey_;

    // The region to redraw: every command that differs, where it was and where it is.
    const SDL_Rect whole{0, 0, outW, outH};
    SDL_Rect dirty = whole;
    if (sameFrame && hashes_.size() == lastHashes_.size()) {
        dirty = {0, 0, 0, 0};
        for (size_t i = 0; i < hashes_.size(); ++i) {
            if (hashes_[i] == lastHashes_[i]) continue;
            dirty = unite(dirty, unite(lastBounds_[i], quads_[i].bounds));
        }
        SDL_Rect clipped{};
        if (!SDL_IntersectRect(&dirty, &whole, &clipped)) clipped = {0, 0, 0, 0};
        dirty = clipped;
    }
    lastKey_ = key.value();
    haveLast_ = true;
    lastHashes_.swap(hashes_);
    lastBounds_.resize(quads_.size());
    for (size_t i = 0; i < quads_.size(); ++i) lastBounds_[i] = quads_[i].bounds;

    if (dirty.w <= 0 || dirty.h <= 0) return Outcome::Unchanged;

    // A small change is drawn into the kept canvas, which is then copied out whole; a
    // large one straight onto the output, which saves the copy.
    const bool small = int64_t(dirty.w) * dirty.h * 3 < int64_t(outW) * outH;
    Outcome outcome = Outcome::Full;
    if (small && ensureCanvas(outW, outH) && SDL_SetRenderTarget(renderer_, canvas_) == 0) {
        drawQuads(list, clear, canvasValid_ ? dirty : whole);
        canvasValid_ = true;
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
        outcome = Outcome::Partial;
    } else {
        drawQuads(list, clear, whole);
        canvasValid_ = false;
    }
    dropUnusedLabels();
    return outcome;
}

}  // namespace ox
