/*
 * Checks how the number at the start of a script value is read and then narrowed to a float. One
 * table feeds the same texts to ScanScriptNumber and ScriptNumberLength, so value and length must
 * agree on where the number stops. Single tests add overflow, the process locale and a very long
 * digit run, and a second table covers NarrowToFloat.
 */
#include "scene/ScriptNumber.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <limits>

namespace {

struct NumberCase {
    const char* text;
    double value;
    // Bytes taken from the start of the text, a skipped leading CR included, so "\r7" gives 2. It
    // separates "abc" (value 0, length 0) from "0x10" (value 0, length 1, the zero before the x).
    size_t length;
};

class ScriptNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ScriptNumberTest, ReadsTheLongestLeadingNumber) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(ScanScriptNumber(c.text), c.value) << c.text;
    EXPECT_EQ(ScriptNumberLength(c.text), c.length) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Values, ScriptNumberTest,
    ::testing::Values(NumberCase{"12.5", 12.5, 4}, NumberCase{"abc", 0, 0}, NumberCase{"1e2", 100, 3},
                      NumberCase{"7km", 7, 1}, NumberCase{"-3", -3, 2}, NumberCase{"+4.", 4, 3},
                      NumberCase{".5", 0.5, 2}, NumberCase{"1e", 1, 1}, NumberCase{"1e+", 1, 1},
                      NumberCase{"2E-1x", 0.2, 4}, NumberCase{"", 0, 0}, NumberCase{"-", 0, 0},
                      NumberCase{".", 0, 0}, NumberCase{"-.e5", 0, 0},
                      // No special values, no hexadecimal: only the decimal grammar.
                      NumberCase{"nan", 0, 0}, NumberCase{"inf", 0, 0}, NumberCase{"infinity", 0, 0},
                      NumberCase{"0x10", 0, 1}, NumberCase{"1,5", 1, 1}, NumberCase{"\r7", 7, 2},
                      NumberCase{"3\r", 3, 1}));

TEST(ScriptNumberTest, OverflowIsInfiniteAndActsAsKeepMarkerWhenNarrowed) {
    EXPECT_EQ(ScanScriptNumber("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ScanScriptNumber("-1e999"), -std::numeric_limits<double>::infinity());
    EXPECT_GE(NarrowToFloat(ScanScriptNumber("1e999")), FLT_MAX);
    EXPECT_EQ(ScanScriptNumber("1e-999"), 0.0);
}

TEST(ScriptNumberTest, IgnoresTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the pointer.
    const std::string saved = previous ? previous : "C";
    // A locale with a decimal comma, when the machine has one.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_EQ(ScanScriptNumber("12.5"), 12.5);
    EXPECT_EQ(ScanScriptNumber("1,5"), 1.0);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ScriptNumberTest, HugeDigitRunsAreRead) {
    // A double overflows after about 309 digits, so the value is infinite while the length must
    // still count all 10485760.
    const std::string digits(10 * 1024 * 1024, '9');
    EXPECT_EQ(ScanScriptNumber(digits), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ScriptNumberLength(digits), digits.size());
}

struct NarrowCase {
    double in;
    float out;
};

class NarrowToFloatTest : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(NarrowToFloatTest, RoundsToNearestAndSaturatesToInfinity) {
    EXPECT_EQ(NarrowToFloat(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Values, NarrowToFloatTest,
    ::testing::Values(NarrowCase{0.1, 0.1f}, NarrowCase{FLT_MAX, FLT_MAX},
                      NarrowCase{3.4028235e38, FLT_MAX},  // just above FLT_MAX rounds down to it
                      NarrowCase{1e39, std::numeric_limits<float>::infinity()},
                      NarrowCase{-1e39, -std::numeric_limits<float>::infinity()},
                      NarrowCase{std::numeric_limits<double>::infinity(), std::numeric_limits<float>::infinity()}));

// Needs isnan, since NaN compares unequal even to itself and EXPECT_EQ would fail.
TEST(NarrowToFloatTest, NanStaysNan) { EXPECT_TRUE(std::isnan(NarrowToFloat(std::nan("")))); }

}  // namespace
