#include "conversions.h"

// Decimal reading and writing, exact and locale-free. In WebAssembly the module's own C library,
// musl, reads and writes decimals correctly rounded and in the "C" locale only, and the module
// links its printf anyway: fast_float's and fmt's tables and code would be over a quarter of the
// module over the wire. Elsewhere the C library follows the program's locale (Qt sets it), or is
// not exact (mingw-w64's msvcrt), and the two header-only libraries do it.
#ifdef __EMSCRIPTEN__
#define TORVANE_DECIMALS_BY_C_LIBRARY 1
#include <cstdio>
#include <cstdlib>
#else
// The conversions never format by locale: fmt without std::locale, whose facets would be most of
// the WebAssembly module.
#define FMT_STATIC_THOUSANDS_SEPARATOR ','
#include <fast_float/fast_float.h>
// GCC 14 at -O3 (Debian 13's) reports "array subscript -1 is outside array bounds of 'char [20]'"
// in fmt 10.1's integer writer, inlined into the shortest-form branch of its floating-point
// writer: it steps back from the end of its 20-character buffer by the value's own digit count,
// which GCC does not see is at most 20. Every format here gives a precision, so that branch never
// even runs. The warning is off for fmt's headers alone; GCC 12 with fmt 9.1 does not report it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
#include <fmt/compile.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

#include <charconv>
#include <cmath>
#include <limits>

OverflowError::OverflowError() : std::overflow_error("value does not fit a signed 16-bit integer")
{
}

