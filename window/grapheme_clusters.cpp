#include "grapheme_clusters.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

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

// Unicode's Indic_Conjunct_Break values: a consonant, a virama that joins it to the next one,
// and the marks that may stand between them.
enum class Conjunct : std::uint8_t {
    None,
    Consonant,
    Extend,
    Linker,
};

template <typename Value> struct Range {
    char32_t first;
    char32_t last;
    Value value;
};

// Made from window/unicode's data files at configure time, each sorted and without overlaps.
// They are only read while the table below is built, so they stay out of the program.
constexpr Range<Break> BreakRanges[] = {
#include "grapheme_break_table.inc"
};
constexpr Range<Conjunct> ConjunctRanges[] = {
#include "conjunct_break_table.inc"
};

constexpr char32_t CodePoints = 0x110000;

// A Hangul syllable is LV or LVT by its place in the block, so the table holds the block as
// one run of LV and the lookup tells them apart, as Unicode composes the syllables.
constexpr char32_t HangulSyllablesFirst = 0xAC00;
constexpr char32_t HangulSyllablesLast = 0xD7A3;
constexpr char32_t HangulTrailingConsonants = 28;

constexpr bool IsHangulLv(char32_t codePoint)
{
    return (codePoint - HangulSyllablesFirst) % HangulTrailingConsonants == 0;
}

template <typename Value, std::size_t Size>
constexpr bool SortedWithoutOverlaps(const Range<Value> (&ranges)[Size])
{
    for (std::size_t i = 0; i < Size; ++i)
        if (ranges[i].first > ranges[i].last || ranges[i].last >= CodePoints ||
            (i > 0 && ranges[i - 1].last >= ranges[i].first))
            return false;
    return true;
}
static_assert(SortedWithoutOverlaps(BreakRanges));
static_assert(SortedWithoutOverlaps(ConjunctRanges));

constexpr bool HangulSyllablesAreComposed()
{
    for (const Range<Break> &range : BreakRanges) {
        const bool syllables = range.value == Break::LV || range.value == Break::LVT;
        if (syllables != (range.first >= HangulSyllablesFirst && range.last <= HangulSyllablesLast))
            return false;
        for (char32_t point = range.first; syllables && point <= range.last; ++point)
            if (IsHangulLv(point) != (range.value == Break::LV))
                return false;
    }
    return true;
}
static_assert(HangulSyllablesAreComposed());

// Both properties of one code point in a byte: the break value in the low four bits, the
// conjunct value above them. LVT is kept as LV: the lookup tells the syllables apart.
static_assert(static_cast<unsigned>(Break::ExtendedPictographic) < 16);
constexpr std::uint8_t Packed(Break value, Conjunct conjunct)
{
    const unsigned kept = static_cast<unsigned>(value == Break::LVT ? Break::LV : value);
    return static_cast<std::uint8_t>(kept | static_cast<unsigned>(conjunct) << 4);
}

// Walks the code points from 0 in runs of equal properties, calling `run(first, properties)` for
// each run that differs from the one before: the packed table is the list of those calls.
template <typename Run> constexpr void ForEachRun(Run run)
{
    std::size_t nextBreak = 0;
    std::size_t nextConjunct = 0;
    bool started = false;
    std::uint8_t previous = 0;
    for (char32_t point = 0; point < CodePoints;) {
        // The value at `point` and the first point after it where it may change.
        const auto at = [point](const auto &ranges, std::size_t &next, auto none) {
            while (next < std::size(ranges) && ranges[next].last < point)
                ++next;
            if (next == std::size(ranges))
                return std::pair{none, CodePoints};
            if (ranges[next].first > point)
                return std::pair{none, ranges[next].first};
            return std::pair{ranges[next].value, static_cast<char32_t>(ranges[next].last + 1)};
        };
        const auto [value, valueEnds] = at(BreakRanges, nextBreak, Break::Other);
        const auto [conjunct, conjunctEnds] = at(ConjunctRanges, nextConjunct, Conjunct::None);
        const std::uint8_t properties = Packed(value, conjunct);
        if (!started || properties != previous)
            run(point, properties);
        started = true;
        previous = properties;
        point = std::min(valueEnds, conjunctEnds);
    }
}

