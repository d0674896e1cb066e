// Fonts are opened once per (file, size); rendered strings are kept while they are drawn.
#include "render/TextCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace ox::render::detail {
namespace {

// A picture not drawn for this many frames is dropped once the cache holds more than kKeep.
constexpr uint64_t kUnusedFrames = 120;
// This is a threshold, not a hard cap: pictures drawn recently stay however many there are, and
// one sweep may leave fewer than this.
constexpr size_t kKeep = 256;
// Wider text than this is refused rather than drawn into a huge picture.
constexpr long kMaxWidth = 16384;

// The code points of UTF-8 text; a byte that starts no valid sequence reads as U+FFFD.
std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p;
        int extra = 0;
        char32_t cp = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            cp = lead & 0x07;
        } else if (lead >= 0xE0) {
            extra = lead <= 0xEF ? 2 : -1;
            cp = lead & 0x0F;
        } else if (lead >= 0xC2) {
            extra = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0x80) {
            extra = -1;
        }
        // The length check comes first, so a sequence cut off by the end of the text is never read
        // past it.
        bool valid = extra >= 0 && end - p > extra;
        for (int i = 1; valid && i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) valid = false;
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then
            // 0x20AC.
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (valid && ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                      (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        out.push_back(valid ? cp : U'\uFFFD');
        // A bad sequence skips only its first byte, so decoding picks up again at the next
        // possible lead: E2 82 41 gives U+FFFD, U+FFFD, 'A'.
        p += valid ? extra + 1 : 1;
    }
    return out;
}

// FreeType positions count 64 units to the pixel. The shift rounds down for negative values too,
// so -1 gives -1, while ceilPixels turns 65 into 2.
long floorPixels(FT_Pos v) {
    return long(v >> 6);
}
long ceilPixels(FT_Pos v) {
    return long((v + 63) >> 6);
}

}  // namespace

// Rounds to a whole size from 1 to 2048, 12.5 becoming 13. A refused size becomes 0, which font()
// answers with a null face.
int pointSize(float fontSize) {
    if (!(fontSize >= 1.f) || fontSize > 2048.f) return 0;  // Also refuses NaN
    return int(std::lround(fontSize));
}

void TextCache::FaceCloser::operator()(FT_Face face) const {
    FT_Done_Face(face);
}

TextCache& TextCache::instance() {
    static TextCache cache;
    return cache;
}

TextCache::TextCache() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

// Faces must be closed before the library, because FT_Done_FreeType destroys any still open and
// closing them afterwards would free them twice.
TextCache::~TextCache() {
    pictures_.clear();
    metrics_.clear();
    fonts_.clear();
    if (library_) FT_Done_FreeType(library_);
}

// The caller holds mutex_. The returned face stays owned by fonts_. Failures are stored as null
// faces, so a file that could not be opened is not tried again on later calls.
FT_Face TextCache::font(const std::string& fontFile, int points) {
    if (!library_ || points <= 0) return nullptr;
    FontKey key{fontFile, points};
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        FT_Face face = nullptr;
        if (FT_New_Face(library_, fontFile.c_str(), 0, &face) != 0) face = nullptr;
        // One point is one pixel (72 dots per inch); a font without outlines is refused.
        if (face &&
            (!FT_IS_SCALABLE(face) || FT_Set_Char_Size(face, 0, FT_F26Dot6(points) * 64, 72, 72) != 0)) {
            FT_Done_Face(face);
            face = nullptr;
        }
        it = fonts_.emplace(std::move(key), face).first;
    }
    return it->second.get();
}

// The face address can serve as a key because faces stay open until the destructor, and it implies
// the size since each size has its own face. A failed load is remembered as well, with loaded left
// unset.
const TextCache::GlyphMetrics& TextCache::metrics(FT_Face face, unsigned int index) {
    const auto key = std::make_pair(static_cast<const void*>(face), index);
    auto it = metrics_.find(key);
    if (it != metrics_.end()) return it->second;
    GlyphMetrics m;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) {
        m.loaded = true;
        m.bearingX = face->glyph->metrics.horiBearingX;
        m.width = face->glyph->metrics.width;
        m.advance = face->glyph->advance.x;
    }
    return metrics_.emplace(key, m).first->second;
}

