/*
 * Paints the main window's owner-drawn buttons, coloured labels and background, and repaints them
 * when the system colours or the contrast setting change. The drawing handlers share
 * highContrast_: while it is set, they use the system's colours in place of the layout table's.
 * FollowSystemColours refreshes that flag before it invalidates the window, so the next paint
 * already follows the new setting.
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

void MainWindow::OnDrawItem(HWND, const DRAWITEMSTRUCT *item)
{
    const auto position = PositionOfId(static_cast<int>(item->CtlID));
    if (!position)
        return;
    const HDC dc = item->hDC;
    const bool pressed = item->itemState & ODS_SELECTED;
    RECT face = item->rcItem;
    // The frame of a dialog's default button: the one that Enter presses.
    if (&DefaultButton() == &layout::Controls[*position]) {
        FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
        // Steps inside the frame, which the edge drawn next would otherwise cover.
        InflateRect(&face, -1, -1);
    }
    // BF_ADJUST shrinks face to the area within the edge, so the fill below leaves the edge
    // intact.
    DrawEdge(dc, &face, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    // A null brush, from high contrast or a control without its own, switches both the face and
    // the caption to the system's button colours.
    const HBRUSH brush = highContrast_ ? nullptr : brushes_[*position].get();
    FillRect(dc, &face, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));

    RECT captionArea = face;
    if (pressed)
        OffsetRect(&captionArea, 1, 1);
    const HFONT previousFont = SelectFont(dc, font_.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, brush ? TextOnTableFill : GetSysColor(COLOR_BTNTEXT));
    const std::wstring caption = Widen(layout::Controls[*position].text);
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &captionArea,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectFont(dc, previousFont);

    if ((item->itemState & ODS_FOCUS) && !(item->itemState & ODS_NOFOCUSRECT)) {
        // Two pixels at 96 dpi, scaled with the window: at 144 dpi it is 2 * 144 / 96 = 3.
        const int inset = MulDiv(2, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
        InflateRect(&face, -inset, -inset);
        DrawFocusRect(dc, &face);
    }
}

// Labels, and also the read-only edits, which keep the system's window colours.
HBRUSH MainWindow::OnCtlColorStatic(HWND window, HDC dc, HWND control, int)
{
    const auto position = PositionOfId(GetDlgCtrlID(control));
    if (position && brushes_[*position]) {
        if (highContrast_)
            return FORWARD_WM_CTLCOLORSTATIC(window, dc, control, DefWindowProcW);
        SetTextColor(dc, TextOnTableFill);
        // The background behind the letters must match the brush, or the text would stand in a box
        // of another colour.
        SetBkColor(dc, ToColorRef(*layout::Controls[*position].background));
        // The brush stays owned by brushes_; Windows only borrows it for painting.
        return brushes_[*position].get();
    }
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
}

BOOL MainWindow::OnEraseBkgnd(HWND, HDC dc)
{
    RECT client;
    GetClientRect(window_, &client);
    FillRect(dc, &client, highContrast_ ? GetSysColorBrush(COLOR_3DFACE) : background_.get());
    return TRUE;
}

void MainWindow::OnSysColorChange(HWND)
{
    FollowSystemColours();
}

void MainWindow::OnSettingChange(UINT action)
{
    if (action == SPI_SETHIGHCONTRAST)
        FollowSystemColours();
}

void MainWindow::FollowSystemColours()
{
    highContrast_ = seams_.highContrast();
    // The children are included because their colours come from this window's handlers.
    RedrawWindow(window_, nullptr, nullptr,
                 RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}
