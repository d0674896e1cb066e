// How one offered piece of the tray lies in its slot: its extents, centre and size in
// cells. What the piece is (shape, cells, whether it is still offered) is the model's
// (puzzle::Offer).
#pragma once

class C_BlockManager {
  public:
    C_BlockManager();

    float centreX;
    float centreY;
    int columns;
    int rows;
    float left;
    float right;
    float bottom;
    float top;
};
