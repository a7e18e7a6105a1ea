#include "torvane.h"

#include "controls.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr BoundValue SmallestLowBound = 1;
constexpr BoundValue LargestHighBound = 5000;

// The smallest number whose quotient and remainder by i + 1 are both i.
std::int32_t SameQuotientAndRemainder(std::int32_t i)
{
    return (i + 1) * i + i;
}

// Written over line, whose room a press reuses from one line to the next.
void WriteResultLine(std::string &line, std::int16_t n, std::int32_t i)
{
    line.clear();
    AppendSigned(line, n);
    line.append(" = ");
    AppendSigned(line, i + 1);
    line.append("*");
    AppendSigned(line, i);
    line.append(" + ");
    AppendSigned(line, i);
}

std::int16_t Increment(std::int16_t count)
{
    if (count == std::numeric_limits<std::int16_t>::max())
        throw OverflowError();
    return static_cast<std::int16_t>(count + 1);
}

} // namespace

Torvane::Torvane(Controls &controls) : controls_(controls) {}

void Torvane::Form_Load()
{
    ClearAll();
    controls_.SetLocked(TotalField, false);
}

void Torvane::Command1_Click(std::int16_t index)
{
    if (index == CalculateButton)
        Calculate();
    else if (index == ClearButton)
        ClearAll();
}

void Torvane::ReadBounds()
{
    LowBound = std::fabs(ReadNumber(controls_.Text(StartField)));
    HighBound = AbsInt16(RoundToInt16(ReadNumber(controls_.Text(EndField))));
    if (HighBound < LowBound)
        std::swap(LowBound, HighBound);
    if (LowBound < SmallestLowBound)
        LowBound = SmallestLowBound;
    if (HighBound > LargestHighBound)
        HighBound = LargestHighBound;
    controls_.SetText(StartField, FormatBound(LowBound, controls_.DecimalSeparator()));
    controls_.SetText(EndField, FormatBound(HighBound, controls_.DecimalSeparator()));
}

void Torvane::Calculate()
{
    ReadBounds();
    controls_.Clear();
    FoundCount = 0;

    // The skip runs in 32 bits: past 180 * 182 the next number no longer fits 16 bits, but by
    // then it is far above HighBound, so the answer is an empty list, not an error raised
    // after the fields have already been rewritten.
    std::int32_t i = 1;
    std::int32_t n = SameQuotientAndRemainder(i);
    while (n < LowBound)
        n = SameQuotientAndRemainder(++i);
    std::string line;
    line.reserve(32);
    for (; n < HighBound; n = SameQuotientAndRemainder(++i)) {
        WriteResultLine(line, RoundToInt16(n), i);
        controls_.AddItem(line);
        FoundCount = Increment(FoundCount);
    }
    controls_.SetText(TotalField, FormatPlain(FoundCount));
}

void Torvane::ClearAll()
{
    controls_.Clear();
    controls_.SetText(StartField, "");
    controls_.SetText(EndField, "");
    controls_.SetText(TotalField, "");
    FoundCount = 0;
}
