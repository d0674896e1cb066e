// The builders and the sprite-button looks the screens share.
#include "game/screens/ScreenKit.h"

#include <utility>

#include "game/TitleMain.h"

namespace screens {

// The menu holds a single item, so placing the menu places the button. Callers pass a plain
// function; the lambda owns it and drops the sender argument that the engine supplies.
ox::Menu* buttonMenu(const std::string& normal, const std::string& pressed, std::function<void()> onClick,
                     ox::Vec2 position, ox::MenuItemImage** button) {
    ox::MenuItemImage* item =
        ox::MenuItemImage::create(normal, pressed, [onClick = std::move(onClick)](ox::Ref*) { onClick(); });
    ox::Menu* menu = ox::Menu::create(item);
    menu->setPosition(position);
    // Most callers need only the menu and leave button null, so the item is handed out on request.
    if (button != nullptr) *button = item;
    return menu;
}

ox::Node* makeWindow(TitleMain& layer, int z) {
    ox::Node* window = ox::Node::create();
    const ox::Rect screen = layer.screenInLayer();
    // Size and origin both come from the screen's rectangle in layer coordinates, so the veil
    // covers it even when the origin is not (0, 0). At z 0 it lies under parts added at 1 or more.
    ox::LayerColor* veil =
        ox::LayerColor::create(ox::Color4B(255, 255, 255, 150), screen.size.width, screen.size.height);
    veil->setPosition(screen.origin);
    window->addChild(veil, 0);
    window->setVisible(false);
    layer.addChild(window, z);
    return window;
}

ox::Sprite* addSprite(ox::Node* parent, const std::string& path, ox::Vec2 position, int z) {
    ox::Sprite* sprite = ox::Sprite::create(path);
    sprite->setPosition(position);
    parent->addChild(sprite, z);
    return sprite;
}

ox::Label* addLabel(ox::Node* parent, ox::Label* label, ox::Color3B colour, ox::Vec2 anchor,
                    ox::Vec2 position, int z) {
    // The colour carries no opacity of its own, so full opacity is added here.
    label->setTextColor(ox::Color4B(colour.r, colour.g, colour.b, 255));
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    parent->addChild(label, z);
    return label;
}

// Only one node is remembered, so a later press replaces an earlier one as the node that release
// will answer.
void SpriteButtons::press(ox::Node* node) {
    pressed_ = node;
    node->setScale(0.9f);
    node->setColor(ox::Color3B(150, 150, 150));
}

ox::Node* SpriteButtons::release() {
    // Reads and clears in one step, so a second release returns null and starts no animation.
    // Callers compare the returned node with the one under the finger.
    ox::Node* node = std::exchange(pressed_, nullptr);
    if (node != nullptr) {
        node->runAction(ox::Sequence::create({
            ox::Spawn::create({ox::ScaleTo::create(0.2f, 1.2f), ox::TintTo::create(0.2f, 255, 255, 255)}),
            ox::ScaleTo::create(0.1f, 1.0f),
        }));
    }
    return node;
}

// For a touch that is taken away: no animation runs and no node is returned, so no button can act
// on it. With nothing pressed it does nothing.
void SpriteButtons::cancel() {
    if (pressed_ == nullptr) return;
    pressed_->setScale(1.f);
    pressed_->setColor(ox::Color3B::WHITE);
    pressed_ = nullptr;
}

}  // namespace screens
