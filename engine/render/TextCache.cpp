// Fonts are opened once per (file, size); rendered strings are kept while they are drawn.
#include "render/TextCache.h"

#include <cmath>
#include <cstring>

namespace ox::render::detail {
namespace {

// A picture not drawn for this many frames is dropped once the cache holds more than kKeep.
constexpr uint64_t kUnusedFrames = 120;
constexpr size_t kKeep = 256;

}  // namespace

int pointSize(float fontSize) {
    if (!(fontSize >= 1.f) || fontSize > 2048.f) return 0;  // Also refuses NaN
    return int(std::lround(fontSize));
}

TextCache& TextCache::instance() {
    static TextCache cache;
    return cache;
}

TextCache::TextCache() {
    ready_ = TTF_Init() == 0;
}

TextCache::~TextCache() {
    pictures_.clear();
    fonts_.clear();
    if (ready_) TTF_Quit();
}

TTF_Font* TextCache::font(const std::string& fontFile, int points) {
    if (!ready_ || points <= 0) return nullptr;
    FontKey key{fontFile, points};
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        it = fonts_
                 .emplace(std::move(key),
                          std::unique_ptr<TTF_Font, FontCloser>(TTF_OpenFont(fontFile.c_str(), points)))
                 .first;
    }
    return it->second.get();
}

Size TextCache::measure(const std::string& fontFile, int points, const std::string& text) {
    if (text.empty()) return {};
    std::lock_guard lock(mutex_);
    TTF_Font* f = font(fontFile, points);
    int w = 0;
    int h = 0;
    if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return {};
    return {float(w), float(h)};
}

std::shared_ptr<const Image> TextCache::render(const std::string& fontFile, int points,
                                               const std::string& text) {
    if (text.empty()) return nullptr;
    std::lock_guard lock(mutex_);
    TextKey key{fontFile, points, text};
    if (auto it = pictures_.find(key); it != pictures_.end()) {
        it->second.lastUse = frame_;
        return it->second.image;
    }
    TTF_Font* f = font(fontFile, points);
    if (!f) return nullptr;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return nullptr;
    // Byte order R, G, B, A whatever the machine's endianness.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return nullptr;

    auto image = std::make_shared<Image>();
    image->width = rgba->w;
    image->height = rgba->h;
    image->rgba.resize(size_t(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int row = 0; row < rgba->h; ++row) {
        std::memcpy(&image->rgba[size_t(row) * rgba->w * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + row * rgba->pitch, size_t(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);

    pictures_.emplace(std::move(key), Picture{image, frame_});
    return image;
}

void TextCache::endFrame() {
    std::lock_guard lock(mutex_);
    ++frame_;
    if (pictures_.size() <= kKeep) return;
    std::erase_if(pictures_,
                  [this](const auto& entry) { return frame_ - entry.second.lastUse > kUnusedFrames; });
}

}  // namespace ox::render::detail
