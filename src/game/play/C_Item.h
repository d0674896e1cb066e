// One item button of the play screen.
#pragma once

#include "ox/ox.h"

class C_Item : public ox::Sprite {
  public:
    static C_Item* spriteURL(const char* path);  // Autoreleased; null when the picture cannot be loaded
    C_Item() = default;
    ~C_Item() override;
    void SetType(int type) { itemType = type; }
    void ExcuteAction(ox::Action* action) { runAction(action); }

    int itemType = 0;
    bool enabled = true;
};
