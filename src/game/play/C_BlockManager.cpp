// C_BlockManager: where one offered piece of the tray lies (its extents, centre and size).
#include "game/play/C_BlockManager.h"

C_BlockManager::C_BlockManager()
    : centreX(0.f), centreY(0.f), columns(0), rows(0), left(10000.f), right(0.f), bottom(10000.f), top(0.f) {}
