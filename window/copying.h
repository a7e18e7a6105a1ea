#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

// What the list's lines become on the clipboard, the same in every front end.
namespace copying {

// The list's context menu, top to bottom; Ctrl+C and Ctrl+Insert copy as Line does.
enum class Command { Line, AllLines };

struct MenuItem {
    Command command;
    std::string_view text;
};
extern const std::array<MenuItem, 2> Menu;

// Windows' clipboard texts break lines at CR LF; X11, Wayland and the browsers at LF.
inline constexpr std::string_view WindowsLineEnd = "\r\n";
inline constexpr std::string_view LineEnd = "\n";

// selected: the index of the selected line, or -1 when no line is selected.
// Line needs a selected line, AllLines any line: with nothing to copy, the clipboard keeps what
// it held.
bool IsAvailable(Command command, std::size_t lineCount, int selected);

// Line: the selected line exactly as shown, blanks kept, without a line end, so that it pastes
// into a field or a cell as it is. AllLines: every line in order, each one ended by lineEnd, the
// last one too, as a spreadsheet copies rows. Empty when the command is not available.
std::string Text(Command command, std::span<const std::string> lines, int selected,
                 std::string_view lineEnd);

} // namespace copying
