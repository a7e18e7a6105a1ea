// ReadNumber on arbitrary bytes, checked against a second reading written straight from the
// rules of a typed number, and FormatBound checked to write back what ReadNumber reads.

#include "conversions.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void Fail(const char *what, std::string_view text, double got, double expected)
{
    std::fprintf(stderr, "%s\n  text (%zu bytes): \"", what, text.size());
    for (unsigned char c : text)
        std::fprintf(stderr, c >= 0x20 && c < 0x7f && c != '"' ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\"\n  got %.17g (%a), expected %.17g (%a)\n", got, got, expected,
                 expected);
    std::abort();
}

// The reference reading: drop the ignored characters, cut the number out by hand and let the C
// library's strtod (in the "C" locale) or plain digit arithmetic give its value.
double ReferenceReading(std::string_view raw)
{
    std::string text;
    for (char c : raw)
        if (c != ' ' && c != '\t' && c != '\n')
            text += c;
    const auto at = [&text](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
    const auto isDecimalDigit = [](char c) { return c >= '0' && c <= '9'; };

    if (at(0) == '&') {
        int radix = 0;
        if (at(1) == 'H' || at(1) == 'h')
            radix = 16;
        else if (at(1) == 'O' || at(1) == 'o')
            radix = 8;
        if (radix == 0)
            return 0;
        static const char digitsInOrder[] = "0123456789ABCDEF";
        double value = 0;
        for (std::size_t k = 2;; ++k) {
            char c = at(k);
            if (c >= 'a' && c <= 'f')
                c = static_cast<char>(c - 'a' + 'A');
            const void *found = c == '\0' ? nullptr : std::memchr(digitsInOrder, c, radix);
            if (found == nullptr)
                return value;
            value = value * radix + (static_cast<const char *>(found) - digitsInOrder);
        }
    }

    std::string number;
    std::size_t k = 0;
    if (at(k) == '+' || at(k) == '-')
        number += at(k++);
    std::size_t digitCount = 0;
    while (isDecimalDigit(at(k))) {
        number += at(k++);
        ++digitCount;
    }
    if (at(k) == '.') {
        number += at(k++);
        while (isDecimalDigit(at(k))) {
            number += at(k++);
            ++digitCount;
        }
    }
    if (digitCount == 0)
        return 0;
    const char letter = at(k);
    if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
        std::size_t j = k + 1;
        std::string exponent = "e";
        if (at(j) == '+' || at(j) == '-')
            exponent += at(j++);
        const std::size_t exponentDigitsStart = j;
        while (isDecimalDigit(at(j)))
            exponent += at(j++);
        if (j > exponentDigitsStart)
            number += exponent;
    }
    return std::strtod(number.c_str(), nullptr);
}

void CheckFormatBoundReadsBack(std::string_view text, double value)
{
    const std::string written = FormatBound(value, ".");
    std::string withComma = written;
    for (char &c : withComma)
        if (c == '.')
            c = ',';
    if (FormatBound(value, ",") != withComma)
        Fail("FormatBound changed more than the separator", text, value, value);
    if (!std::isfinite(value))
        return;

    const double readBack = ReadNumber(written);
    // Integral values are written with all their digits; fractions keep 15 significant digits,
    // so reading back is off by at most twice half a unit in the 15th digit.
    if (value == std::trunc(value)) {
        if (readBack != value)
            Fail("FormatBound lost an integral value", text, readBack, value);
    } else if (!(std::fabs(readBack - value) <= 1e-14 * std::fabs(value))) {
        Fail("FormatBound does not read back within 15 digits", text, readBack, value);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::setlocale(LC_NUMERIC, "C");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const double got = ReadNumber(text);
    const double expected = ReferenceReading(text);
    if (std::isnan(got))
        Fail("ReadNumber gave NaN", text, got, expected);
    if (!(got == expected))
        Fail("ReadNumber disagrees with the reference reading", text, got, expected);
    CheckFormatBoundReadsBack(text, got);
    return 0;
}
