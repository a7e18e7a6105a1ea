#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// One bound of the searched range. Integral unless read from the start field with a fraction.
using BoundValue = double;

// A value did not fit a signed 16-bit integer.
class OverflowError : public std::overflow_error {
public:
    OverflowError();
};

// Reads the longest leading number of a text: decimal with optional exponent (E or D),
// or &H hexadecimal / &O octal. Blanks, tabs and line feeds are ignored wherever they stand;
// the decimal separator is always the point. A text that does not begin with a number is 0.
double ReadNumber(std::string_view text);

// Rounds half to even; throws OverflowError outside -32768..32767.
std::int16_t RoundToInt16(double value);

// Throws OverflowError for -32768, which has no positive counterpart in 16 bits.
std::int16_t AbsInt16(std::int16_t value);

// Decimal with a sign position: " 120", " 0", "-7".
std::string FormatSigned(std::int32_t value);
// The same written at the end of text, which needs no string of its own.
void AppendSigned(std::string &text, std::int32_t value);

// Decimal with a minus sign only: "69", "-7".
std::string FormatPlain(std::int32_t value);

// Writes a bound back into its field: integral values as FormatPlain, fractions in fixed
// notation to 15 significant digits with the given decimal separator, and fractions below
// 0.0001 in exponent notation ("5E-05", "1,25E-07").
std::string FormatBound(BoundValue value, std::string_view decimalSeparator);
