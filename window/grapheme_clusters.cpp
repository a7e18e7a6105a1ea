/*
 * Splits UTF-16 text into the characters a user sees, in one forward pass. ClusterEnds decodes a
 * code point, BreakOf looks up its class in a sorted table, ClusterEndsBefore decides whether a
 * boundary lies in front of it, and After folds it into the Context for the next step. The Context
 * is all that the pass remembers, so no rule has to look back into the text.
 */
#include "grapheme_clusters.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace grapheme {
namespace {

// Unicode's Grapheme_Cluster_Break values, with Extended_Pictographic, which the emoji rules
// need, as one more: no code point has both.
enum class Break : std::uint8_t {
    Other,
    CR,
    LF,
    Control,
    Extend,
    ZWJ,
    RegionalIndicator,
    Prepend,
    SpacingMark,
    L,
    V,
    T,
    LV,
    LVT,
    ExtendedPictographic,
};

struct Range {
    char32_t first;
    char32_t last;
    Break value;
};

// Generated from Unicode's data files at configure time; sorted, without overlaps.
constexpr Range Ranges[] = {
#include "grapheme_break_table.inc"
};

// Checked while compiling, because BreakOf's binary search could give wrong classes if ranges
// overlapped or stood out of order.
constexpr bool Sorted()
{
    for (std::size_t i = 1; i < std::size(Ranges); ++i)
        if (Ranges[i - 1].last >= Ranges[i].first)
            return false;
    return true;
}
static_assert(Sorted());

Break BreakOf(char32_t codePoint)
{
    // The search finds the first range that starts after the code point, so only the range before
    // it can hold it. A code point before the first range or in a gap is Other.
    const auto after =
        std::upper_bound(std::begin(Ranges), std::end(Ranges), codePoint,
                         [](char32_t point, const Range &range) { return point < range.first; });
    if (after == std::begin(Ranges) || std::prev(after)->last < codePoint)
        return Break::Other;
    return std::prev(after)->value;
}

bool IsControl(Break value)
{
    return value == Break::Control || value == Break::CR || value == Break::LF;
}

// What the rules must remember of the text before the place they decide on.
struct Context {
    Break previous = Break::Other;
    bool afterPictographic = false;    // Extended_Pictographic Extend*
    bool afterPictographicZwj = false; // Extended_Pictographic Extend* ZWJ
    bool oddRegionalIndicators = false;
};

// The rules GB3 to GB13 of Unicode's text segmentation annex, applied to the place between the
// previous character and this one.
bool ClusterEndsBefore(const Context &context, Break next)
{
    const Break previous = context.previous;
    if (previous == Break::CR && next == Break::LF)
        return false;
    // Has to follow the CR LF test, which it would overrule, and precede the Extend test: a
    // combining mark after a line feed starts a cluster of its own.
    if (IsControl(previous) || IsControl(next))
        return true;
    if (previous == Break::L &&
        (next == Break::L || next == Break::V || next == Break::LV || next == Break::LVT))
        return false;
    if ((previous == Break::LV || previous == Break::V) && (next == Break::V || next == Break::T))
        return false;
    if ((previous == Break::LVT || previous == Break::T) && next == Break::T)
        return false;
    if (next == Break::Extend || next == Break::ZWJ || next == Break::SpacingMark ||
        previous == Break::Prepend)
        return false;
    if (context.afterPictographicZwj && next == Break::ExtendedPictographic)
        return false;
    // In a run of four indicators the flag reads true, false, true, false after each one, so the
    // only break inside the run falls after the second: two flags.
    if (context.oddRegionalIndicators && next == Break::RegionalIndicator)
        return false;
    return true;
}

Context After(const Context &context, Break next)
{
    return {
        .previous = next,
        .afterPictographic = next == Break::ExtendedPictographic ||
                             (next == Break::Extend && context.afterPictographic),
        .afterPictographicZwj = next == Break::ZWJ && context.afterPictographic,
        .oddRegionalIndicators = next == Break::RegionalIndicator && !context.oddRegionalIndicators,
    };
}

bool IsLeadSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsTrailSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::vector<std::size_t> ClusterEnds(std::u16string_view text)
{
    std::vector<std::size_t> ends;
    Context context;
    for (std::size_t at = 0; at < text.size();) {
        char32_t codePoint = text[at];
        std::size_t units = 1;
        // An unpaired surrogate stays a single unit and is looked up by its own value. The pair
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (IsLeadSurrogate(text[at]) && at + 1 < text.size() && IsTrailSurrogate(text[at + 1])) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[at + 1] - 0xDC00);
            units = 2;
        }
        const Break next = BreakOf(codePoint);
        if (at > 0 && ClusterEndsBefore(context, next))
            ends.push_back(at);
        context = After(context, next);
        at += units;
    }
    if (!text.empty())
        ends.push_back(text.size());
    return ends;
}

} // namespace grapheme
