// The shared drawing code: decodes pictures, measures and draws text, and rasterizes a
// draw list into RGBA pixels. The desktop window and every off-screen render (the
// scripted mode's screenshots, the community screenshot) go through it.
#pragma once

#include <memory>
#include <string>

#include "ox/Backend.h"

namespace ox::render {

// Pictures wider or taller than 4096 pixels, or whose file is too small to hold the rows
// its header claims, are refused from the header alone, before any pixel memory is taken.
bool measurePng(const std::string& path, int& width, int& height);  // Header only
bool decodePng(const std::string& path, Image& out);                // RGBA, row 0 at the top
// How hard the PNG writer works: Fast for screenshots (the same pixels in a file about as
// small, made many times faster: render/FastPng.h), Small for libpng's default filters and
// zlib level.
enum class PngEffort { Fast, Small };
bool encodePng(const std::string& path, const Image& image, bool withAlpha,
               PngEffort effort = PngEffort::Fast);
Size measureText(const std::string& fontFile, float fontSize, const std::string& text);
// The picture of a text drawn where one design point covers pixelScale pixels, as
// rasterize draws it: white, its coverage in alpha, at the text's on-screen size (sharp at
// every scale). Null when it cannot be drawn.
std::shared_ptr<const Image> textPicture(const std::string& fontFile, float fontSize, float pixelScale,
                                         const std::string& text);
// The whole points a text of fontSize is rendered at where a point covers pixelScale
// pixels (texts of one size share a picture); 0 when it cannot be drawn.
int textPoints(float fontSize, float pixelScale);
// Lets pictures of texts that have not been drawn for a while go.
void endTextFrame();
// Whether FreeType opens fontFile as a font it can draw at every size and the font has a
// glyph for every character of text (UTF-8; control characters, and bytes that are not
// UTF-8, aside). Otherwise false, with missing the first character it lacks (0 when the
// font itself cannot be used).
bool fontCovers(const std::string& fontFile, const std::string& text, char32_t& missing);

// Draws list over the clear colour into width x height pixels; the design area
// designSize fills the picture (design y up, pixel row 0 at the top).
void rasterize(const DrawList& list, const Color4F& clear, const Size& designSize, int width, int height,
               Image& out);
// Redraws only the pixels [x0, x1) x [y0, y1) of a picture already drawn at its size
// (the rest stays as it is); those pixels come out as rasterize would draw them.
void rasterizeRegion(const DrawList& list, const Color4F& clear, const Size& designSize, Image& out, int x0,
                     int y0, int x1, int y1);

// Which vector instructions the drawing's inner loops (and the fast PNG writer's filter)
// use: the widest the processor has (AVX2, where present) or the baseline every x86-64 has
// (SSE2; plain C++ elsewhere). Both draw the same pixels, byte for byte; tests and
// benchmarks compare them. Call it only while nothing is being drawn or written.
enum class VectorWidth { Widest, Baseline };
void useVectors(VectorWidth width);
[[nodiscard]] bool drawsWithAvx2();  // Whether the inner loops take their AVX2 forms now

}  // namespace ox::render
