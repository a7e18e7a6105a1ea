#include "field_edit.h"

#include "grapheme_clusters.h"

#include <algorithm>

namespace field_edit {
namespace {

// Unicode's mandatory line breaks, and NUL, where Windows ends every text it hands over.
bool EndsLine(char16_t unit)
{
    return unit == u'\0' || unit == u'\n' || unit == u'\v' || unit == u'\f' || unit == u'\r' || unit == 0x85 ||
           unit == 0x2028 || unit == 0x2029;
}

bool IsControl(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

} // namespace

std::u16string OneLine(std::u16string_view inserted)
{
    std::u16string line;
    const auto lineEnd = std::find_if(inserted.begin(), inserted.end(), EndsLine);
    for (const char16_t unit : inserted.substr(0, lineEnd - inserted.begin())) {
        if (unit == u'\t')
            line += u' ';
        else if (!IsControl(unit))
            line += unit;
    }
    return line;
}

std::u16string Kept(std::u16string_view shown, std::size_t selectionStart, std::size_t selectionEnd,
                    std::u16string_view inserted, std::size_t typingLimit)
{
    selectionEnd = std::min(selectionEnd, shown.size());
    selectionStart = std::min(selectionStart, selectionEnd);
    const std::u16string line = OneLine(inserted);
    const std::size_t staying = shown.size() - (selectionEnd - selectionStart);
    if (typingLimit == 0 || staying + line.size() <= typingLimit)
        return line;
    if (staying >= typingLimit)
        return {};
    const std::size_t room = typingLimit - staying;

    // The text before the insertion decides too: a combining mark there joins its letter, a
    // regional indicator there pairs with the first one inserted.
    const std::u16string_view before = shown.substr(0, selectionStart);
    const std::vector<std::size_t> ends = grapheme::ClusterEnds(std::u16string(before) + line);
    std::size_t fits = 0;
    for (const std::size_t end : ends)
        if (end > before.size() && end - before.size() <= room)
            fits = end - before.size();
    return line.substr(0, fits);
}

} // namespace field_edit
