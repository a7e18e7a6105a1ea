/*
 * Picks the list lines that go to the clipboard and joins them; Text asks IsAvailable first, so it
 * indexes only a line that exists.
 */
#include "copying.h"

namespace copying {

const std::array<MenuItem, 2> Menu{{
    {.command = Command::Line, .text = "Копирай"},
    {.command = Command::AllLines, .text = "Копирай всички"},
}};

bool IsAvailable(Command command, std::size_t lineCount, int selected)
{
    if (command == Command::AllLines)
        return lineCount > 0;
    // An index at or past the end counts as no selection, just as -1 does.
    return selected >= 0 && static_cast<std::size_t>(selected) < lineCount;
}

std::string Text(Command command, std::span<const std::string> lines, int selected,
                 std::string_view lineEnd)
{
    if (!IsAvailable(command, lines.size(), selected))
        return {};
    if (command == Command::Line)
        return lines[static_cast<std::size_t>(selected)];
    std::string text;
    for (const std::string &line : lines) {
        text += line;
        text += lineEnd;
    }
    return text;
}

} // namespace copying
