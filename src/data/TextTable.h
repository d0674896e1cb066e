// The localised text tables: "DataSheet/data/<language>.data", one entry per line.
#pragma once

#include <string>
#include <vector>

namespace texttable {

// Entry 0 the language code, entries 1..21 the file's first 21 lines. A code that is no
// plain tag, or names no file, reads the English file instead; empty when that is missing.
std::vector<std::string> loadTextTable(std::string code);

// Entry 0 the code; entries 1..21 the first 21 lines of bytes, line feeds consumed and
// carriage returns dropped. Empty for empty bytes.
std::vector<std::string> parseTextTable(const std::string& code, const std::vector<signed char>& bytes);

bool isLanguageTag(const std::string& code);  // 1 to 8 letters, digits, '-' or '_'

}  // namespace texttable
