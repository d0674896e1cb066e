// C_BlockManager: one offered piece of the tray (its extents, size and availability).
#include "game/play/C_BlockManager.h"

C_BlockManager::C_BlockManager()
    : centreX(0.f),
      centreY(0.f),
      cellCount(0),
      columns(0),
      rows(0),
      shapeIndex(0),
      left(10000.f),
      right(0.f),
      bottom(10000.f),
      top(0.f),
      available(false) {}
