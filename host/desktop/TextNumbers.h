// Strict reading of numbers from text (the whole text must be the number), floats written
// back as short decimals, and text cut short for messages.
#pragma once

#include <string>
#include <string_view>

namespace launcher {

// A whole number in int range ("12", "-3"); false for anything else ("1.5", "7x", "").
bool parseWhole(std::string_view text, int& out);
bool parseWhole(std::string_view text, long long& out);
// A finite decimal number ("3.4", "-2", "1e2"); false for anything else ("nan", "1,5").
bool parseDecimal(std::string_view text, double& out);

// A float as the shortest decimal that reads back as the same float (265.5, not
// 265.50000000001), so dumps read well and repeat exactly.
double shortestDecimal(float value);

// The text as it is, or its first 60 characters and "... (N characters)" when longer, so
// that a message about a huge line never floods the terminal.
std::string shortened(std::string_view text);
// A path for a message: whole up to 200 characters (most real paths), else cut as
// shortened cuts text.
std::string shortenedPath(std::string_view path);
// shortened(text) in double quotes.
std::string inQuotes(std::string_view text);

}  // namespace launcher
