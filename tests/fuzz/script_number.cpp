// The number scanner on any text, and the narrowing conversions on any double (the
// scanner's results and raw bit patterns: NaNs, infinities, subnormals).
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "scene/ScriptNumber.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

void CheckNarrowing(double value) {
    const float narrow = NarrowToFloat(value);
    if (std::isnan(value)) {
        FUZZ_CHECK(std::isnan(narrow));
    } else if (std::fabs(value) <= static_cast<double>(FLT_MAX)) {
        FUZZ_CHECK(std::isfinite(narrow));
        // Nearest: no float lies strictly closer to the value.
        const double error = std::fabs(static_cast<double>(narrow) - value);
        FUZZ_CHECK(std::fabs(static_cast<double>(std::nextafter(narrow, INFINITY)) - value) >= error);
        FUZZ_CHECK(std::fabs(static_cast<double>(std::nextafter(narrow, -INFINITY)) - value) >= error);
    } else {
        FUZZ_CHECK(std::signbit(narrow) == std::signbit(value));
        FUZZ_CHECK(std::fabs(narrow) == FLT_MAX || std::isinf(narrow));
    }

    const int32_t whole = TruncToInt32(value);
    if (std::isnan(value) || std::trunc(value) < -2147483648.0 || std::trunc(value) > 2147483647.0)
        FUZZ_CHECK(whole == INT32_MIN);
    else
        FUZZ_CHECK(static_cast<double>(whole) == std::trunc(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t length = ScriptNumberLength(text);
    const double value = ScanScriptNumber(text);
    FUZZ_CHECK(length <= size);
    FUZZ_CHECK(!std::isnan(value));
    if (length == 0) {
        FUZZ_CHECK(value == 0.0);
    } else {
        // The number is its leading part alone: the rest of the text changes nothing.
        const std::string_view number = text.substr(0, length);
        FUZZ_CHECK(ScriptNumberLength(number) == length);
        const double alone = ScanScriptNumber(number);
        FUZZ_CHECK(std::memcmp(&alone, &value, sizeof value) == 0);
        const char last = number.back();
        FUZZ_CHECK((last >= '0' && last <= '9') || last == '.');
    }
    CheckNarrowing(value);
    for (size_t at = 0; at + sizeof(double) <= size; at += sizeof(double)) {
        double raw;
        std::memcpy(&raw, data + at, sizeof raw);
        CheckNarrowing(raw);
    }
    return 0;
}
