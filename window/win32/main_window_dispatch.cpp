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

namespace {

// WM_GETDPISCALEDSIZE, which Windows 10 1703 and later send; the headers for Windows 7 leave it
// out.
constexpr UINT GetDpiScaledSizeMessage = 0x02E4;

bool KeyHeld(int key)
{
    return GetKeyState(key) < 0;
}

// Ctrl+C and Ctrl+Insert, as in an edit control; with Shift or Alt they are other keys.
bool IsCopyKey(WPARAM key)
{
    return (key == 'C' || key == VK_INSERT) && KeyHeld(VK_CONTROL) && !KeyHeld(VK_SHIFT) &&
           !KeyHeld(VK_MENU);
}

// The Menu key, and Shift+F10 as on every Windows control.
bool IsMenuKey(WPARAM key)
{
    return key == VK_APPS || (key == VK_F10 && KeyHeld(VK_SHIFT));
}

} // namespace

void MainWindow::Deliver(MSG &message)
{
    const bool ours = window_ && (message.hwnd == window_ || IsChild(window_, message.hwnd));
    // The form has no cancel button; without this the statement box would close the window
    // on Escape, as a multi-line edit in a dialog does.
    if (ours && message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE)
        return;
    if (ours && IsDialogMessageW(window_, &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

LRESULT CALLBACK MainWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *self = static_cast<MainWindow *>(
            reinterpret_cast<const CREATESTRUCTW *>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto *self = reinterpret_cast<MainWindow *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);

    LRESULT result = 0;
    // This is called from C code inside Windows: nothing may be thrown through it.
    try {
        result = self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        // A window that could not be finished is not shown: the start fails instead.
        if (message == WM_CREATE) {
            self->creationError_ = ERROR_INTERNAL_ERROR;
            return -1;
        }
        self->ReportError(rules::UnexpectedErrorMessage);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
    }
    return result;
}

// Every control passes through here first, to answer for its accessible name, on a button, to
// make the second click of a double click a press of its own, and on the list, for the copy keys.
LRESULT CALLBACK MainWindow::ControlProcedure(HWND control, UINT message, WPARAM wParam,
                                              LPARAM lParam, UINT_PTR, DWORD_PTR tableRow)
{
    const auto &row = *reinterpret_cast<const layout::Control *>(tableRow);
    switch (message) {
    case WM_LBUTTONDBLCLK:
        if (row.kind == layout::Kind::PushButton)
            message = WM_LBUTTONDOWN; // pushed, and pressed on release, as the first click
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (row.kind == layout::Kind::List && IsCopyKey(wParam)) {
            FORWARD_WM_COMMAND(GetAncestor(control, GA_PARENT),
                               CopyCommandId(copying::Command::Line), nullptr, 0, SendMessageW);
            return 0;
        }
        if (row.kind == layout::Kind::List && IsMenuKey(wParam)) {
            FORWARD_WM_CONTEXTMENU(GetAncestor(control, GA_PARENT), control, -1, -1, SendMessageW);
            return 0;
        }
        break;
    // Windows would take the release of the keys that opened the menu for a second opening, or
    // F10's for the system menu.
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (row.kind == layout::Kind::List && IsMenuKey(wParam))
            return 0;
        break;
    case WM_GETOBJECT:
        if (static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT) &&
            layout::TakesFocus(row)) {
            try {
                if (const LRESULT object =
                        AccessibleObjectNamed(control, wParam, Widen(rules::AccessibleName(row))))
                    return object;
            } catch (...) {
                // Without the name the control still answers with its standard object.
            }
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(control, ControlProcedure, 0);
        break;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        HANDLE_MSG(window_, WM_CREATE, OnCreate);
        HANDLE_MSG(window_, WM_COMMAND, OnCommand);
        HANDLE_MSG(window_, WM_DRAWITEM, OnDrawItem);
        HANDLE_MSG(window_, WM_CTLCOLORSTATIC, OnCtlColorStatic);
        HANDLE_MSG(window_, WM_ERASEBKGND, OnEraseBkgnd);
        HANDLE_MSG(window_, WM_SETFOCUS, OnSetFocus);
        HANDLE_MSG(window_, WM_NEXTDLGCTL, OnNextDlgCtl);
        HANDLE_MSG(window_, WM_SYSCOLORCHANGE, OnSysColorChange);
        HANDLE_MSG(window_, WM_QUERYENDSESSION, OnQueryEndSession);
        HANDLE_MSG(window_, WM_ENDSESSION, OnEndSession);
        HANDLE_MSG(window_, WM_DESTROY, OnDestroy);
    case DM_GETDEFID:
        return OnGetDefId();
    case GetDpiScaledSizeMessage:
        return OnGetDpiScaledSize(static_cast<UINT>(wParam), *reinterpret_cast<SIZE *>(lParam));
    case WM_DPICHANGED:
        return OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT *>(lParam));
    // Seen here, then handled by Windows as well.
    case WM_ACTIVATE:
        HANDLE_WM_ACTIVATE(window_, wParam, lParam, OnActivate);
        break;
    case WM_SETTINGCHANGE:
        OnSettingChange(static_cast<UINT>(wParam));
        break;
    // Windows' own handling passes it on to the parent window, of which there is none.
    case WM_CONTEXTMENU:
        if (OnContextMenu(reinterpret_cast<HWND>(wParam), lParam))
            return 0;
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void MainWindow::OnCommand(HWND, int id, HWND, UINT notification)
{
    if (const auto command = CopyCommandOfId(id)) {
        Copy(*command);
        return;
    }
    const auto position = PositionOfId(id);
    if (!position)
        return;
    const layout::Control &control = layout::Controls[*position];
    if (control.array != "Command1")
        return;
    if (notification == BN_SETFOCUS || notification == BN_KILLFOCUS) {
        for (const layout::Control &button : layout::Controls)
            if (button.kind == layout::Kind::PushButton)
                InvalidateRect(ControlWindow(button), nullptr, FALSE);
    } else if (notification == BN_CLICKED) {
        const auto index = static_cast<std::int16_t>(control.index);
        const auto failure = Press(index);
        TellScreenReaders(index, failure);
        if (!failure.empty())
            ReportError(failure);
    }
}

// A press that failed changed nothing. One that worked rebuilt the list and rewrote the total:
// screen readers hear of both. Its first line is now the list's current one (Press selected
// it), which a screen reader reads as the focus enters the list.
void MainWindow::TellScreenReaders(std::int16_t command1Index, std::string_view failure)
{
    if (!failure.empty())
        return;
    const HWND list = List();
    if (ListBox_GetCount(list) > 0 && GetFocus() == list)
        NotifyWinEvent(EVENT_OBJECT_FOCUS, list, OBJID_CLIENT, 1); // children count from 1
    NotifyWinEvent(EVENT_OBJECT_REORDER, list, OBJID_CLIENT, CHILDID_SELF);
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, Field(Torvane::TotalField), OBJID_CLIENT,
                   CHILDID_SELF);
    const std::string announcement = Announcement(form_, command1Index, failure);
    if (!announcement.empty())
        seams_.announce(window_, Widen(announcement));
}

// Runs the handler with the list's drawing held back, so that it draws the lines once when the
// handler is done instead of after each one, and selects the first line of a list that the
// press filled while it is still held, so that the line is not drawn once more on its own.
// Gives the message for a failure, if there was one.
std::string_view MainWindow::Press(std::int16_t command1Index)
{
    struct RedrawHeld {
        HWND list;
        explicit RedrawHeld(HWND held) : list(held) { SetWindowRedraw(list, FALSE); }
        ~RedrawHeld()
        {
            SetWindowRedraw(list, TRUE);
            RedrawWindow(list, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
        }
        RedrawHeld(const RedrawHeld &) = delete;
        RedrawHeld &operator=(const RedrawHeld &) = delete;
    } held(List());
    const std::string_view failure = PressCommand1(form_, command1Index);
    if (failure.empty() && ListBox_GetCount(held.list) > 0)
        ListBox_SetCurSel(held.list, 0);
    return failure;
}

void MainWindow::OnActivate(HWND, UINT state, HWND, BOOL)
{
    const HWND focused = GetFocus();
    if (state == WA_INACTIVE && focused && IsChild(window_, focused))
        focus_ = focused;
}

void MainWindow::OnSetFocus(HWND, HWND)
{
    if (focus_)
        SetFocus(focus_);
}

// Sent by the multi-line edit for Tab; a dialog would move the focus, so this window does.
HWND MainWindow::OnNextDlgCtl(HWND, HWND target, BOOL targetIsControl)
{
    const HWND next =
        targetIsControl ? target : GetNextDlgTabItem(window_, GetFocus(), target != nullptr);
    if (!next)
        return nullptr;
    SetFocus(next);
    if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        Edit_SetSel(next, 0, -1);
    return nullptr;
}

const layout::Control &MainWindow::DefaultButton() const
{
    const HWND focused = GetFocus();
    const auto at = std::find(controls_.begin(), controls_.end(), focused);
    return rules::PressedByEnter(
        focused && at != controls_.end()
            ? &layout::Controls[static_cast<std::size_t>(at - controls_.begin())]
            : nullptr);
}

// IsDialogMessage and the statement box ask which button Enter presses.
LRESULT MainWindow::OnGetDefId()
{
    return MAKELRESULT(FirstControlId + PositionOf(DefaultButton()), DC_HASDEFID);
}
