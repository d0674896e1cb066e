// One offered piece of the tray.
#pragma once

class C_BlockManager {
  public:
    C_BlockManager();

    float centreX;
    float centreY;
    int cellCount;
    int columns;
    int rows;
    int shapeIndex;
    float left;
    float right;
    float bottom;
    float top;
    bool available;
};
