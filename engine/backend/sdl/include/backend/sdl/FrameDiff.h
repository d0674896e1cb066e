// Where a frame lies on the window's pixels, and what changed between two frames: each
// draw command is hashed and its pixel bounds kept, so that the next frame's list tells
// which region of the output may differ. Knows nothing of SDL; the window uses it to
// letterbox, to rest and to redraw only a changed part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ox/Backend.h"

namespace ox {

// Where the frame goes on the output: the surface scaled to fit, centred, with bars.
struct Letterbox {
    float scale = 1.f;  // Output pixels per surface pixel
    int x = 0;          // The frame's rectangle on the output, in output pixels
    int y = 0;
    int width = 0;
    int height = 0;
};

// Fits a surface of surfaceW x surfaceH into an output of outputW x outputH, keeping
// its aspect.
[[nodiscard]] Letterbox fitLetterbox(int surfaceW, int surfaceH, int outputW, int outputH);
// Design space (y up, the visible design area filling the box) onto output pixels.
[[nodiscard]] Affine designToPixels(const Size& designSize, const Letterbox& box);

// A rectangle of output pixels, row 0 at the top; empty when w or h is not positive.
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    [[nodiscard]] bool empty() const { return w <= 0 || h <= 0; }
    [[nodiscard]] int64_t area() const { return empty() ? 0 : int64_t(w) * h; }
    bool operator==(const PixelRect&) const = default;
};

[[nodiscard]] PixelRect unite(const PixelRect& a, const PixelRect& b);
[[nodiscard]] PixelRect intersect(const PixelRect& a, const PixelRect& b);

// A 64-bit running hash of the values that decide a frame's pixels.
class FrameHasher {
  public:
    void add(uint64_t v);
    void add(float v);
    void add(const std::string& s);
    [[nodiscard]] uint64_t value() const { return h_; }

  private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

// What decides a frame's pixels besides its commands: the clear colour, the design
// area, where the frame lies and the output's size.
[[nodiscard]] uint64_t frameKey(const Color4F& clear, const Size& designSize, const Letterbox& box,
                                int outputW, int outputH);

// Everything about a command that decides what it draws.
[[nodiscard]] uint64_t commandHash(const DrawCommand& cmd);
// The output pixels a command may touch when toPixels places its content (a pixel of
// margin for filtering); empty when it draws nothing (transparent, empty, degenerate).
[[nodiscard]] PixelRect commandBounds(const DrawCommand& cmd, const Affine& toPixels);

class FrameDiff {
  public:
    // Takes this frame's list (designToPixels places it on an output of outputW x
    // outputH) and returns the region that may differ from the last frame: empty when
    // nothing does, the whole output for the first frame, after forget(), or when the
    // frame's key (clear colour, sizes) changed. A kept list (DrawList::revision) that
    // follows the revision given last is compared only where it says it changed: a frame
    // costs what changed, not the whole list. Any other list is matched against the last
    // one in order, so that commands added or removed (a node shown, hidden, added or
    // taken away) change only where they lie, not every command after them.
    PixelRect update(const DrawList& list, const Affine& designToPixels, uint64_t frameKey, int outputW,
                     int outputH);
    // The region of the last update as a few rectangles (at most kMostRegions) that cover
    // it with less to redraw than their union: a row and a column of a clearing wave stay
    // two bands. They may overlap; none when nothing changed.
    [[nodiscard]] const std::vector<PixelRect>& regions() const { return regions_; }
    static constexpr size_t kMostRegions = 8;
    void forget() { haveLast_ = false; }  // The next update returns the whole output
    // The bounds update found for each command of the list it was given.
    [[nodiscard]] const std::vector<PixelRect>& bounds() const { return lastBounds_; }

  private:
    void addRegion(PixelRect r);
    // Compares command i (hash, bounds) with the last frame's and keeps it; a command that
    // differs adds where it was and where it is now.
    void compare(size_t i, uint64_t hash, const PixelRect& bounds, const PixelRect& whole, PixelRect& dirty);
    // Matches this frame's hashes_ with lastHashes_ in order (the fewest commands added
    // and removed) and adds where the unmatched ones lie, in the last frame or in this one.
    void align(const PixelRect& whole, PixelRect& dirty);
    void addChanged(const PixelRect& r, const PixelRect& whole, PixelRect& dirty);
    // Past this many commands added and removed, the commands are compared one by one
    // when there are as many as before; otherwise all between the first and the last
    // difference count as changed.
    static constexpr int kMostEdits = 256;

    std::vector<PixelRect> regions_;
    std::vector<uint64_t> hashes_;
    std::vector<uint64_t> lastHashes_;
    std::vector<PixelRect> bounds_;
    std::vector<PixelRect> lastBounds_;
    std::vector<int> furthest_;  // The matching's search: how far each diagonal reached
    std::vector<int> trail_;     // furthest_ before each step, to walk the matching back
    uint64_t lastKey_ = 0;
    uint64_t lastRevision_ = 0;  // Of the last list, when it was a kept one
    bool haveLast_ = false;
};

}  // namespace ox
