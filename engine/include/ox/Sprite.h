// Pictures: textures and their cache, sprites, solid-colour layers and text labels.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "ox/Node.h"

namespace ox {

// An image file known to the engine. Its pixel size is read when it is added to the
// cache (even when nothing is drawn); its pixels are loaded only when something draws it.
class Texture2D : public Ref {
  public:
    [[nodiscard]] const std::string& getPath() const { return path_; }          // As asked for
    [[nodiscard]] const std::string& getFullPath() const { return fullPath_; }  // Resolved file
    [[nodiscard]] int getPixelsWide() const { return width_; }
    [[nodiscard]] int getPixelsHigh() const { return height_; }
    [[nodiscard]] Size getContentSize() const { return {float(width_), float(height_)}; }
    // Unique among every texture made in this process (an address may be reused, this not).
    [[nodiscard]] uint64_t getSerial() const { return serial_; }

    // RGBA pixels, row 0 at the top, loaded on first use; empty when unreadable (one warning).
    [[nodiscard]] const std::vector<uint8_t>& pixels() const;

  private:
    friend class TextureCache;
    std::string path_;
    std::string fullPath_;
    int width_ = 0;
    int height_ = 0;
    uint64_t serial_ = 0;
    mutable std::vector<uint8_t> pixels_;
    mutable bool pixelsLoaded_ = false;
};

class TextureCache {
  public:
    // The texture of an image file, loaded once; null when the file is missing or not an
    // image, with one warning (ox/Log.h) per such name. A name asked for before is found
    // without touching the file system.
    Texture2D* addImage(const std::string& path);
    void removeAllTextures();

  private:
    std::map<std::string, RefPtr<Texture2D>> textures_;   // By resolved file
    std::unordered_map<std::string, Texture2D*> byName_;  // By the name asked for
    unsigned long nameGeneration_ = 0;                    // FileUtils lookups byName_ holds
    std::unordered_set<std::string> warned_;              // Names already reported missing or unreadable
    struct RecentName {
        std::string name;
        Texture2D* texture = nullptr;  // Null: an empty slot
    };
    std::array<RecentName, 4> recent_;  // The last names found, taken in turn
    size_t nextRecent_ = 0;

    void warnOnce(const std::string& path, const std::string& line);
    Texture2D* remember(const std::string& path,
                        Texture2D* texture);  // Notes it among the recent; returns it
    void forgetNames();                       // Before the names resolve otherwise
};

// A node showing one texture. Content size = the texture's pixel size. Default anchor (0.5, 0.5).
class Sprite : public Node {
  public:
    static Sprite* create();                         // Autoreleased, no texture
    static Sprite* create(const std::string& path);  // Autoreleased; an empty sprite when the file is missing
    bool init() override;
    virtual bool initWithFile(const std::string& path);  // False when the image cannot be loaded

    void setTexture(const std::string& path);  // Swap the picture by file name (content size follows)
    void setTexture(Texture2D* texture);       // Swap to another texture (null: no picture)
    [[nodiscard]] Texture2D* getTexture() const { return texture_.get(); }
    void setFlippedX(bool flipped) {
        if (flipped != flipX_) drawnChanged();
        flipX_ = flipped;
    }
    void setFlippedY(bool flipped) {
        if (flipped != flipY_) drawnChanged();
        flipY_ = flipped;
    }
    [[nodiscard]] bool isFlippedX() const { return flipX_; }
    [[nodiscard]] bool isFlippedY() const { return flipY_; }

    void draw(DrawList& list, const Affine& toWorld, float worldOpacity) override;

  protected:
    Sprite();

  private:
    RefPtr<Texture2D> texture_;
    bool flipX_ = false;
    bool flipY_ = false;
};

// A solid rectangle of one colour; its opacity is the colour's alpha. Anchor (0, 0).
class LayerColor : public Layer {
  public:
    static LayerColor* create(const Color4B& color);                             // Visible-size rectangle
    static LayerColor* create(const Color4B& color, float width, float height);  // Autoreleased
    void draw(DrawList& list, const Affine& toWorld, float worldOpacity) override;

  protected:
    LayerColor() = default;
};

// A line of text. System-font labels use the font file named when it exists among the
// assets, otherwise the engine's system font ("fonts/system.ttf" in the assets). TTF
// labels use the named font file. Content size is the measured text. Default anchor (0.5, 0.5).
class Label : public Node {
  public:
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                       float fontSize);  // Autoreleased
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize);  // Autoreleased
    void setString(const std::string& text);
    [[nodiscard]] const std::string& getString() const { return text_; }
    void setTextColor(const Color4B& color);  // Sets the colour (and opacity from alpha)
    [[nodiscard]] const std::string& getFontFile() const { return fontFile_; }  // Resolved asset path
    [[nodiscard]] float getFontSize() const { return fontSize_; }

    void draw(DrawList& list, const Affine& toWorld, float worldOpacity) override;

  protected:
    Label() = default;

  private:
    void remeasure();
    std::string text_;
    std::string fontFile_;
    float fontSize_ = 12.f;
};

}  // namespace ox
