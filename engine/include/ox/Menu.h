// Image buttons and the menus that hold them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ox/Sprite.h"

namespace ox {

class EventListenerTouchOneByOne;

class MenuItem : public Node {
  public:
    using Callback = std::function<void(Ref* sender)>;
    void setEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    virtual void selected() { selected_ = true; }     // The finger is down on the item
    virtual void unselected() { selected_ = false; }  // The finger left or lifted
    virtual void activate();                          // Calls the call-back with this item
    [[nodiscard]] bool isSelected() const { return selected_; }
    void setCallback(Callback cb) { callback_ = std::move(cb); }

  protected:
    MenuItem() = default;
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// A button with a normal and a pressed picture; its content size is the normal
// picture's. Anchor (0.5, 0.5).
class MenuItemImage : public MenuItem {
  public:
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 Callback callback);  // Autoreleased
    void selected() override;
    void unselected() override;
    [[nodiscard]] Sprite* getNormalImage() const { return normal_; }
    [[nodiscard]] Sprite* getSelectedImage() const { return pressed_; }

  protected:
    MenuItemImage() = default;

  private:
    Sprite* normal_ = nullptr;
    Sprite* pressed_ = nullptr;
};

// A node holding menu items. Position (0, 0), anchor (0, 0), items at (0, 0) unless
// placed. While running it holds a swallowing touch listener: a touch is claimed only
// when it begins on an enabled item and the menu and every ancestor are visible; the
// item shows its pressed picture while the finger is on it, and its call-back runs when
// the touch ends on it. A cancelled touch releases the item without its call-back.
class Menu : public Layer {
  public:
    static Menu* create(MenuItem* item);  // Autoreleased
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    void setEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onEnter() override;
    void onExit() override;

  protected:
    Menu() = default;

  private:
    MenuItem* itemForTouch(Touch* touch) const;
    RefPtr<MenuItem> selected_;  // The item the tracked touch went down on
    EventListenerTouchOneByOne* listener_ = nullptr;
    bool enabled_ = true;
};

}  // namespace ox
