// TitleMain: the localised text table of the device's language.
#include <string>

#include "data/TextTable.h"
#include "game/TitleMain.h"
#include "platform/AdmobHelper.h"

void TitleMain::initStr() {
    textTable = texttable::loadTextTable(AdmobHelper::getLang());
}

std::string TitleMain::text(int entry) const {
    if (entry < 0 || entry >= static_cast<int>(textTable.size())) return "";
    return textTable[entry];
}
