// The screenshot writer's PNG encoder. A screen is mostly flat colours and smooth
// gradients: Paeth's predictor turns them into runs of zero bytes, and a run is all a
// deflate match needs to find there. So the rows are deflated with runs of the byte just
// written (distance 1) and literals only, each block with Huffman codes made for its own
// symbols. The file reads back to the same pixels with any PNG reader and is about the
// size libpng's default settings make, for a small part of zlib's work at its quickest
// level (which hashes every position to look for matches anywhere in the window).
#pragma once

#include <cstdio>

#include "ox/Backend.h"

namespace ox::render::detail {

// Writes image (RGBA, row 0 at the top; its size already checked) to file as a PNG of
// 8-bit RGBA, or RGB without alpha (the fourth byte of each pixel is left out). False
// when the file cannot be written.
bool writeFastPng(const Image& image, bool withAlpha, std::FILE* file);

}  // namespace ox::render::detail