namespace {

// A decimal of the form digits[.digits]e[-]digits, correctly rounded; out of range gives infinity
// or zero.
double CorrectlyRounded(const std::string &number)
{
#ifdef TORVANE_DECIMALS_BY_C_LIBRARY
    return std::strtod(number.c_str(), nullptr);
#else
    double value = 0.0;
    fast_float::from_chars(number.data(), number.data() + number.size(), value);
    return value;
#endif
}

// A value in C's %.14e: one digit, the point, 14 digits, the exponent with its sign.
std::string Exponential15(double value)
{
#ifdef TORVANE_DECIMALS_BY_C_LIBRARY
    char text[32];
    std::snprintf(text, sizeof text, "%.14e", value);
    return text;
#else
    return fmt::format(FMT_COMPILE("{:.14e}"), value);
#endif
}

// A value in C's %.0f: an integer-valued double in all its digits, or inf or nan with its sign.
std::string Fixed0(double value)
{
#ifdef TORVANE_DECIMALS_BY_C_LIBRARY
    char text[320];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
#else
    return fmt::format(FMT_COMPILE("{:.0f}"), value);
#endif
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns -1 for a character that is no digit, which ends the loop in ReadRadixDigits.
int HexDigitValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int OctalDigitValue(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

bool IsExponentLetter(char c)
{
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// Walks the text with blanks, tabs and line feeds left out. The end of the text reads as NUL,
// which continues no number, exactly like a NUL byte inside the text.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) { SkipIgnored(); }

    char Peek() const { return position_ < text_.size() ? text_[position_] : '\0'; }

    void Advance()
    {
        // May step past the end, as after a lone "&"; Peek and SkipIgnored compare with the size
        // first, so that is harmless.
        ++position_;
        SkipIgnored();
    }

private:
    void SkipIgnored()
    {
        while (position_ < text_.size() &&
               (text_[position_] == ' ' || text_[position_] == '\t' || text_[position_] == '\n'))
            ++position_;
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

// Accumulates in a double, so long input cannot overflow an integer and no sign bit is read into
// it: "&HFFFF" gives 65535, not -1. Without any digit the result is 0.
double ReadRadixDigits(Cursor in, int radix, int (*digitValue)(char))
{
    double value = 0.0;
    for (int digit = digitValue(in.Peek()); digit >= 0; digit = digitValue(in.Peek())) {
        value = value * radix + digit;
        in.Advance();
    }
    return value;
}

std::string ReadDigitRun(Cursor &in)
{
    std::string digits;
    while (IsDigit(in.Peek())) {
        digits += in.Peek();
        in.Advance();
    }
    return digits;
}

// Saturates far beyond any double's range, so that no digit run can overflow the counter.
constexpr std::int64_t ExponentLimit = std::numeric_limits<std::int64_t>::max() / 4;

std::int64_t ReadExponent(Cursor in)
{
    in.Advance(); // the exponent letter
    bool negative = false;
    if (in.Peek() == '+' || in.Peek() == '-') {
        negative = in.Peek() == '-';
        in.Advance();
    }
    std::int64_t exponent = 0;
    while (IsDigit(in.Peek())) {
        // Once at the limit the value stays there, and the limit is low enough that negating it
        // cannot overflow. No digits after the letter leave 0, so "1E" reads as 1.
        exponent =
            exponent >= ExponentLimit / 10 ? ExponentLimit : exponent * 10 + (in.Peek() - '0');
        in.Advance();
    }
    return negative ? -exponent : exponent;
}

double ReadDecimal(Cursor in)
{
    bool negative = false;
    if (in.Peek() == '+' || in.Peek() == '-') {
        negative = in.Peek() == '-';
        in.Advance();
    }
    const std::string integer = ReadDigitRun(in);
    std::string fraction;
    if (in.Peek() == '.') {
        in.Advance();
        fraction = ReadDigitRun(in);
    }
    if (integer.empty() && fraction.empty())
        return 0.0;
    const std::int64_t exponent = IsExponentLetter(in.Peek()) ? ReadExponent(in) : 0;

    std::string number = integer.empty() ? "0" : integer;
    if (!fraction.empty())
        number.append(".").append(fraction);
    number.append("e").append(std::to_string(exponent));

    // Correctly rounded however many digits there are; out of range gives infinity or zero.
    const double value = CorrectlyRounded(number);
    return negative ? -value : value;
}

} // namespace

double ReadNumber(std::string_view text)
{
    Cursor in(text);
    if (in.Peek() == '&') {
        // Blanks are skipped between prefix characters too, so "& H 1F" reads as 31.
        Cursor prefix = in;
        prefix.Advance();
        const char letter = prefix.Peek();
        prefix.Advance();
        if (letter == 'H' || letter == 'h')
            return ReadRadixDigits(prefix, 16, HexDigitValue);
        if (letter == 'O' || letter == 'o')
            return ReadRadixDigits(prefix, 8, OctalDigitValue);
        return 0.0;
    }
    return ReadDecimal(in);
}

// Rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3, which is
// odd, so it goes up to -2.
std::int16_t RoundToInt16(double value)
{
    const double below = std::floor(value);
    const double fraction = value - below;
    const bool up = fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0);
    const double rounded = up ? below + 1.0 : below;
    // Tested after rounding, so 32767.5 throws while -32768.5 becomes -32768. The negated form
    // also catches NaN, for which both comparisons are false.
    if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
          rounded <= std::numeric_limits<std::int16_t>::max()))
        throw OverflowError();
    return static_cast<std::int16_t>(rounded);
}

std::int16_t AbsInt16(std::int16_t value)
{
    // -32768 has no positive counterpart in 16 bits.
    if (value == std::numeric_limits<std::int16_t>::min())
        throw OverflowError();
    return static_cast<std::int16_t>(value < 0 ? -value : value);
}

std::string FormatPlain(std::int32_t value)
{
    return std::to_string(value);
}

std::string FormatSigned(std::int32_t value)
{
    std::string text;
    AppendSigned(text, value);
    return text;
}

void AppendSigned(std::string &text, std::int32_t value)
{
    // Built in place: a result line takes four of these, and a press makes up to 69 lines.
    char buffer[12] = {' '};
    char *const digits = value < 0 ? buffer : buffer + 1;
    const auto end = std::to_chars(digits, buffer + sizeof buffer, value).ptr;
    text.append(buffer, end);
}

namespace {

// The 15 significant digits of a positive finite value, trailing zeros removed, and the
// power of ten of the first digit.
struct Significand {
    std::string digits;
    int exponent;
};

Significand RoundTo15Digits(double positive)
{
    const std::string formatted = Exponential15(positive);
    const std::string_view text = formatted;
    const auto letter = text.find('e');
    std::string digits;
    for (char c : text.substr(0, letter))
        if (IsDigit(c))
            digits += c;
    digits.erase(digits.find_last_not_of('0') + 1);
    int exponent = 0;
    const auto exponentText = text.substr(letter + 1);
    const char *first = exponentText.data() + (exponentText.front() == '+' ? 1 : 0);
    std::from_chars(first, exponentText.data() + exponentText.size(), exponent);
    return {digits.empty() ? "0" : digits, exponent};
}

std::string FixedNotation(const Significand &s, std::string_view separator)
{
    // 0.05 has digits "5" and exponent -2, so one zero follows the separator.
    if (s.exponent < 0)
        return std::string("0").append(separator).append(-s.exponent - 1, '0').append(s.digits);
    const auto integerLength = static_cast<std::size_t>(s.exponent) + 1;
    // Digits lost to the rounding are filled with zeros: 1234567890123456.5 becomes
    // "1234567890123460".
    if (s.digits.size() <= integerLength)
        return s.digits + std::string(integerLength - s.digits.size(), '0');
    return s.digits.substr(0, integerLength) + std::string(separator) +
           s.digits.substr(integerLength);
}

// Pads the exponent to at least two digits: 0.00001234 becomes "1.234E-05" with a point as
// separator.
std::string ExponentNotation(const Significand &s, std::string_view separator)
{
    std::string text = s.digits.substr(0, 1);
    if (s.digits.size() > 1)
        text += std::string(separator) + s.digits.substr(1);
    const int magnitude = s.exponent < 0 ? -s.exponent : s.exponent;
    text += s.exponent < 0 ? "E-" : "E+";
    if (magnitude < 10)
        text += '0';
    return text + std::to_string(magnitude);
}

} // namespace

std::string FormatBound(BoundValue value, std::string_view decimalSeparator)
{
    if (value == 0.0)
        return "0";
    if (!std::isfinite(value) || value == std::trunc(value)) {
        if (std::fabs(value) <= std::numeric_limits<std::int32_t>::max())
            return FormatPlain(static_cast<std::int32_t>(value));
        return Fixed0(value);
    }
    const double magnitude = std::fabs(value);
    const Significand s = RoundTo15Digits(magnitude);
    const std::string sign = value < 0 ? "-" : "";
    if (magnitude < 0.0001)
        return sign + ExponentNotation(s, decimalSeparator);
    return sign + FixedNotation(s, decimalSeparator);
}
