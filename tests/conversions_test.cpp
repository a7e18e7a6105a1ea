/*
 * Pins down, with tables of inputs and exact results, how text becomes a number and how a number
 * becomes text again. Reading takes the longest leading number and yields 0 where there is none,
 * so bad text never counts as a failure here; narrowing to 16 bits does fail, with OverflowError.
 * Writing has two styles, integers with or without a place for the sign, and doubles cut to
 * fifteen significant digits with a separator the caller supplies. The last test joins both
 * directions, since text written with a comma is read back only up to that comma. The tests share
 * no state and can run in any order.
 */
#include "conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

TEST(ReadNumberTest, ReadsTheLongestLeadingNumber)
{
    // Blanks are dropped inside a number too, so "12 e 2" reads as 12e2, which is 1200. An
    // exponent counts only if a digit follows it: "1e+" falls back to 1. A sign does not combine
    // with the & prefixes, hence 0 for "-&H10".
    static const struct {
        const char *text;
        double expected;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"   12", 12},
        {"1 2", 12},
        {"\t1\n2 ", 12},
        {"1\r2", 1},
        {"12ab", 12},
        {"1,5", 1},
        {"2.5", 2.5},
        {".5", 0.5},
        {"+.5e1", 5},
        {"1.", 1},
        {".", 0},
        {"2..5", 2},
        {"1.5.5", 1.5},
        {"-7", -7},
        {"+7", 7},
        {"-", 0},
        {"+", 0},
        {"--1", 0},
        {"1e3", 1000},
        {"1E3", 1000},
        {"1e", 1},
        {"1e+", 1},
        {"1e--1", 1},
        {"1e-2", 0.01},
        {"12 e 2", 1200},
        {"e5", 0},
        {"1d2", 100},
        {"1D-1", 0.1},
        {"4e4", 40000},
        {"9e99", 9e99},
        {"1e999", Infinity},
        {"-1e999", -Infinity},
        {"1e-999", 0},
        {"&H1F", 31},
        {"&hff", 255},
        {"& h 1 f", 31},
        {"&HFFFF", 65535},
        {"&Hg", 0},
        {"&H", 0},
        {"&o17", 15},
        {"&O78", 7},
        {"&O8", 0},
        {"&X1", 0},
        {"&", 0},
        {"-&H10", 0},
        {"0x10", 0},
        {"\xef\xbc\x91", 0}, // FULLWIDTH DIGIT ONE is not a digit here
        {"1\xc3\xa9", 1},    // a non-ASCII letter ends the number
        {"7\xc2\xa0"
         "1",
         7}, // so does a no-break space: only blank, tab and line feed are dropped
        {"\xff", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Compares exactly, not within a tolerance: the infinite rows would fail a difference
        // check, because infinity minus infinity is NaN. Zero and negative zero compare equal, so
        // the sign of a zero result is not checked.
        EXPECT_EQ(ReadNumber(c.text), c.expected);
    }
}

TEST(ReadNumberTest, SurvivesLongDigitRunsAndHugeExponents)
{
    // Far more digits than a double holds: the value must still be correctly rounded.
    EXPECT_EQ(ReadNumber(std::string(5000, '0') + "7"), 7);
    // The digits alone are worth 1e-401, which underflows to 0, and 1e401 alone overflows; only
    // taking both together gives 1. The next line is the mirror case, 1e400 scaled by 1e-400.
    EXPECT_EQ(ReadNumber("0." + std::string(400, '0') + "1e401"), 1);
    EXPECT_EQ(ReadNumber("1" + std::string(400, '0') + "e-400"), 1);
    EXPECT_EQ(ReadNumber(std::string(100000, '9')), Infinity);
    EXPECT_EQ(ReadNumber("0." + std::string(100000, '0') + "1"), 0);
    // Exponent digits that would overflow any integer counter.
    EXPECT_EQ(ReadNumber("1e" + std::string(40, '9')), Infinity);
    EXPECT_EQ(ReadNumber("1e-" + std::string(40, '9')), 0);
    // Zero digits must win over a huge exponent; multiplying 0 by an infinite power of ten would
    // give NaN.
    EXPECT_EQ(ReadNumber("0e" + std::string(40, '9')), 0);
    // 300 hexadecimal F digits come to nearly 2 to the power 1200, beyond the largest double,
    // which lies just below 2 to the power 1024.
    EXPECT_EQ(ReadNumber("&H" + std::string(300, 'F')), Infinity);
}

