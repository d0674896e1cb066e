// One square cell sprite: a board square or a cell of an offered piece.
#pragma once

#include "ox/ox.h"
#include "puzzle/Rules.h"

class C_Block : public ox::Sprite {
  public:
    static C_Block* spriteURL(const char* path);  // Autoreleased; null when the picture cannot be loaded
    C_Block();
    ~C_Block() override;
    void initialize();
    void f_SetColor(int value);
    void ExcuteAction(ox::Action* action);
    void SetArrayNum();
    void RecycleBlock();

    float minX = 0.f;
    float originY = 0.f;
    ox::Size visibleSize;
    int gridX = 0;
    int gridY = 0;
    int clearOrder = 1;
    ox::Vec2 homePosition;
    bool scheduled = false;
    bool vacant = true;
    int kind = rules::EMPTY_KIND;
};