constexpr std::size_t RunCount()
{
    std::size_t count = 0;
    ForEachRun([&count](char32_t, std::uint8_t) { ++count; });
    return count;
}

// Each run as its first code point shifted past a byte of its properties: sorted by code
// point, and the run ends where the next begins. 4 bytes a run, the runs of Other between the
// data files' ranges included, where each range of first, last and value took 12.
constexpr auto Runs = [] {
    std::array<std::uint32_t, RunCount()> runs{};
    std::size_t at = 0;
    ForEachRun([&runs, &at](char32_t first, std::uint8_t properties) {
        runs[at++] = static_cast<std::uint32_t>(first) << 8 | properties;
    });
    return runs;
}();
static_assert(Runs.front() >> 8 == 0);

struct Properties {
    Break value;
    Conjunct conjunct;
};

Properties PropertiesOf(char32_t codePoint)
{
    // The last run that starts at or before the code point: the first always does.
    const std::uint32_t key = static_cast<std::uint32_t>(codePoint) << 8 | 0xFF;
    const std::uint32_t run = *std::prev(std::upper_bound(Runs.begin(), Runs.end(), key));
    Properties properties{static_cast<Break>(run & 0x0F), static_cast<Conjunct>(run >> 4 & 0x03)};
    if (properties.value == Break::LV && !IsHangulLv(codePoint))
        properties.value = Break::LVT;
    return properties;
}

bool IsControl(Break value)
{
    return value == Break::Control || value == Break::CR || value == Break::LF;
}

// Where a conjunct stands before the place the rules decide on.
enum class InConjunct : std::uint8_t {
    No,
    AfterConsonant, // Consonant [Extend Linker]*, no Linker yet
    AfterLinker,    // Consonant [Extend Linker]* Linker [Extend Linker]*
};

// What the rules must remember of the text before the place they decide on.
struct Context {
    Break previous = Break::Other;
    bool afterPictographic = false;    // Extended_Pictographic Extend*
    bool afterPictographicZwj = false; // Extended_Pictographic Extend* ZWJ
    bool oddRegionalIndicators = false;
    InConjunct conjunct = InConjunct::No;
};

// The rules GB3 to GB13 of Unicode's text segmentation annex, applied to the place between the
// previous character and this one.
bool ClusterEndsBefore(const Context &context, Properties nextProperties)
{
    const Break previous = context.previous;
    const Break next = nextProperties.value;
    if (previous == Break::CR && next == Break::LF)
        return false;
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
    if (context.conjunct == InConjunct::AfterLinker &&
        nextProperties.conjunct == Conjunct::Consonant)
        return false;
    if (context.afterPictographicZwj && next == Break::ExtendedPictographic)
        return false;
    if (context.oddRegionalIndicators && next == Break::RegionalIndicator)
        return false;
    return true;
}

InConjunct ConjunctAfter(InConjunct before, Conjunct next)
{
    switch (next) {
    case Conjunct::Consonant:
        return InConjunct::AfterConsonant;
    case Conjunct::Linker:
        return before == InConjunct::No ? InConjunct::No : InConjunct::AfterLinker;
    case Conjunct::Extend:
        return before;
    case Conjunct::None:
        break;
    }
    return InConjunct::No;
}

Context After(const Context &context, Properties nextProperties)
{
    const Break next = nextProperties.value;
    return {
        .previous = next,
        .afterPictographic = next == Break::ExtendedPictographic ||
                             (next == Break::Extend && context.afterPictographic),
        .afterPictographicZwj = next == Break::ZWJ && context.afterPictographic,
        .oddRegionalIndicators = next == Break::RegionalIndicator && !context.oddRegionalIndicators,
        .conjunct = ConjunctAfter(context.conjunct, nextProperties.conjunct),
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
        if (IsLeadSurrogate(text[at]) && at + 1 < text.size() && IsTrailSurrogate(text[at + 1])) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[at + 1] - 0xDC00);
            units = 2;
        }
        const Properties next = PropertiesOf(codePoint);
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