TEST(ReadNumberTest, EveryByteAloneReadsAsItsDigitOrZero)
{
    // The counter is an int because an 8-bit type could not reach 256 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const char c = static_cast<char>(byte);
        const double expected = c >= '0' && c <= '9' ? c - '0' : 0;
        EXPECT_EQ(ReadNumber(std::string(1, c)), expected);
        // And it ends a number it follows, unless it continues it.
        if (c != ' ' && c != '\t' && c != '\n' && !(c >= '0' && c <= '9') && c != '.' && c != 'e' &&
            c != 'E' && c != 'd' && c != 'D') {
            // The bytes left out above would change the value: a blank gives 51, a point 5.1, and
            // e or d 50. Signs and & stay in, so "5+1" must read as 5.
            EXPECT_EQ(ReadNumber(std::string("5") + c + "1"), 5);
        }
    }
}

TEST(RoundToInt16Test, RoundsHalfToEvenWithinRange)
{
    // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The range applies to the
    // rounded value: -32768.5 is accepted because it rounds to -32768.
    static const struct {
        double value;
        std::int16_t expected;
    } cases[] = {
        {0.5, 0},           {1.5, 2},         {2.5, 2},         {3.5, 4},
        {-0.5, 0},          {-1.5, -2},       {-2.5, -2},       {2.4999999, 2},
        {2.5000001, 3},     {-2.5000001, -3}, {32767.4, 32767}, {32766.5, 32766},
        {-32768.5, -32768}, {-32768, -32768}, {0, 0},           {-0.0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundToInt16(c.value), c.expected);
    }
}

TEST(RoundToInt16Test, FailsOutsideTheRange)
{
    // 32767.5 is a tie whose even neighbour is 32768, already too large, and -32768.50001 lies
    // just past its tie and rounds to -32769. NaN needs its own row because it compares false with
    // both limits.
    static const double cases[] = {32767.5,  32768,     -32768.50001,
                                   -32769,   1e9,       9e99,
                                   Infinity, -Infinity, std::numeric_limits<double>::quiet_NaN()};
    for (double value : cases) {
        SCOPED_TRACE(value);
        EXPECT_THROW(RoundToInt16(value), OverflowError);
    }
}

TEST(AbsInt16Test, GivesTheAbsoluteValueOrFails)
{
    static const struct {
        std::int16_t value;
        std::int16_t expected;
    } cases[] = {{-999, 999}, {999, 999}, {0, 0}, {32767, 32767}, {-32767, 32767}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(AbsInt16(c.value), c.expected);
    }
    // The one value without a counterpart: 32768 does not fit in 16 bits.
    EXPECT_THROW(AbsInt16(-32768), OverflowError);
}

TEST(FormatTest, SignedKeepsASignPositionPlainDoesNot)
{
    // The smallest value is included because its magnitude, 2147483648, does not fit in 32 signed
    // bits, so plain negation would overflow.
    static const struct {
        std::int32_t value;
        const char *signedText;
        const char *plainText;
    } cases[] = {
        {0, " 0", "0"},
        {195, " 195", "195"},
        {69, " 69", "69"},
        {-7, "-7", "-7"},
        {1234567, " 1234567", "1234567"},
        {std::numeric_limits<std::int32_t>::max(), " 2147483647", "2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648", "-2147483648"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatSigned(c.value), c.signedText);
        EXPECT_EQ(FormatPlain(c.value), c.plainText);
        // Starts from a non-empty line to show that appending keeps what is there: 195 gives "7 =
        // 195", while -7 gives "7 =-7".
        std::string line = "7 =";
        AppendSigned(line, c.value);
        EXPECT_EQ(line, std::string("7 =") + c.signedText);
    }
}

TEST(ReadNumberTest, RoundsHalfwayAndEdgeDecimalsCorrectly)
{
    // Decimals on or next to the midpoint of two doubles, and at the ends of the range: a reader
    // that rounds twice, or through a wider type, gets some of them wrong.
    static const struct {
        // From 2 to the power 53, 9007199254740992, doubles are 2 apart, so the number ending in
        // 993 is a tie. A single 1 twenty places after the point tips it up to 994, so late digits
        // cannot be ignored.
        const char *text;
        double expected;
    } cases[] = {
        {"9007199254740993", 9007199254740992.0}, // halfway: to the even neighbour
        {"9007199254740995", 9007199254740996.0},
        {"9007199254740993.00000000000000000001", 9007199254740994.0},
        {"9007199254740992.99999999999999999999", 9007199254740992.0},
        {"2.4703282292062327e-324", 0.0},
        {"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min()},
        {"2.2250738585072011e-308", 2.2250738585072009e-308},
        {"2.2250738585072012e-308", std::numeric_limits<double>::min()},
        {"1.7976931348623158e308", std::numeric_limits<double>::max()},
        {"1.7976931348623159e308", Infinity},
        {"0.1", 0.1},
        {"1.00000000000000011102230246251565404236316680908203125", 1.0},
        {"1.00000000000000011102230246251565404236316680908203126", 1.0000000000000002},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadNumber(c.text), c.expected);
    }
}

