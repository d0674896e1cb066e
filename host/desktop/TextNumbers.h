// Strict reading of numbers from text: the whole text must be the number.
#pragma once

#include <string_view>

namespace launcher {

// A whole number in int range ("12", "-3"); false for anything else ("1.5", "7x", "").
bool parseWhole(std::string_view text, int& out);
// A finite decimal number ("3.4", "-2", "1e2"); false for anything else ("nan", "1,5").
bool parseDecimal(std::string_view text, double& out);

}  // namespace launcher
