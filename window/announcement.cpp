#include "announcement.h"

#include "layout.h"
#include "rules.h"
#include "torvane.h"

std::string Announcement(const Torvane &form, std::int16_t command1Index, std::string_view failure)
{
    if (!failure.empty())
        return {};
    switch (command1Index) {
    case Torvane::CalculateButton:
        // The total's own label, so that the count is heard as it is shown.
        return std::string(rules::AccessibleName(layout::Find("Text2", Torvane::TotalField))) +
               " " + FormatPlain(form.FoundCount);
    case Torvane::ClearButton:
        return std::string(rules::ClearedAnnouncement);
    default:
        return {};
    }
}

std::string Repeatable(std::string_view announcement, std::string_view previous)
{
    std::string text(announcement);
    if (!text.empty() && text == previous)
        text += "\u00a0";
    return text;
}
