#pragma once

// What the main window's files share: the ids of its controls and of the list's menu, and its
// colours as GDI takes them.

#include "copying.h"
#include "layout.h"
#include "rules.h"

#include <windows.h>

#include <cstddef>
#include <optional>

namespace main_window_parts {

// Above IDOK and IDCANCEL, which IsDialogMessage sends for Enter and Escape.
inline constexpr int FirstControlId = 100;

// The list's context menu, in copying::Menu's order; above every control's id.
inline constexpr int FirstCopyCommandId = 1000;

inline COLORREF ToColorRef(layout::Rgb colour)
{
    return RGB(colour.red, colour.green, colour.blue);
}

inline const COLORREF TextOnTableFill = ToColorRef(rules::TextOnFill);

inline int CopyCommandId(copying::Command command)
{
    for (std::size_t position = 0; position < copying::Menu.size(); ++position)
        if (copying::Menu[position].command == command)
            return FirstCopyCommandId + static_cast<int>(position);
    return 0;
}

inline std::optional<copying::Command> CopyCommandOfId(int id)
{
    const int position = id - FirstCopyCommandId;
    if (position < 0 || position >= static_cast<int>(copying::Menu.size()))
        return std::nullopt;
    return copying::Menu[static_cast<std::size_t>(position)].command;
}

inline std::size_t PositionOf(const layout::Control &control)
{
    return static_cast<std::size_t>(&control - layout::Controls.data());
}

} // namespace main_window_parts
