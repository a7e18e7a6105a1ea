// The whole form through in-memory controls, with arbitrary start and end texts typed over the
// result of an earlier search. Either the end value is refused and nothing the window shows has
// changed, or the fields, the list and the total describe the normalised range completely.
//
// Input: one control byte, then the two texts separated by the first NUL byte.
//   bits 0-1 of the control byte: decimal separator ".", ",", U+066B ARABIC DECIMAL SEPARATOR,
//     "." again
//   bit 2: the first text goes into the end field instead of the start field
//   bit 3: run Form_Load before the earlier search

#include "fake_controls.h"
#include "torvane.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Views into the fuzzer's input, kept here so that Fail can print what was typed without passing
// it through every check. They are valid only while that input is being run.
std::string_view startText, endText;

// Prints the typed texts and the state of the controls, then aborts, which is how the fuzzer
// learns that this input broke a rule.
[[noreturn]] void Fail(const char *what, const FakeControls &controls)
{
    const auto show = [](const char *name, std::string_view text) {
        std::fprintf(stderr, "  %s (%zu bytes): \"", name, text.size());
        // Going through the bytes as unsigned keeps values from 0x80 up positive, so each is
        // printed as two hex digits. Quotes are escaped too, so the end of a text stays
        // recognisable.
        for (unsigned char c : text)
            std::fprintf(stderr, c >= 0x20 && c < 0x7f && c != '"' ? "%c" : "\\x%02x", c);
        std::fprintf(stderr, "\"\n");
    };
    std::fprintf(stderr, "%s\n", what);
    show("typed start", startText);
    show("typed end", endText);
    show("separator", controls.separator);
    for (int field = 0; field < 3; ++field)
        show(("field " + std::to_string(field)).c_str(), controls.texts[field]);
    for (const auto &line : controls.lines)
        show("line", line);
    std::abort();
}

void Require(bool holds, const char *what, const FakeControls &controls)
{
    if (!holds)
        Fail(what, controls);
}

// The parts of a result line, where n = divisor * quotient + remainder. 64-bit values keep the
// check itself from overflowing on a wrong line.
struct Decomposition {
    long long n, divisor, quotient, remainder;
};

// Reads one number of a result line: exactly one blank, then digits without a leading zero.
bool ReadBlankAndNumber(std::string_view line, std::size_t &at, long long &value)
{
    if (at >= line.size() || line[at] != ' ')
        return false;
    ++at;
    const std::size_t first = at;
    value = 0;
    // At most nine digits are read, which bounds the value. A tenth digit stays unread and makes
    // the literal or the end-of-line check that follows fail.
    while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - first < 9)
        value = value * 10 + (line[at++] - '0');
    const std::size_t length = at - first;
    // A lone "0" passes, but "0120" does not.
    return length > 0 && (length == 1 || line[first] != '0');
}

bool ReadLiteral(std::string_view line, std::size_t &at, std::string_view literal)
{
    // The position never exceeds the line's length, so substr does not throw; at the end it gives
    // an empty view that matches no literal.
    if (line.substr(at, literal.size()) != literal)
        return false;
    at += literal.size();
    return true;
}

// " N =  D* Q +  R", by hand.
bool ParseLine(std::string_view line, Decomposition &d)
{
    std::size_t at = 0;
    // The second blank after "=" and "+" belongs to the number that follows. " 120 =  11* 10 +
    // 10" splits into " 120", " = ", " 11", "*", " 10", " + " and " 10". The last condition
    // refuses anything after the remainder.
    return ReadBlankAndNumber(line, at, d.n) && ReadLiteral(line, at, " = ") &&
           ReadBlankAndNumber(line, at, d.divisor) && ReadLiteral(line, at, "*") &&
           ReadBlankAndNumber(line, at, d.quotient) && ReadLiteral(line, at, " + ") &&
           ReadBlankAndNumber(line, at, d.remainder) && at == line.size();
}

// Everything a refused search must leave alone, held as copies so that later changes to the
// controls do not reach it.
struct Snapshot {
    std::array<std::string, 3> texts;
    std::array<bool, 3> locked;
    std::vector<std::string> lines;
    std::int16_t foundCount;
};

Snapshot Take(const FakeControls &controls, const Torvane &form)
{
    return {controls.texts, controls.locked, controls.lines, form.FoundCount};
}

} // namespace

