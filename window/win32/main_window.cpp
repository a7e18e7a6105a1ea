#include "main_window.h"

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

namespace {

constexpr wchar_t ClassName[] = L"Torvane";
constexpr DWORD WindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD WindowExStyle = 0;
// Above IDOK and IDCANCEL, which IsDialogMessage sends for Enter and Escape.
constexpr int FirstControlId = 100;
// The list's context menu, in copying::Menu's order; above every control's id.
constexpr int FirstCopyCommandId = 1000;
// WM_GETDPISCALEDSIZE, which Windows 10 1703 and later send; the headers for Windows 7 leave it
// out.
constexpr UINT GetDpiScaledSizeMessage = 0x02E4;

COLORREF ToColorRef(layout::Rgb colour)
{
    return RGB(colour.red, colour.green, colour.blue);
}

const COLORREF TextOnTableFill = ToColorRef(rules::TextOnFill);

int ScaleTo(UINT dpi, int twips)
{
    return rules::Pixels(twips, static_cast<int>(dpi));
}

// Each control is a group of its own, so that arrow keys, which move within a group, never
// take the focus to a label; only the two buttons of Command1 share one.
bool StartsGroup(const layout::Control &control)
{
    const auto order = layout::FocusOrder();
    const auto at = std::find(order.begin(), order.end(), &control);
    return at == order.begin() || at == order.end() || control.kind != layout::Kind::PushButton ||
           (*(at - 1))->kind != layout::Kind::PushButton;
}

struct ControlClass {
    const wchar_t *name;
    DWORD style;
    DWORD exStyle;
};

ControlClass ClassFor(const layout::Control &control)
{
    const DWORD common = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS |
                         (layout::TakesFocus(control) ? WS_TABSTOP : 0) |
                         (StartsGroup(control) ? WS_GROUP : 0);
    const DWORD readOnly = control.readOnly ? ES_READONLY : 0;
    const DWORD centred = control.centred ? ES_CENTER : ES_LEFT;
    switch (control.kind) {
    case layout::Kind::SingleLineText:
        return {L"EDIT", common | ES_AUTOHSCROLL | centred | readOnly, WS_EX_CLIENTEDGE};
    case layout::Kind::MultiLineText:
        // No horizontal scrolling, so the box wraps the statement's long lines at word ends.
        return {L"EDIT",
                common | ES_MULTILINE | ES_AUTOVSCROLL | centred | readOnly |
                    (control.verticalScrollBar ? WS_VSCROLL : 0),
                WS_EX_CLIENTEDGE};
    case layout::Kind::List:
        // Exactly the height laid out, not rounded down to whole lines; not sorted.
        return {L"LISTBOX", common | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                WS_EX_CLIENTEDGE};
    case layout::Kind::PushButton:
        // Push buttons take no colour from WM_CTLCOLORBTN; drawing them ourselves does.
        // BS_NOTIFY: the focus coming and going, which moves the default button's frame.
        return {L"BUTTON", common | BS_OWNERDRAW | BS_NOTIFY, 0};
    case layout::Kind::Label:
        return {L"STATIC", common | SS_NOPREFIX | (control.centred ? SS_CENTER : SS_LEFT), 0};
    }
    return {L"STATIC", common, 0};
}

// A Roman face of variable pitch, as Times New Roman is: where the face itself is missing, as on
// Wine, the font mapper then takes its serif stand-in (Liberation Serif, DejaVu Serif) instead of
// the default sans-serif face.
HFONT CreateWindowFont(UINT dpi)
{
    const layout::Font &font = layout::WindowFont;
    return CreateFontW(-rules::PointsToPixels(font.pointSize, static_cast<int>(dpi)), 0, 0, 0,
                       font.weight, FALSE, FALSE, FALSE, static_cast<DWORD>(font.characterSet),
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       VARIABLE_PITCH | FF_ROMAN, Widen(font.face).c_str());
}

int CopyCommandId(copying::Command command)
{
    for (std::size_t position = 0; position < copying::Menu.size(); ++position)
        if (copying::Menu[position].command == command)
            return FirstCopyCommandId + static_cast<int>(position);
    return 0;
}

std::optional<copying::Command> CopyCommandOfId(int id)
{
    const int position = id - FirstCopyCommandId;
    if (position < 0 || position >= static_cast<int>(copying::Menu.size()))
        return std::nullopt;
    return copying::Menu[static_cast<std::size_t>(position)].command;
}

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

std::size_t PositionOf(const layout::Control &control)
{
    return static_cast<std::size_t>(&control - layout::Controls.data());
}

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = static_cast<HICON>(LoadImageW(
        instance, MAKEINTRESOURCEW(IDI_TORVANE), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_TORVANE),
                                                        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    windowClass.lpszClassName = ClassName;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "RegisterClassExW");
}

} // namespace

