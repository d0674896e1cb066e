// C_Item: the item button sprite of the play screen.
#include "puzzle/C_Item.h"

C_Item* C_Item::spriteURL(const char* path) {
    auto* item = new C_Item();
    if (!item->initWithFile(path)) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

C_Item::~C_Item() = default;
