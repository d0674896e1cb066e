// The shared drawing code: decodes pictures, measures and draws text, and rasterizes a
// draw list into RGBA pixels. The desktop window and every off-screen render (the
// scripted mode's screenshots, the community screenshot) go through it.
#pragma once

#include <string>

#include "ox/Backend.h"

namespace ox::render {

bool measurePng(const std::string& path, int& width, int& height);  // Header only
bool decodePng(const std::string& path, Image& out);                // RGBA, row 0 at the top
bool encodePng(const std::string& path, const Image& image, bool withAlpha);
Size measureText(const std::string& fontFile, float fontSize, const std::string& text);

// Draws list over the clear colour into width x height pixels; the design area
// designSize fills the picture (design y up, pixel row 0 at the top).
void rasterize(const DrawList& list, const Color4F& clear, const Size& designSize, int width, int height,
               Image& out);

}  // namespace ox::render
