// The builders every screen uses: image buttons alone in a menu, windows that begin with a
// white veil, sprites and labels placed on a parent, and the press and release looks of
// the buttons that are plain sprites (the store rows, the review buttons).
#pragma once

#include <functional>
#include <string>

#include "ox/ox.h"

class TitleMain;

namespace screens {

inline constexpr const char* SYSTEM_FONT = "";  // The engine's default font

// One image button alone in a menu at position; the pressed image's name ends in "_t.png".
// button, when given, receives the menu's item.
ox::Menu* buttonMenu(const std::string& normal, const std::string& pressed, std::function<void()> onClick,
                     ox::Vec2 position, ox::MenuItemImage** button = nullptr);

// A hidden window node added to the layer at z; its first child is a white veil of opacity
// 150 over the whole screen, the frame and what lies beside it.
ox::Node* makeWindow(TitleMain& layer, int z);

ox::Sprite* addSprite(ox::Node* parent, const std::string& path, ox::Vec2 position, int z);
// The label coloured, anchored and placed on parent at z; returns it.
ox::Label* addLabel(ox::Node* parent, ox::Label* label, ox::Color3B colour, ox::Vec2 anchor,
                    ox::Vec2 position, int z);

// A plain-sprite button, pressed and released through the layer's touches.
class SpriteButtons {
  public:
    void press(ox::Node* node);  // Scale 0.9, tint (150, 150, 150); node becomes the pressed one
    // The pressed node's release look (scale 1.2 and tint white in 0.2 s, then 1.0 in 0.1 s),
    // then nothing is pressed; returns the node that was pressed (null for none).
    ox::Node* release();
    void cancel();  // The pressed node back to its rest look at once, nothing pressed
    [[nodiscard]] const ox::Node* pressed() const { return pressed_; }

  private:
    ox::Node* pressed_ = nullptr;
};

}  // namespace screens