// Measures when out is null and draws otherwise, so both follow the same placement and agree on
// size. An empty Size means nothing to draw or too wide. The caller holds mutex_, as loading a
// glyph overwrites the slot shared by all users of the face.
Size TextCache::layout(FT_Face face, const std::string& text, Image* out) {
    const long ascent = ceilPixels(face->size->metrics.ascender);
    const long descent = floorPixels(face->size->metrics.descender);
    const long height = ascent - descent;
    if (height <= 0) return {};

    // Where each glyph goes: its index and its origin on the line in whole pixels.
    struct Placed {
        FT_UInt index;
        long x;
    };
    std::vector<Placed> glyphs;
    FT_Pos pen = 0;
    long minX = 0, maxX = 0;
    FT_UInt previous = 0;
    for (char32_t cp : decodeUtf8(text)) {
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
        if (previous && index && FT_HAS_KERNING(face)) {
            FT_Vector delta{};
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta) == 0) pen += delta.x;
        }
        const GlyphMetrics& m = metrics(face, index);
        if (!m.loaded) continue;
        // Adding 32, half a pixel, rounds to the nearest pixel: a pen at 100 gives 2. The pen
        // itself keeps its fraction, so rounding errors do not add up along the line.
        const long origin = floorPixels(pen + 32);
        if (m.width > 0) {
            // A glyph may reach left of the line's start: a bearing of -130 at origin 0 makes minX
            // -3, and drawing later shifts everything right by 3.
            minX = std::min(minX, origin + floorPixels(m.bearingX));
            maxX = std::max(maxX, origin + ceilPixels(m.bearingX + m.width));
        }
        glyphs.push_back({index, origin});
        pen += m.advance;
        // Counting the advance gives spaces their width, even at the end of the text.
        maxX = std::max(maxX, ceilPixels(pen));
        if (maxX - minX > kMaxWidth) return {};
        previous = index;
    }
    const long width = maxX - minX;
    if (width <= 0) return {};
    if (!out) return {float(width), float(height)};

    out->width = int(width);
    out->height = int(height);
    out->rgba.assign(size_t(width) * size_t(height) * 4, 0);
    // Every pixel is white and only alpha carries the glyph shapes.
    for (size_t i = 0; i < out->rgba.size(); i += 4) out->rgba[i] = out->rgba[i + 1] = out->rgba[i + 2] = 255;
    for (const Placed& g : glyphs) {
        // The glyph is loaded again because metrics_ keeps only numbers and the face holds one
        // glyph at a time.
        if (FT_Load_Glyph(face, g.index, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const long left = g.x + face->glyph->bitmap_left - minX;
        // bitmap_top counts up from the baseline while rows count down: with ascent 12 and
        // bitmap_top 9 the glyph starts at row 3.
        const long top = ascent - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const long y = top + long(row);
            if (y < 0 || y >= height) continue;
            const unsigned char* src = bitmap.buffer + long(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const long x = left + long(col);
                if (x < 0 || x >= width) continue;
                // Mono bitmaps pack eight pixels to a byte, leftmost in the highest bit: column 10
                // is bit 5 of byte 1.
                const unsigned char coverage = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                                   ? ((src[col / 8] >> (7 - col % 8)) & 1 ? 255 : 0)
                                                   : src[col];
                uint8_t& alpha = out->rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3];
                alpha = std::max(alpha, uint8_t(coverage));  // Touching glyphs keep the stronger edge
            }
        }
    }
    return {float(width), float(height)};
}

Size TextCache::measure(const std::string& fontFile, int points, const std::string& text) {
    if (text.empty()) return {};
    std::lock_guard lock(mutex_);
    FT_Face face = font(fontFile, points);
    return face ? layout(face, text, nullptr) : Size();
}

std::shared_ptr<const Image> TextCache::render(const std::string& fontFile, int points,
                                               const std::string& text) {
    if (text.empty()) return nullptr;
    std::lock_guard lock(mutex_);
    TextKey key{fontFile, points, text};
    if (auto it = pictures_.find(key); it != pictures_.end()) {
        it->second.lastUse = frame_;
        // Shared ownership keeps the image alive for its holder even after endFrame() drops the
        // entry.
        return it->second.image;
    }
    FT_Face face = font(fontFile, points);
    if (!face) return nullptr;
    auto image = std::make_shared<Image>();
    if (layout(face, text, image.get()) == Size()) return nullptr;
    pictures_.emplace(std::move(key), Picture{image, frame_});
    return image;
}

void TextCache::endFrame() {
    std::lock_guard lock(mutex_);
    ++frame_;
    if (pictures_.size() <= kKeep) return;
    // With a limit of 120, a picture last used in frame 100 survives frame 220 and can go at 221.
    std::erase_if(pictures_,
                  [this](const auto& entry) { return frame_ - entry.second.lastUse > kUnusedFrames; });
}

}  // namespace ox::render::detail

namespace ox::render {

// Uses its own library and face, so it needs neither the cache nor its lock. A false result with
// missing still 0 means the font could not be used at all, otherwise missing holds the first
// character without a glyph.
bool fontCovers(const std::string& fontFile, const std::string& text, char32_t& missing) {
    missing = 0;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    bool covers = FT_New_Face(library, fontFile.c_str(), 0, &face) == 0 && FT_IS_SCALABLE(face);
    for (const char32_t cp : covers ? detail::decodeUtf8(text) : std::vector<char32_t>()) {
        // Control characters need no glyph, and U+FFFD is also what malformed bytes decode to, so
        // neither counts against the font.
        if (cp < 0x20 || cp == 0x7F || cp == U'\uFFFD') continue;
        if (FT_Get_Char_Index(face, FT_ULong(cp)) == 0) {
            missing = cp;
            covers = false;
            break;
        }
    }
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return covers;
}

}  // namespace ox::render
