// C_Block: one square cell sprite (board square or piece cell), its grid mapping and recycling.
#include "game/play/C_Block.h"

#include <cmath>

#include "puzzle/BoardGeometry.h"
#include "util/Autorelease.h"

C_Block* C_Block::spriteURL(const char* path) {
    auto* cell = new C_Block();
    return autoreleasedIf(cell, cell->initWithFile(path));
}

C_Block::C_Block() {
    initialize();
}

C_Block::~C_Block() = default;

void C_Block::initialize() {
    // The frame the game lays out in (the layer lies over it).
    visibleSize = ox::Director::getInstance()->getVisibleSize();
    visibleSize.width = geometry::frameWidth(visibleSize.width, visibleSize.height);
    minX = geometry::BOARD_LEFT_LIMIT_SHARE * visibleSize.width;
    originY = geometry::boardOriginY(visibleSize.height);
    gridX = 0;
    gridY = 0;
    clearOrder = 1;
    homePosition = ox::Vec2(0.f, 0.f);
    scheduled = false;
    vacant = true;
    kind = rules::EMPTY_KIND;
}

void C_Block::f_SetColor(int value) {
    kind = value;
}

void C_Block::ExcuteAction(ox::Action* action) {
    runAction(action);
}

void C_Block::SetArrayNum() {
    const ox::Vec2& p = getPosition();
    const ox::Size& c = getContentSize();
    const float windowWidth = visibleSize.width;
    // The divisor is the cell picture plus the gap (70 with the design pictures). Kept in
    // float until the range test so that a far-off position cannot overflow the int.
    const float column = std::trunc((p.x - geometry::boardOriginX(windowWidth)) / (c.width + 8.f));
    const float row = std::trunc((p.y - originY) / (c.height + 8.f));
    // NOTE: on screens much wider than the design, a position right of minX can still lie
    // more than one pitch left of the board; such a column is off the board too.
    gridX = (p.x < minX || column < 0.f || column > 9.f) ? -1 : static_cast<int>(column);
    gridY = (p.y < originY || row < 0.f || row > 9.f) ? -1 : static_cast<int>(row);
}

void C_Block::RecycleBlock() {
    clearOrder = 1;
    setScale(1.f);
    setOpacity(255);
    setTexture("Block/BasicBlock.png");
    // Pickup icons hang on the cell as children
    removeAllChildren();
    scheduled = false;
    vacant = true;
}
