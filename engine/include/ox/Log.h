// The engine's warnings: one line each time something asked of it cannot be done and it
// carries on with the documented default (a picture that cannot be found or read gives an
// empty sprite). The application installs where the lines go (the game sends them to its
// system log); with no handler installed they are dropped. Any thread may warn.
#pragma once

#include <functional>
#include <string>

namespace ox {

using WarningHandler = std::function<void(const std::string& line)>;

void setWarningHandler(WarningHandler handler);  // Replaces the one before; null drops the lines
void warn(const std::string& line);

}  // namespace ox
