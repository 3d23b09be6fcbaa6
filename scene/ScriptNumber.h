// Numbers in script values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Reads the longest leading part of `text` that forms a decimal number: optional
// leading white space, optional sign, digits with an optional decimal point (at least
// one digit in all), an optional exponent. Nothing else is a number ("nan", "inf" and
// "0x10" read as 0 and as 0 followed by text), and the process locale plays no part.
// A value without a leading number is 0; a value too large for a double is an infinity
// of its sign, one too small rounds towards 0, as the C library's strtod does.
double ScanScriptNumber(std::string_view text);

// How many leading characters of `text` ScanScriptNumber reads as its number; 0 when
// the text does not begin with one.
size_t ScriptNumberLength(std::string_view text);

// `value` as the nearest 32-bit float, rounding to nearest as the hardware does: values
// beyond the float range become infinities instead of undefined behaviour.
float NarrowToFloat(double value);

// `value` truncated toward zero as a 32-bit integer. A value outside the range, or NaN,
// gives INT32_MIN, the processor's "integer indefinite", instead of undefined behaviour.
int32_t TruncToInt32(double value);