void MainWindow::ShowErrorBox(HWND owner, const std::wstring &message)
{
    MessageBoxW(owner, message.c_str(), Widen(layout::MainWindow.caption).c_str(),
                MB_OK | MB_ICONEXCLAMATION);
}

bool MainWindow::HighContrastIsOn()
{
    HIGHCONTRASTW setting{};
    setting.cbSize = sizeof setting;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof setting, &setting, 0) &&
           (setting.dwFlags & HCF_HIGHCONTRASTON);
}

MainWindow::MainWindow(HINSTANCE instance) : MainWindow(instance, Seams{}) {}

MainWindow::MainWindow(HINSTANCE instance, Seams seams)
    : instance_(instance), seams_(std::move(seams))
{
    RegisterWindowClass(instance, WindowProcedure);
    CreateWindowExW(WindowExStyle, ClassName, Widen(layout::MainWindow.caption).c_str(),
                    WindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance,
                    this);
    if (window_ && !created_) {
        // WM_CREATE stopped half-way without a refusal: a fault that Windows swallowed.
        DestroyWindow(window_);
        window_ = nullptr;
        if (creationError_ == ERROR_SUCCESS)
            creationError_ = ERROR_INTERNAL_ERROR;
    }
    if (!window_) {
        // A refusal inside WM_CREATE leaves CreateWindowExW itself without an error code.
        const DWORD error = creationError_ != ERROR_SUCCESS ? creationError_ : GetLastError();
        throw std::system_error(static_cast<int>(error), std::system_category(), "CreateWindowExW");
    }
    form_.Form_Load();
}

MainWindow::~MainWindow()
{
    if (window_)
        DestroyWindow(window_);
}

void MainWindow::Show(int showCommand)
{
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
}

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

HWND MainWindow::ControlWindow(const layout::Control &control) const
{
    return controls_.at(PositionOf(control));
}

HWND MainWindow::Field(int text2Index) const
{
    return ControlWindow(layout::Find("Text2", text2Index));
}

HWND MainWindow::List() const
{
    return ControlWindow(layout::Find("List1", 0));
}