// Runs one input: a known search first, then the arbitrary texts on the same form, whose outcome
// is compared with a range worked out separately here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t control = data[0];
    const std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::size_t nul = rest.find('\0');
    // Without a NUL the first text takes all the bytes and the second is empty. Further NUL bytes
    // stay inside the second text.
    std::string_view first = rest.substr(0, nul);
    std::string_view second = nul == std::string_view::npos ? "" : rest.substr(nul + 1);
    if (control & 4)
        std::swap(first, second);
    startText = first;
    endText = second;

    static const char *const separators[] = {".", ",", "\xd9\xab", "."};
    FakeControls controls;
    controls.separator = separators[control & 3];
    Torvane form(controls);
    if (control & 8)
        form.Form_Load();
    // A range with four known results, so that the second search starts from a filled list and a
    // count that a mistake could disturb.
    controls.texts[Torvane::StartField] = "100";
    controls.texts[Torvane::EndField] = "200";
    form.Calculate();
    Require(controls.lines.size() == 4, "the earlier search did not list four numbers", controls);

    controls.texts[Torvane::StartField] = std::string(startText);
    controls.texts[Torvane::EndField] = std::string(endText);
    // Taken after the new texts are typed, because a refused search must keep these texts, not the
    // earlier 100 and 200.
    const Snapshot before = Take(controls, form);

    // What the range must become, worked out from the two typed values.
    const double start = ReadNumber(startText);
    // With ties going to even, 8.5 becomes 8 and 3.5 becomes 4. The start is not rounded, so its
    // fraction has to survive even when it becomes the upper bound.
    const double endRounded = std::nearbyint(ReadNumber(endText)); // ties to even
    // -32768 fits 16 bits but its absolute value does not.
    const bool endOutOfRange = !(endRounded >= -32767 && endRounded <= 32767);
    double low = std::fabs(start);
    double high = std::fabs(endRounded);
    // The exchange must come before both limits. With 6000 and 7000, only the upper value is cut,
    // giving 6000 and 5000; cutting first would give 5000 and 6000.
    if (high < low)
        std::swap(low, high);
    if (low < 1)
        low = 1;
    if (high > 5000)
        high = 5000;

    // Remembers where the second search begins in the log, since the calls of the earlier one are
    // still there.
    const std::size_t callsBefore = controls.calls.size();
    try {
        form.Calculate();
    } catch (const OverflowError &) {
        // The error is allowed only for an end value that really does not fit; a huge start alone
        // must not cause it.
        Require(endOutOfRange, "overflow error for an end value that fits", controls);
        const Snapshot after = Take(controls, form);
        Require(after.texts == before.texts, "a field changed before the overflow", controls);
        Require(after.locked == before.locked, "a lock changed before the overflow", controls);
        Require(after.lines == before.lines, "the list changed before the overflow", controls);
        Require(after.foundCount == before.foundCount, "the count changed before the overflow",
                controls);
        // Only reads may have happened. This also catches a control that was changed and then set
        // back, which comparing the snapshots would miss.
        for (std::size_t k = callsBefore; k < controls.calls.size(); ++k)
            Require(controls.calls[k].rfind("Text(", 0) == 0,
                    "a control was changed before the overflow", controls);
        return 0;
    }
    // Reached only when nothing was thrown, so this is the other half of the check: an end value
    // that does not fit must not be accepted.
    Require(!endOutOfRange, "no overflow error for an end value outside 16 bits", controls);

    // Compared exactly, without a tolerance, because both sides come from the same parsed values
    // and no step should lose digits.
    Require(form.LowBound == low, "LowBound is not the normalised start", controls);
    Require(form.HighBound == high, "HighBound is not the normalised end", controls);
    // The lower bound may still be above the upper one, as with 6000 and 5000; this is an empty
    // range, not an error.
    Require(form.LowBound >= 1 && form.HighBound <= 5000, "bounds outside their limits", controls);
    // The field must show the bound in the chosen separator, so the typed text has been replaced
    // by its normalised form.
    Require(controls.texts[Torvane::StartField] == FormatBound(form.LowBound, controls.separator),
            "start field is not LowBound written back", controls);
    Require(controls.texts[Torvane::EndField] == FormatBound(form.HighBound, controls.separator),
            "end field is not HighBound written back", controls);
    Require(controls.locked == before.locked, "a lock changed", controls);

    // Starting at 0 makes the first line prove that its number is positive.
    long long previous = 0;
    for (const auto &line : controls.lines) {
        Decomposition d{};
        Require(ParseLine(line, d), "a line is not \" N =  D* Q +  R\"", controls);
        Require(d.n > previous, "lines not strictly ascending", controls);
        Require(d.n == d.divisor * d.quotient + d.remainder, "N is not D*Q + R", controls);
        // With an equal quotient and remainder q and the divisor q + 1, N has to be q * (q + 2),
        // so together these checks admit only members of the family.
        Require(d.quotient == d.remainder, "quotient differs from remainder", controls);
        Require(d.divisor == d.quotient + 1, "divisor is not quotient + 1", controls);
        // The lower bound belongs to the range and the upper one does not.
        Require(d.n >= form.LowBound && d.n < form.HighBound, "N outside the range", controls);
        previous = d.n;
    }
    std::size_t expectedCount = 0;
    // Counts the members by trying i in turn. The loop runs to i = 199, where N is 39999, well
    // above the highest possible bound of 5000, so no member in range is missed.
    for (long long i = 1; i * (i + 2) < 40000; ++i)
        if (i * (i + 2) >= form.LowBound && i * (i + 2) < form.HighBound)
            ++expectedCount;
    // The lines are distinct members inside the range, so an equal count means that none is
    // missing.
    Require(controls.lines.size() == expectedCount, "a number of the family is missing", controls);
    Require(controls.texts[Torvane::TotalField] == std::to_string(controls.lines.size()),
            "total field is not the number of lines", controls);
    // The total field and FoundCount are compared with the list separately, so neither can drift
    // from it unnoticed.
    Require(form.FoundCount == static_cast<long long>(controls.lines.size()),
            "FoundCount is not the number of lines", controls);
    return 0;
}
