/*
 * Shows the list's copy menu and carries out its commands on the clipboard. OnContextMenu only
 * offers the choice; Copy reads the list and its selection afresh when it runs. Both ask
 * copying::IsAvailable, so a greyed item and a refused command follow the same rule. The lines are
 * read back from the list box itself and converted to UTF-8.
 */
#include "main_window.h"
#include "main_window_parts.h"

#include "accessible_name.h"
#include "announcement.h"
#include "clipboard.h"
#include "field_input.h"
#include "press.h"
#include "resource_ids.h"
#include "rules.h"
#include "utf16.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <system_error>
#include <utility>

using namespace main_window_parts;

// The list's menu, from a right click, the Menu key or Shift+F10; the chosen command arrives as
// WM_COMMAND.
bool MainWindow::OnContextMenu(HWND target, LPARAM position)
{
    const HWND list = List();
    if (target != list)
        return false;
    const HMENU menu = CreatePopupMenu();
    if (!menu)
        return true;
    const int selected = ListBox_GetCurSel(list);
    // A failed count is LB_ERR, -1, which would become a huge number as size_t; it is raised to 0
    // first.
    const auto lineCount = static_cast<std::size_t>(std::max(ListBox_GetCount(list), 0));
    for (const copying::MenuItem &item : copying::Menu) {
        const UINT state =
            copying::IsAvailable(item.command, lineCount, selected) ? MF_ENABLED : MF_GRAYED;
        AppendMenuW(menu, MF_STRING | state, static_cast<UINT_PTR>(CopyCommandId(item.command)),
                    Widen(item.text).c_str());
    }
    const POINT at = MenuPosition(position);
    // Returns once the menu is closed, with the choice already posted to window_, so the menu can
    // then be destroyed.
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, window_,
                   nullptr);
    DestroyMenu(menu);
    return true;
}

// Opened from the keyboard (no position), the menu stands below the selected line, or at the
// list's top left corner when no line is selected.
POINT MainWindow::MenuPosition(LPARAM position) const
{
    // These macros keep the sign: a monitor left of the primary one has negative x. Only -1 in
    // both coordinates means the keyboard.
    const POINT pointed{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    if (pointed.x != -1 || pointed.y != -1)
        return pointed;
    const HWND list = List();
    RECT line{};
    const int selected = ListBox_GetCurSel(list);
    POINT at{0, 0};
    if (selected >= 0 && ListBox_GetItemRect(list, selected, &line) != LB_ERR)
        at = {line.left, line.bottom};
    // The item's rectangle is in the list's client coordinates, but TrackPopupMenu takes screen
    // ones.
    ClientToScreen(list, &at);
    return at;
}

void MainWindow::Copy(copying::Command command) const
{
    const HWND list = List();
    const std::vector<std::string> lines = ShownLines();
    const int selected = ListBox_GetCurSel(list);
    if (!copying::IsAvailable(command, lines.size(), selected))
        return;
    const std::string text = copying::Text(command, lines, selected, copying::WindowsLineEnd);
    if (!PutOnClipboard(window_, Widen(text)))
        MessageBeep(MB_ICONWARNING);
}

std::vector<std::string> MainWindow::ShownLines() const
{
    const HWND list = List();
    std::vector<std::string> lines;
    for (int line = 0; line < ListBox_GetCount(list); ++line) {
        // One more character for the null that the list box writes; the resize below drops it.
        // "abc" takes a buffer of 4 and ends with length 3.
        std::wstring text(static_cast<std::size_t>(ListBox_GetTextLen(list, line)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(ListBox_GetText(list, line, text.data())));
        lines.push_back(Narrow(text));
    }
    return lines;
}
