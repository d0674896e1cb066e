// Image buttons and the menus that hold them.
#include "ox/Menu.h"

#include <algorithm>

#include "Internal.h"
#include "ox/Director.h"
#include "ox/Event.h"

namespace ox {

// [SECTION] MenuItem

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> hold(this);  // The call-back may remove the item
    Callback callback = callback_;
    callback(this);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     Callback callback) {
    MenuItemImage* item = detail::autoreleased(new MenuItemImage());
    item->setAnchorPoint({0.5f, 0.5f});
    item->callback_ = std::move(callback);
    // Both pictures fill the item's content rectangle from its origin.
    item->normal_ = Sprite::create(normalImage);
    item->pressed_ = Sprite::create(selectedImage);
    for (Sprite* picture : {item->normal_, item->pressed_}) {
        picture->setAnchorPoint({0.f, 0.f});
        item->addChild(picture);
    }
    item->pressed_->setVisible(false);
    item->setContentSize(item->normal_->getContentSize());
    return item;
}

void MenuItemImage::selected() {
    MenuItem::selected();
    // Without a pressed picture the normal one stays up.
    if (!pressed_->getTexture()) return;
    normal_->setVisible(false);
    pressed_->setVisible(true);
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    normal_->setVisible(true);
    pressed_->setVisible(false);
}

// [SECTION] Menu

Menu* Menu::create(MenuItem* item) {
    return createWithArray({item});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* menu = detail::autoreleased(new Menu());
    for (MenuItem* item : items) {
        if (item) menu->addChild(item, 0, item->getTag());  // An item keeps its tag: call-backs read it
    }
    return menu;
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    const Vec2 location = touch->getLocation();
    const Affine toScene = nodeToWorldTransform();
    const auto& children = getChildren();
    // The item drawn on top wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // The item's box in the menu, carried into scene space.
        if (toScene.applyToRect(item->getBoundingBox()).containsPoint(location)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    if (!enabled_ || selected_ || !isVisibleInTree()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selected_ = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (!selected_) return;
    // The pressed picture shows only while the finger is over the item it went down on.
    const bool over = itemForTouch(touch) == selected_.get();
    if (over && !selected_->isSelected())
        selected_->selected();
    else if (!over && selected_->isSelected())
        selected_->unselected();
}

void Menu::onTouchEnded(Touch* touch, Event*) {
    if (!selected_) return;
    RefPtr<Menu> self(this);
    RefPtr<MenuItem> item = std::move(selected_);
    item->unselected();
    // itemForTouch finds only items still in this menu.
    if (itemForTouch(touch) == item.get()) item->activate();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (!selected_) return;
    RefPtr<MenuItem> item = std::move(selected_);
    item->unselected();
}

void Menu::onEnter() {
    Layer::onEnter();
    if (listener_) return;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    listener_ = listener;
}

void Menu::onExit() {
    if (listener_) {
        if (Director* director = detail::directorIfAny())
            director->getEventDispatcher()->removeEventListener(listener_);
        listener_ = nullptr;
    }
    if (selected_) {
        selected_->unselected();
        selected_ = nullptr;
    }
    Layer::onExit();
}

}  // namespace ox