namespace {

std::wstring TextOf(HWND field)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace

std::string MainWindow::Text(int text2Index) const
{
    return Narrow(TextOf(Field(text2Index)));
}

// A press writes both bounds back, mostly as they were typed, and often the same total: a field
// that already shows the text is left as it is, caret and all, rather than drawn again, which
// under Wine costs a sixth of the list's 69 insertions for the three fields.
void MainWindow::SetText(int text2Index, const std::string &text)
{
    const HWND field = Field(text2Index);
    const std::wstring wide = Widen(text);
    if (TextOf(field) != wide)
        SetWindowTextW(field, wide.c_str());
}

void MainWindow::SetLocked(int text2Index, bool locked)
{
    Edit_SetReadOnly(Field(text2Index), locked);
}

void MainWindow::Clear()
{
    ListBox_ResetContent(List());
}

void MainWindow::AddItem(const std::string &line)
{
    ListBox_AddString(List(), Widen(line).c_str());
}

std::string MainWindow::DecimalSeparator() const
{
    wchar_t separator[LOCALE_NAME_MAX_LENGTH]{};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator,
                                       LOCALE_NAME_MAX_LENGTH);
    if (length <= 1)
        return ".";
    return Narrow({separator, static_cast<std::size_t>(length - 1)}); // without the NUL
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

BOOL MainWindow::OnCreate(HWND, LPCREATESTRUCTW)
{
    background_.reset(CreateSolidBrush(ToColorRef(layout::MainWindow.background)));
    for (std::size_t position = 0; position < ControlCount; ++position)
        if (const auto &colour = layout::Controls[position].background)
            brushes_[position].reset(CreateSolidBrush(ToColorRef(*colour)));
    highContrast_ = seams_.highContrast();
    dpi_ = seams_.dpi.ForWindow(window_);
    font_.reset(CreateWindowFont(dpi_));
    if (!CreateControls())
        return FALSE;
    ArrangeTabOrder();
    focus_ = ControlWindow(*layout::FocusOrder().front());

    LayOut();
    LoadIcons();
    const SIZE frame = FrameSize(dpi_);
    SetWindowPos(window_, nullptr, 0, 0, frame.cx, frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    created_ = true;
    return TRUE;
}

SIZE MainWindow::FrameSize(UINT dpi) const
{
    return seams_.dpi.FrameAround({ScaleTo(dpi, layout::MainWindow.clientWidth),
                                   ScaleTo(dpi, layout::MainWindow.clientHeight)},
                                  WindowStyle, WindowExStyle, dpi);
}

bool MainWindow::CreateControls()
{
    for (std::size_t position = 0; position < ControlCount; ++position) {
        const layout::Control &control = layout::Controls[position];
        const ControlClass controlClass = ClassFor(control);
        const HWND child = seams_.createControl(
            controlClass.exStyle, controlClass.name, L"", controlClass.style, 0, 0, 0, 0, window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstControlId + position)), instance_,
            nullptr);
        if (!child ||
            !SetWindowSubclass(child, ControlProcedure, 0, reinterpret_cast<DWORD_PTR>(&control))) {
            creationError_ = GetLastError();
            return false;
        }
        // The text comes only once the control has the window's font. Given at creation, it
        // would first be laid out in the system font, whose stand-in on Wine 10 (Liberation
        // Sans Bold 2.1) makes Wine's 64-bit text layout fault inside CreateWindowExW.
        SetWindowFont(child, font_.get(), FALSE);
        SetWindowTextW(child, Widen(control.text).c_str());
        if (control.typingLimit > 0)
            Edit_LimitText(child, control.typingLimit);
        if (control.kind == layout::Kind::SingleLineText &&
            !KeepWhatAFieldKeeps(child, control.typingLimit, [this] {
                seams_.announce(window_, Widen(rules::RefusedInputAnnouncement));
            })) {
            creationError_ = GetLastError();
            return false;
        }
        controls_[position] = child;
    }
    return true;
}

// Tab walks the z-order, and so do screen readers: the z-order is the reading order, which
// puts each label just before the field it names, where screen readers look for its name.
void MainWindow::ArrangeTabOrder()
{
    for (const layout::Control *control : rules::ReadingOrder())
        SetWindowPos(ControlWindow(*control), HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void MainWindow::UseDpi(UINT dpi)
{
    dpi_ = dpi;
    GdiObject<HFONT> previous(font_.release()); // deleted once the controls use the new one
    font_.reset(CreateWindowFont(dpi));
    LayOut();
    LoadIcons();
}

void MainWindow::LayOut()
{
    for (std::size_t position = 0; position < ControlCount; ++position) {
        const layout::Control &control = layout::Controls[position];
        SetWindowPos(controls_[position], nullptr, Scale(control.left), Scale(control.top),
                     Scale(control.width), Scale(control.height), SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowFont(controls_[position], font_.get(), TRUE);
    }
}

// The icons drawn for this DPI, rather than the class's, which Windows scales from one size.
void MainWindow::LoadIcons()
{
    const auto load = [this](int width, int height) {
        return Icon(
            static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_TORVANE), IMAGE_ICON,
                                          seams_.dpi.SystemMetric(width, dpi_),
                                          seams_.dpi.SystemMetric(height, dpi_), LR_DEFAULTCOLOR)));
    };
    Icon small = load(SM_CXSMICON, SM_CYSMICON);
    Icon big = load(SM_CXICON, SM_CYICON);
    if (small)
        SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    if (big)
        SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    // The ones replaced are destroyed only now that the window no longer shows them.
    if (small)
        smallIcon_ = std::move(small);
    if (big)
        bigIcon_ = std::move(big);
}

