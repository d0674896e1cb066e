/*
 * Converts text to numbers and back with the standard charconv functions, which ignore the locale
 * and skip no leading spaces, and cuts long text for messages through one shared helper.
 */
#include "TextNumbers.h"

#include <charconv>
#include <cmath>

namespace launcher {

namespace {

template <class Whole>
bool parseWholeOf(std::string_view text, Whole& out) {
    // from_chars stops at the first character it can't use, so "7x" gives 7 with ptr short of end:
    // the result is false, yet out has already been changed.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

bool parseWhole(std::string_view text, int& out) {
    return parseWholeOf(text, out);
}

bool parseWhole(std::string_view text, long long& out) {
    return parseWholeOf(text, out);
}

bool parseDecimal(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out, std::chars_format::general);
    return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(out);
}

// Widening 0.1f directly would give 0.10000000149; going through the float's own shortest text
// gives 0.1.
double shortestDecimal(float value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double out = 0.0;
    std::from_chars(text, written.ptr, out);
    return out;
}

namespace {

// Lengths are in bytes: with longest 60 and a two-byte character at bytes 59 and 60, the cut moves
// back to 59.
std::string cutTo(std::string_view text, size_t longest) {
    if (text.size() <= longest) return std::string(text);
    // Never in the middle of a UTF-8 character.
    size_t end = longest;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "... (" + std::to_string(text.size()) + " characters)";
}

}  // namespace

std::string shortened(std::string_view text) {
    return cutTo(text, 60);
}

std::string shortenedPath(std::string_view path) {
    return cutTo(path, 200);
}

std::string inQuotes(std::string_view text) {
    // Appended rather than "\"" + text, which GCC 12 warns about falsely (-Wrestrict) when optimising.
    return std::string("\"").append(shortened(text)).append("\"");
}

}  // namespace launcher
