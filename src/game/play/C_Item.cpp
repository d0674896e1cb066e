// C_Item: the item button sprite of the play screen.
#include "game/play/C_Item.h"

#include "util/Autorelease.h"

C_Item* C_Item::spriteURL(const char* path) {
    auto* item = new C_Item();
    return autoreleasedIf(item, item->initWithFile(path));
}

C_Item::~C_Item() = default;