int MainWindow::Scale(int twips) const
{
    return ScaleTo(dpi_, twips);
}

std::optional<std::size_t> MainWindow::PositionOfId(int id) const
{
    if (id < FirstControlId || id >= FirstControlId + static_cast<int>(ControlCount))
        return std::nullopt;
    return static_cast<std::size_t>(id - FirstControlId);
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
    const auto lineCount = static_cast<std::size_t>(std::max(ListBox_GetCount(list), 0));
    for (const copying::MenuItem &item : copying::Menu) {
        const UINT state =
            copying::IsAvailable(item.command, lineCount, selected) ? MF_ENABLED : MF_GRAYED;
        AppendMenuW(menu, MF_STRING | state, static_cast<UINT_PTR>(CopyCommandId(item.command)),
                    Widen(item.text).c_str());
    }
    const POINT at = MenuPosition(position);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, window_,
                   nullptr);
    DestroyMenu(menu);
    return true;
}

// Opened from the keyboard (no position), the menu stands below the selected line, or at the
// list's top left corner when no line is selected.
POINT MainWindow::MenuPosition(LPARAM position) const
{
    const POINT pointed{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    if (pointed.x != -1 || pointed.y != -1)
        return pointed;
    const HWND list = List();
    RECT line{};
    const int selected = ListBox_GetCurSel(list);
    POINT at{0, 0};
    if (selected >= 0 && ListBox_GetItemRect(list, selected, &line) != LB_ERR)
        at = {line.left, line.bottom};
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
        std::wstring text(static_cast<std::size_t>(ListBox_GetTextLen(list, line)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(ListBox_GetText(list, line, text.data())));
        lines.push_back(Narrow(text));
    }
    return lines;
}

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
        InflateRect(&face, -1, -1);
    }
    DrawEdge(dc, &face, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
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
        SetBkColor(dc, ToColorRef(*layout::Controls[*position].background));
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
    RedrawWindow(window_, nullptr, nullptr,
                 RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Asked before a move to a screen of another DPI: the frame around the layout's client area
// there, which the suggested rectangle of WM_DPICHANGED then has.
LRESULT MainWindow::OnGetDpiScaledSize(UINT dpi, SIZE &size) const
{
    size = FrameSize(dpi);
    return TRUE;
}

LRESULT MainWindow::OnDpiChanged(UINT dpi, const RECT &suggested)
{
    UseDpi(dpi);
    const SIZE frame = FrameSize(dpi);
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, frame.cx, frame.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

// The window holds nothing worth keeping, so it agrees at once when Windows ends the session
// or when Windows Installer's Restart Manager asks it to close for an upgrade.
BOOL MainWindow::OnQueryEndSession(HWND)
{
    return TRUE;
}

// Closes the program, so that the Restart Manager sees it end and can replace Torvane.exe
// without a restart.
void MainWindow::OnEndSession(HWND window, BOOL ending)
{
    if (ending)
        DestroyWindow(window);
}

void MainWindow::OnDestroy(HWND)
{
    PostQuitMessage(0);
}

void MainWindow::ReportError(std::string_view message) noexcept
{
    try {
        seams_.reportError(window_, Widen(message));
    } catch (...) {
        // Nothing is left that could tell the user; the window stays usable.
    }
}
