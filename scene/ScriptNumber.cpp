#include "scene/ScriptNumber.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The classic "C" number format, whatever the process locale says.
locale_t ClassicLocale() {
    static locale_t locale = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// The start and the end of the number at the front of `text`; start == end when none.
void FindNumber(std::string_view text, size_t& start, size_t& end) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\v' ||
                     text[i] == '\f' || text[i] == '\r'))
        ++i;
    start = i;
    end = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && IsDigit(text[i])) { ++i; ++digits; }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) { ++i; ++digits; }
    }
    if (digits == 0) return;
    end = i;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < n && IsDigit(text[j])) { ++j; ++expDigits; }
        if (expDigits > 0) end = j;
    }
}

}  // namespace

size_t ScriptNumberLength(std::string_view text) {
    size_t start = 0, end = 0;
    FindNumber(text, start, end);
    return end == start ? 0 : end;
}

double ScanScriptNumber(std::string_view text) {
    size_t start = 0, end = 0;
    FindNumber(text, start, end);
    if (end == start) return 0.0;
    // The matched part holds only signs, digits, '.' and 'e', so strtod in the classic
    // locale reads exactly these characters and rounds them correctly.
    const std::string number(text.substr(start, end - start));
    locale_t classic = ClassicLocale();
    if (classic == static_cast<locale_t>(0)) return std::strtod(number.c_str(), nullptr);
    return ::strtod_l(number.c_str(), nullptr, classic);
}

float NarrowToFloat(double value) {
    // Half a unit in the last place above FLT_MAX still rounds down to FLT_MAX.
    constexpr double kRoundsToInfinity = 3.4028235677973366e+38;  // FLT_MAX + 2^103
    if (value >= kRoundsToInfinity) return std::numeric_limits<float>::infinity();
    if (value <= -kRoundsToInfinity) return -std::numeric_limits<float>::infinity();
    if (value > static_cast<double>(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::max();
    if (value < -static_cast<double>(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

int32_t TruncToInt32(double value) {
    const double truncated = std::trunc(value);
    if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(truncated);
}
