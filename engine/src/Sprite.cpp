// Textures and their cache, sprites, solid-colour layers and text labels.
#include "ox/Sprite.h"

#include <algorithm>
#include <cmath>

#include "Internal.h"
#include "ox/Backend.h"
#include "ox/Director.h"
#include "ox/FileUtils.h"
#include "ox/Log.h"

namespace ox {

namespace {

Backend* backendIfAny() {
    Director* director = detail::directorIfAny();
    return director ? director->getBackend() : nullptr;
}

TextureCache& textureCache() {
    return *Director::getInstance()->getTextureCache();
}

// A node's colour with the opacity it ends up with after its ancestors'.
Color4B drawColor(const Color3B& color, float worldOpacity) {
    return {color.r, color.g, color.b, uint8_t(std::lround(std::clamp(worldOpacity, 0.f, 1.f) * 255.f))};
}

}  // namespace

// [SECTION] Texture2D and TextureCache

const std::vector<uint8_t>& Texture2D::pixels() const {
    if (!pixelsLoaded_) {
        pixelsLoaded_ = true;
        Image image;
        Backend* backend = backendIfAny();
        const bool loaded = backend && backend->loadImage(fullPath_, image);
        // Pixels that disagree with the measured size would be read out of bounds.
        if (loaded && image.width == width_ && image.height == height_ &&
            image.rgba.size() == size_t(width_) * size_t(height_) * 4) {
            pixels_ = std::move(image.rgba);
        } else {
            warn("picture " + path_ + " cannot be read (" + fullPath_ + "); it draws as nothing");
        }
    }
    return pixels_;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    // Names resolve the same way until the search paths change.
    const unsigned long generation = FileUtils::getInstance()->lookupGeneration();
    if (generation != nameGeneration_) {
        forgetNames();
        nameGeneration_ = generation;
    }
    // The last few names first: cells are made by the hundred from two or three pictures,
    // and comparing a short name costs less than hashing it.
    for (const RecentName& recent : recent_) {
        if (recent.texture && recent.name == path) return recent.texture;
    }
    if (auto named = byName_.find(path); named != byName_.end()) return remember(path, named->second);
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        warnOnce(path, "picture " + path + " not found; its sprite stays empty");
        return nullptr;
    }
    if (auto found = textures_.find(fullPath); found != textures_.end()) {
        byName_.emplace(path, found->second.get());
        return remember(path, found->second.get());
    }
    // Only the header is read now; the pixels wait until something draws them.
    int width = 0, height = 0;
    Backend* backend = backendIfAny();
    const bool measured = backend && backend->measureImage(fullPath, width, height);
    if (!measured || width <= 0 || height <= 0) {
        warnOnce(path, "picture " + path + " cannot be read (" + fullPath + "); its sprite stays empty");
        return nullptr;
    }
    RefPtr<Texture2D> texture = detail::adopt(new Texture2D());
    texture->path_ = path;
    texture->fullPath_ = fullPath;
    texture->width_ = width;
    texture->height_ = height;
    static uint64_t serials = 0;  // Main thread only, as the cache
    texture->serial_ = ++serials;
    textures_[fullPath] = texture;
    byName_.emplace(path, texture.get());
    return remember(path, texture.get());
}

Texture2D* TextureCache::remember(const std::string& path, Texture2D* texture) {
    RecentName& slot = recent_[nextRecent_];
    nextRecent_ = (nextRecent_ + 1) % recent_.size();
    slot.name = path;
    slot.texture = texture;
    return texture;
}

void TextureCache::forgetNames() {
    byName_.clear();
    for (RecentName& recent : recent_) recent.texture = nullptr;
}

void TextureCache::warnOnce(const std::string& path, const std::string& line) {
    if (warned_.insert(path).second) warn(line);
}

void TextureCache::removeAllTextures() {
    forgetNames();
    std::map<std::string, RefPtr<Texture2D>> old;
    old.swap(textures_);
}

// [SECTION] Sprite

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite* Sprite::create() {
    return detail::autoreleased(new Sprite());
}

Sprite* Sprite::create(const std::string& path) {
    auto* sprite = new Sprite();
    sprite->initWithFile(path);  // A missing picture leaves the sprite empty
    sprite->autorelease();
    return sprite;
}

bool Sprite::init() {
    return Node::init();
}

bool Sprite::initWithFile(const std::string& path) {
    if (!Node::init()) return false;
    Texture2D* texture = textureCache().addImage(path);
    if (!texture) return false;
    setTexture(texture);
    return true;
}

void Sprite::setTexture(const std::string& path) {
    setTexture(textureCache().addImage(path));
}

void Sprite::setTexture(Texture2D* texture) {
    // A sprite without a picture draws no command.
    if ((texture == nullptr) != (texture_ == nullptr))
        redrawn();
    else if (texture != texture_.get())
        drawnChanged();
    texture_ = texture;
    setContentSize(texture ? texture->getContentSize() : Size());
}

void Sprite::draw(DrawList& list, const Affine& toWorld, float worldOpacity) {
    if (!texture_) return;
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Picture;
    cmd.toWorld = toWorld;
    cmd.size = getContentSize();
    cmd.color = drawColor(getColor(), worldOpacity);
    cmd.texture = texture_.get();
    cmd.flipX = flipX_;
    cmd.flipY = flipY_;
    list.add(std::move(cmd));
}

// [SECTION] LayerColor

LayerColor* LayerColor::create(const Color4B& color) {
    const Size visible = Director::getInstance()->getVisibleSize();
    return create(color, visible.width, visible.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* layer = detail::autoreleased(new LayerColor());
    layer->setContentSize({width, height});
    layer->setColor({color.r, color.g, color.b});
    layer->setOpacity(color.a);
    return layer;
}

void LayerColor::draw(DrawList& list, const Affine& toWorld, float worldOpacity) {
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Solid;
    cmd.toWorld = toWorld;
    cmd.size = getContentSize();
    cmd.color = drawColor(getColor(), worldOpacity);
    list.add(std::move(cmd));
}

// [SECTION] Label

namespace {

// The file a font name stands for, or the name itself when nothing matches (it then
// measures as nothing).
std::string resolveFont(const std::string& name) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(name);
    return full.empty() ? name : full;
}

}  // namespace

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize) {
    const bool named = !fontName.empty() && FileUtils::getInstance()->isFileExist(fontName);
    return createWithTTF(text, named ? fontName : "fonts/system.ttf", fontSize);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    Label* label = detail::autoreleased(new Label());
    label->setAnchorPoint({0.5f, 0.5f});
    label->text_ = text;
    label->fontFile_ = resolveFont(fontFile);
    label->fontSize_ = fontSize;
    label->remeasure();
    return label;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    // An empty label draws no command.
    if (text.empty() != text_.empty())
        redrawn();
    else
        drawnChanged();
    text_ = text;
    remeasure();
}

void Label::setTextColor(const Color4B& color) {
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
}

void Label::remeasure() {
    Backend* backend = backendIfAny();
    setContentSize(backend ? backend->measureText(fontFile_, fontSize_, text_) : Size());
}

void Label::draw(DrawList& list, const Affine& toWorld, float worldOpacity) {
    if (text_.empty()) return;
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Text;
    cmd.toWorld = toWorld;
    cmd.size = getContentSize();
    cmd.color = drawColor(getColor(), worldOpacity);
    cmd.text = text_;
    cmd.fontFile = fontFile_;
    cmd.fontSize = fontSize_;
    list.add(std::move(cmd));
}

}  // namespace ox
