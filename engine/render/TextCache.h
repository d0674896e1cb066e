// Opened fonts and rendered strings, shared by text measuring and drawing. Glyphs are
// drawn with FreeType: no windowing library is needed to measure or draw text.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>

#include "ox/Backend.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace ox::render::detail {

// Whole points (one point is one pixel); 0 for a size that cannot be drawn.
int pointSize(float fontSize);

class TextCache {
  public:
    static TextCache& instance();

    // The pixel size of text at the given point size; empty when it cannot be drawn.
    Size measure(const std::string& fontFile, int points, const std::string& text);
    // White text with its coverage in alpha; null when it cannot be drawn.
    std::shared_ptr<const Image> render(const std::string& fontFile, int points, const std::string& text);
    // Drops pictures that have gone unused for a while, so changing texts do not pile up.
    void endFrame();

  private:
    struct FaceCloser {
        void operator()(FT_Face face) const;
    };
    struct Picture {
        std::shared_ptr<const Image> image;
        uint64_t lastUse = 0;
    };
    using FontKey = std::pair<std::string, int>;
    using TextKey = std::tuple<std::string, int, std::string>;

    TextCache();
    ~TextCache();
    FT_Face font(const std::string& fontFile, int points);  // Opened once; null when unreadable
    // What laying a glyph out needs, loaded once per face and glyph: measuring a text
    // then costs no glyph loading (a score label is measured every time it changes).
    struct GlyphMetrics {
        bool loaded = false;  // False: the glyph could not be loaded and takes no room
        long bearingX = 0;    // FreeType 26.6 units
        long width = 0;
        long advance = 0;
    };
    const GlyphMetrics& metrics(FT_Face face, unsigned int index);
    // Lays text out on one line, measuring it and, when out is given, drawing it there.
    Size layout(FT_Face face, const std::string& text, Image* out);

    std::mutex mutex_;
    FT_Library library_ = nullptr;
    std::map<FontKey, std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>>
        fonts_;  // Null: unreadable
    std::map<TextKey, Picture> pictures_;
    std::map<std::pair<const void*, unsigned int>, GlyphMetrics> metrics_;  // By face and glyph index
    uint64_t frame_ = 0;
};

}  // namespace ox::render::detail
