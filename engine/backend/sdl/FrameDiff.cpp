// Hashing draw commands and finding the region two frames differ in.
#include "backend/sdl/FrameDiff.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#include "ox/Sprite.h"

namespace ox {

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

Affine designToPixels(const Size& designSize, const Letterbox& box) {
    // Design space (y up) onto output pixels (row 0 at the top) inside the box.
    Affine m;
    m.a = float(box.width) / designSize.width;
    m.d = -float(box.height) / designSize.height;
    m.tx = float(box.x);
    m.ty = float(box.y + box.height);
    return m;
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w);
    const int y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w);
    const int y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

void FrameHasher::add(uint64_t v) {
    h_ ^= v + 0x9e3779b97f4a7c15ull + (h_ << 6) + (h_ >> 2);
    h_ *= 0xff51afd7ed558ccdull;
}

void FrameHasher::add(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    add(uint64_t(bits));
}

void FrameHasher::add(const std::string& s) {
    add(uint64_t(std::hash<std::string>{}(s)));
}

uint64_t frameKey(const Color4F& clear, const Size& designSize, const Letterbox& box, int outputW,
                  int outputH) {
    FrameHasher key;
    for (float v : {clear.r, clear.g, clear.b, clear.a, designSize.width, designSize.height}) key.add(v);
    for (int v : {box.x, box.y, box.width, box.height, outputW, outputH}) key.add(uint64_t(uint32_t(v)));
    return key.value();
}

uint64_t commandHash(const DrawCommand& cmd) {
    FrameHasher h;
    h.add(uint64_t(cmd.kind));
    for (float v : {cmd.toWorld.a, cmd.toWorld.b, cmd.toWorld.c, cmd.toWorld.d, cmd.toWorld.tx,
                    cmd.toWorld.ty, cmd.size.width, cmd.size.height})
        h.add(v);
    h.add(uint64_t(cmd.color.r) << 24 | uint64_t(cmd.color.g) << 16 | uint64_t(cmd.color.b) << 8 |
          cmd.color.a);
    h.add(uint64_t(cmd.flipX) << 1 | uint64_t(cmd.flipY));
    switch (cmd.kind) {
        case DrawCommand::Kind::Picture:
            h.add(cmd.texture ? cmd.texture->getSerial() : 0);
            break;
        case DrawCommand::Kind::Text:
            h.add(cmd.fontSize);
            h.add(cmd.text);
            h.add(cmd.fontFile);
            break;
        case DrawCommand::Kind::Solid:
            break;
    }
    return h.value();
}

