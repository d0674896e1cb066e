// Floating-point std::to_chars and std::from_chars for the browser build. The C++
// library that comes with Debian's emscripten (libc++ 13) declares them but has none,
// and the engine and the launcher's dump use them; the build force-includes this file.
// to_chars writes the shortest text that reads back as the same value, fixed or
// scientific, whichever is shorter (fixed on a tie), as the standard's plain overload
// does; from_chars reads decimal text with strtod. Only for libc++ older than 14.
#pragma once

#include <charconv>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace std {

namespace ox_charconv {

// Digits and decimal exponent of the shortest scientific form that reads back as value:
// "d.ddde±x". T is float or double.
template <class T>
inline void shortestScientific(T value, char* out, size_t size) {
    constexpr int kMaxDigits = sizeof(T) == 4 ? 9 : 17;
    for (int digits = 1; digits <= kMaxDigits; ++digits) {
        std::snprintf(out, size, "%.*e", digits - 1, double(value));
        const double back = std::strtod(out, nullptr);
        if (T(back) == value) return;
    }
}

template <class T>
inline to_chars_result toChars(char* first, char* last, T value) {
    std::string text;
    if (std::isnan(value)) {
        text = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
    } else if (value == 0) {
        text = std::signbit(value) ? "-0" : "0";
    } else {
        char sci[40];
        shortestScientific(value, sci, sizeof sci);
        // Split "-d.ddde+x" into sign, digits and exponent.
        const char* p = sci;
        std::string sign;
        if (*p == '-') {
            sign = "-";
            ++p;
        }
        std::string digits;
        while (*p && *p != 'e') {
            if (*p != '.') digits += *p;
            ++p;
        }
        const int exponent = std::atoi(p + 1);
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        // Scientific: d[.ddd]e±xx, at least two exponent digits.
        std::string scientific = sign + digits.substr(0, 1);
        if (digits.size() > 1) scientific += "." + digits.substr(1);
        char exp[8];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        scientific += exp;
        // Fixed: the same digits with the point moved.
        const int count = int(digits.size());
        std::string fixed = sign;
        if (exponent < 0) {
            fixed += "0." + std::string(size_t(-exponent - 1), '0') + digits;
        } else if (exponent + 1 >= count) {
            fixed += digits + std::string(size_t(exponent + 1 - count), '0');
        } else {
            fixed += digits.substr(0, size_t(exponent + 1)) + "." + digits.substr(size_t(exponent + 1));
        }
        text = fixed.size() <= scientific.size() ? fixed : scientific;
    }
    if (text.size() > size_t(last - first)) return {last, errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), errc()};
}

template <class T>
inline from_chars_result fromChars(const char* first, const char* last, T& value) {
    // strtod needs a terminated string and accepts more than decimal text (hex, leading
    // spaces), which from_chars refuses.
    std::string text(first, last);
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '+' ||
        text.find_first_of("xX") != std::string::npos) {
        return {first, errc::invalid_argument};
    }
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE || (sizeof(T) == 4 && std::isfinite(parsed) && std::isinf(T(parsed))))
        return {stop, errc::result_out_of_range};
    value = T(parsed);
    return {stop, errc()};
}

}  // namespace ox_charconv

inline to_chars_result to_chars(char* first, char* last, float value) {
    return ox_charconv::toChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return ox_charconv::toChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return ox_charconv::fromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return ox_charconv::fromChars(first, last, value);
}

}  // namespace std

#endif