TEST(FormatBoundTest, RoundsTheFifteenthDigitHalfToEven)
{
    // Exact binary values whose sixteenth significant digit is a 5 with nothing after it.
    static const struct {
        // The fifteenth digit decides the ties: 100000000000000.5 keeps its 0, while
        // 100000000000001.5 goes up to 2. The last two rows are not ties; 0.000244140625 has only
        // nine significant digits and stays whole.
        double value;
        const char *expected;
    } cases[] = {
        {100000000000000.5, "100000000000000"}, {100000000000001.5, "100000000000002"},
        {100000000000002.5, "100000000000002"}, {-999999999999998.5, "-999999999999998"},
        {0.000244140625, "0.000244140625"},     {1.0000000000000002, "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatBound(c.value, "."), c.expected);
    }
}

TEST(FormatBoundTest, WritesIntegersPlainAndFractionsWithTheLocaleSeparator)
{
    // Trailing zeros go after rounding, so 0.1 + 0.2, stored slightly above 0.3, comes out as
    // "0.3". The separator is a string because it may take several bytes, and it also applies
    // before an exponent, as in "1,25E-07".
    static const struct {
        double value;
        const char *separator;
        const char *expected;
    } cases[] = {
        {5000, ",", "5000"},
        {32000, ".", "32000"},
        {0, ",", "0"},
        {-0.0, ",", "0"},
        {1, ".", "1"},
        {0.5, ",", "0,5"},
        {0.5, ".", "0.5"},
        {1.25, ",", "1,25"},
        {1.25, ".", "1.25"},
        {7.5, ",", "7,5"},
        {2.5, "\xd9\xab",
         "2\xd9\xab"
         "5"}, // ARABIC DECIMAL SEPARATOR, two bytes
        {123.456, ".", "123.456"},
        {0.1 + 0.2, ".", "0.3"},
        {1.0 / 3, ".", "0.333333333333333"},
        {2.0 / 3, ",", "0,666666666666667"},
        {32766.123456789, ".", "32766.123456789"},
        {1.9999999999999998, ".", "2"},
        {0.0001, ".", "0.0001"},
        {0.00012345, ",", "0,00012345"},
        {-2.5, ",", "-2,5"},
        // Below 0.0001 the fixed form would be a row of zeros: exponent notation instead.
        {5e-5, ".", "5E-05"},
        {5e-5, ",", "5E-05"},
        {1.25e-7, ",", "1,25E-07"},
        {1e-300, ".", "1E-300"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatBound(c.value, c.separator), c.expected);
    }
}

TEST(FormatBoundTest, WritesIntegralValuesBeyondInt32WithEveryDigit)
{
    // No field can lead here with four characters, but FormatBound takes any double: an
    // integral value keeps every digit of its exact value, never an exponent.
    static const struct {
        // The fifteen-digit limit does not apply to integral values. 1e23 has no exact double, so
        // the digits of the nearest one appear.
        double value;
        const char *expected;
    } cases[] = {
        {2147483648.0, "2147483648"},
        {-2147483649.0, "-2147483649"},
        {1e16, "10000000000000000"},
        {1e23, "99999999999999991611392"},
        {-9e20, "-900000000000000000000"},
        {Infinity, "inf"},
        {-Infinity, "-inf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatBound(c.value, ","), c.expected);
    }
}

TEST(FormatBoundTest, CommaWrittenFractionReadsBackAsItsIntegerPart)
{
    // "2,5" stops at the comma, so the fraction is lost on the way back.
    EXPECT_EQ(ReadNumber(FormatBound(2.5, ",")), 2);
    EXPECT_EQ(ReadNumber(FormatBound(2.5, ".")), 2.5);
    // Exponent notation survives the round trip under a point locale.
    EXPECT_EQ(ReadNumber(FormatBound(5e-5, ".")), 5e-5);
}

} // namespace