PixelRect commandBounds(const DrawCommand& cmd, const Affine& toPixels) {
    if (cmd.color.a == 0 || !(cmd.size.width > 0.f) || !(cmd.size.height > 0.f)) return {};
    if (cmd.kind == DrawCommand::Kind::Picture && !cmd.texture) return {};
    if (cmd.kind == DrawCommand::Kind::Text && cmd.text.empty()) return {};
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const Vec2 corner : {Vec2(0.f, 0.f), Vec2(cmd.size.width, 0.f), Vec2(0.f, cmd.size.height),
                              Vec2(cmd.size.width, cmd.size.height)}) {
        const Vec2 p = toPixels.apply(corner);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
        return {};
    // Far beyond any output: kept in range for the integer rectangle.
    constexpr float kLimit = 1e7f;
    const float x0 = std::clamp(std::floor(minX) - 1.f, -kLimit, kLimit);
    const float y0 = std::clamp(std::floor(minY) - 1.f, -kLimit, kLimit);
    const float x1 = std::clamp(std::ceil(maxX) + 1.f, -kLimit, kLimit);
    const float y1 = std::clamp(std::ceil(maxY) + 1.f, -kLimit, kLimit);
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

void FrameDiff::addRegion(PixelRect r) {
    // Two rectangles become one when their union costs no more to redraw than both.
    const auto merges = [](const PixelRect& a, const PixelRect& b) {
        return unite(a, b).area() <= a.area() + b.area();
    };
    for (size_t i = 0; i < regions_.size();) {
        if (merges(regions_[i], r)) {
            r = unite(regions_[i], r);
            regions_.erase(regions_.begin() + std::ptrdiff_t(i));
            i = 0;  // The larger rectangle may now merge with one passed over
        } else {
            ++i;
        }
    }
    regions_.push_back(r);
    if (regions_.size() <= kMostRegions) return;
    // Too many: join the two whose union adds the least.
    size_t bestA = 0;
    size_t bestB = 1;
    int64_t bestCost = INT64_MAX;
    for (size_t a = 0; a < regions_.size(); ++a) {
        for (size_t b = a + 1; b < regions_.size(); ++b) {
            const int64_t cost =
                unite(regions_[a], regions_[b]).area() - regions_[a].area() - regions_[b].area();
            if (cost < bestCost) {
                bestCost = cost;
                bestA = a;
                bestB = b;
            }
        }
    }
    regions_[bestA] = unite(regions_[bestA], regions_[bestB]);
    regions_.erase(regions_.begin() + std::ptrdiff_t(bestB));
}

void FrameDiff::addChanged(const PixelRect& r, const PixelRect& whole, PixelRect& dirty) {
    const PixelRect seen = intersect(r, whole);
    dirty = unite(dirty, seen);
    if (!seen.empty()) addRegion(seen);
}

void FrameDiff::align(const PixelRect& whole, PixelRect& dirty) {
    // Outside every unmatched command, a pixel is drawn by the same commands in the same
    // order in both frames, so it is the same pixel.
    const size_t lastCount = lastHashes_.size();
    const size_t count = hashes_.size();
    size_t head = 0;
    while (head < lastCount && head < count && lastHashes_[head] == hashes_[head]) ++head;
    size_t tail = 0;
    while (tail < lastCount - head && tail < count - head &&
           lastHashes_[lastCount - 1 - tail] == hashes_[count - 1 - tail])
        ++tail;
    const uint64_t* was = lastHashes_.data() + head;
    const uint64_t* is = hashes_.data() + head;
    const int n = int(lastCount - head - tail);
    const int m = int(count - head - tail);
    if (n == 0 && m == 0) return;

    // The shortest list of commands removed and added (Myers' greedy search): furthest_[k]
    // is how far into the last frame the search has got on the diagonal where the last
    // frame's index minus this frame's is k, after the same commands that follow. trail_
    // keeps furthest_ over -d - 1..d + 1 before step d, to walk the path back.
    const int most = std::min(n + m, kMostEdits);
    const int centre = most + 1;
    furthest_.assign(size_t(2 * most + 3), 0);
    trail_.clear();
    int edits = -1;
    for (int d = 0; d <= most && edits < 0; ++d) {
        trail_.insert(trail_.end(), furthest_.begin() + (centre - d - 1),
                      furthest_.begin() + (centre + d + 2));
        for (int k = -d; k <= d; k += 2) {
            int* at = &furthest_[size_t(centre + k)];
            // From the diagonal above (a command of this frame added) or below (one removed).
            int x = (k == -d || (k != d && at[-1] < at[1])) ? at[1] : at[-1] + 1;
            int y = x - k;
            while (x < n && y < m && was[x] == is[y]) ++x, ++y;
            *at = x;
            if (x >= n && y >= m) {
                edits = d;
                break;
            }
        }
    }
    if (edits < 0) {
        // Too many differences to match: as many commands as before are compared one by
        // one; otherwise everything between the first difference and the last has changed.
        for (int i = 0; i < n; ++i) {
            if (n != m || was[i] != is[i]) addChanged(lastBounds_[head + size_t(i)], whole, dirty);
        }
        for (int j = 0; j < m; ++j) {
            if (n != m || was[j] != is[j]) addChanged(bounds_[head + size_t(j)], whole, dirty);
        }
        return;
    }
    int x = n;
    int y = m;
    for (int d = edits; d > 0; --d) {
        // furthest_ before step d (over -d - 1..d + 1, d squared + 2 d into trail_), at 0.
        const int* before = &trail_[size_t(d) * size_t(d) + 3 * size_t(d) + 1];
        const int k = x - y;
        const bool added = k == -d || (k != d && before[k - 1] < before[k + 1]);
        const int from = added ? k + 1 : k - 1;
        const int fromX = before[from];
        const int fromY = fromX - from;
        if (added)
            addChanged(bounds_[head + size_t(fromY)], whole, dirty);
        else
            addChanged(lastBounds_[head + size_t(fromX)], whole, dirty);
        x = fromX;
        y = fromY;
    }
}

void FrameDiff::compare(size_t i, uint64_t hash, const PixelRect& bounds, const PixelRect& whole,
                        PixelRect& dirty) {
    if (hash != lastHashes_[i]) {
        addChanged(lastBounds_[i], whole, dirty);
        addChanged(bounds, whole, dirty);
    }
    lastHashes_[i] = hash;
    lastBounds_[i] = bounds;
}

PixelRect FrameDiff::update(const DrawList& list, const Affine& designToPixels, uint64_t frameKey,
                            int outputW, int outputH) {
    const auto& commands = list.commands();
    const PixelRect whole{0, 0, outputW, outputH};
    regions_.clear();
    const bool sameFrame = haveLast_ && frameKey == lastKey_;
    const bool comparable = sameFrame && commands.size() == lastHashes_.size();
    const uint64_t revision = list.revision();
    if (comparable && revision != 0 && revision == lastRevision_) return {};  // The very same list
    PixelRect dirty{};
    if (comparable && revision != 0 && list.baseRevision() != 0 && list.baseRevision() == lastRevision_) {
        // Only the commands the list says changed.
        for (const DrawList::Range& range : list.changedRanges()) {
            for (size_t i = range.first; i < range.end && i < commands.size(); ++i)
                compare(i, commandHash(commands[i]),
                        commandBounds(commands[i], designToPixels * commands[i].toWorld), whole, dirty);
        }
    } else {
        hashes_.resize(commands.size());
        bounds_.resize(commands.size());
        for (size_t i = 0; i < commands.size(); ++i) {
            hashes_[i] = commandHash(commands[i]);
            bounds_[i] = commandBounds(commands[i], designToPixels * commands[i].toWorld);
        }
        if (sameFrame) {
            align(whole, dirty);
        } else {
            dirty = whole;
            if (!whole.empty()) regions_.push_back(whole);
        }
        lastHashes_.swap(hashes_);
        lastBounds_.swap(bounds_);
    }
    lastKey_ = frameKey;
    lastRevision_ = revision;
    haveLast_ = true;
    return dirty;
}

}  // namespace ox
