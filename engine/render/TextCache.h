// Opened fonts and rendered strings, shared by text measuring and drawing.
#pragma once

#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "ox/Backend.h"

namespace ox::render::detail {

// Whole points, as SDL2_ttf opens fonts; 0 for a size that cannot be drawn.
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
    struct FontCloser {
        void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
    };
    struct Picture {
        std::shared_ptr<const Image> image;
        uint64_t lastUse = 0;
    };
    using FontKey = std::pair<std::string, int>;
    using TextKey = std::tuple<std::string, int, std::string>;

    TextCache();
    ~TextCache();
    TTF_Font* font(const std::string& fontFile, int points);  // Opened once; null when unreadable

    std::mutex mutex_;
    bool ready_ = false;
    std::map<FontKey, std::unique_ptr<TTF_Font, FontCloser>> fonts_;  // Null entries: unreadable
    std::map<TextKey, Picture> pictures_;
    uint64_t frame_ = 0;
};

}  // namespace ox::render::detail
