#include "field_edit.h"

#include "grapheme_clusters.h"

#include <algorithm>
#include <vector>

namespace field_edit {
namespace {

// Unicode's mandatory line breaks, and NUL, where Windows ends every text it hands over.
bool EndsLine(char16_t unit)
{
    return unit == u'\0' || unit == u'\n' || unit == u'\v' || unit == u'\f' || unit == u'\r' ||
           unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

bool IsControl(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

// Format characters that show nothing and only steer how text around them is laid out: the
// Arabic letter mark, the direction marks, embeddings, overrides and isolates, the zero-width
// space, the word joiner and the invisible operators, the byte-order mark (a zero-width no-break
// space).
bool IsInvisibleFormat(char16_t unit)
{
    return unit == 0x061C || unit == 0x200B || unit == 0x200E || unit == 0x200F ||
           (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2060 && unit <= 0x2064) ||
           (unit >= 0x2066 && unit <= 0x2069) || unit == 0xFEFF;
}

// Unicode's space separators other than the blank itself: the no-break space, the Ogham space
// mark, the typographic spaces from the en quad to the hair space, the narrow no-break space, the
// medium mathematical space and the ideographic space.
bool IsOtherBlank(char16_t unit)
{
    return unit == 0xA0 || unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x202F ||
           unit == 0x205F || unit == 0x3000;
}

// The zero-width non-joiner and joiner, which belong to a character as its last part.
bool IsJoiner(char16_t unit)
{
    return unit == 0x200C || unit == 0x200D;
}

} // namespace

std::u16string OneLine(std::u16string_view inserted)
{
    std::u16string line;
    const auto lineEnd = std::find_if(inserted.begin(), inserted.end(), EndsLine);
    for (const char16_t unit : inserted.substr(0, lineEnd - inserted.begin())) {
        if (unit == u'\t' || IsOtherBlank(unit))
            line += u' ';
        else if (!IsControl(unit) && !IsInvisibleFormat(unit))
            line += unit;
    }
    return line;
}

Insertion Insert(std::u16string_view shown, std::size_t selectionStart, std::size_t selectionEnd,
                 std::u16string_view inserted, std::size_t typingLimit)
{
    selectionEnd = std::min(selectionEnd, shown.size());
    selectionStart = std::min(selectionStart, selectionEnd);
    std::u16string line = OneLine(inserted.substr(0, InsertionPrefix));

    // The text before the insertion decides too: a combining mark there joins its letter, a
    // regional indicator there pairs with the first one inserted, an emoji there joins the one
    // after a joiner.
    const std::u16string before(shown.substr(0, selectionStart));
    if (std::any_of(line.begin(), line.end(), IsJoiner)) {
        // A joiner that ends a character, with nothing of its own sequence after it, joins
        // nothing and shows nothing.
        const std::vector<std::size_t> ends = grapheme::ClusterEnds(before + line);
        std::u16string joined;
        for (std::size_t at = 0; at < line.size(); ++at)
            if (!IsJoiner(line[at]) ||
                !std::binary_search(ends.begin(), ends.end(), before.size() + at + 1))
                joined += line[at];
        line = std::move(joined);
    }

    const std::size_t staying = shown.size() - (selectionEnd - selectionStart);
    if (typingLimit == 0 || staying + line.size() <= typingLimit)
        return {std::move(line), false};
    if (staying >= typingLimit)
        return {{}, !line.empty()};
    const std::size_t room = typingLimit - staying;
    const std::vector<std::size_t> ends = grapheme::ClusterEnds(before + line);
    std::size_t fits = 0;
    for (const std::size_t end : ends)
        if (end > before.size() && end - before.size() <= room)
            fits = end - before.size();
    return {line.substr(0, fits), fits < line.size()};
}

std::u16string Kept(std::u16string_view shown, std::size_t selectionStart, std::size_t selectionEnd,
                    std::u16string_view inserted, std::size_t typingLimit)
{
    return Insert(shown, selectionStart, selectionEnd, inserted, typingLimit).kept;
}

} // namespace field_edit
