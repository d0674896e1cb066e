// The localised text tables: reading "DataSheet/data/<language>.data" with the English
// fallback, and splitting it into entries.
#include "data/TextTable.h"

#include "util/FileStorage.h"

namespace texttable {

namespace {

constexpr int kLinesUsed = 21;  // Lines 1..21 of the file become entries 1..21

}  // namespace

// The code becomes part of a file path, so only a short plain tag may name a file.
bool isLanguageTag(const std::string& code) {
    if (code.empty() || code.size() > 8) return false;
    for (const char c : code) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        if (!plain) return false;
    }
    return true;
}

std::vector<std::string> loadTextTable(std::string code) {
    darir_orer::Bytes bytes;
    // A code that is no plain tag counts as a language without a file (the host also
    // answers "0" when it cannot tell): the English file is read instead.
    if (!isLanguageTag(code) || !darir_orer::readFromPath("DataSheet/data/" + code + ".data", bytes)) {
        code = "en";
        bytes.clear();
        darir_orer::readFromPath("DataSheet/data/en.data", bytes);
    }
    return parseTextTable(code, bytes);
}

// Entry 0 is the code; entries 1..21 the file's first 21 lines, line feeds consumed and
// carriage returns dropped. A file with fewer lines keeps the ones it has (a last line
// without its line feed included), and reading stops at the end of the bytes.
std::vector<std::string> parseTextTable(const std::string& code, const std::vector<signed char>& bytes) {
    std::vector<std::string> table;
    if (bytes.empty()) return table;
    table.push_back(code);

    size_t at = 0;
    while (static_cast<int>(table.size()) <= kLinesUsed && at < bytes.size()) {
        std::string line;
        bool ended = false;
        while (at < bytes.size() && !ended) {
            const char c = static_cast<char>(bytes[at++]);
            if (c == '\n') {
                ended = true;
            } else if (c != '\r') {
                line.push_back(c);
            }
        }
        table.push_back(line);
    }
    return table;
}

}  // namespace texttable
