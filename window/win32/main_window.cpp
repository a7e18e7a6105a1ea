#include "main_window.h"

#include "resource_ids.h"
#include "utf16.h"

#include <windowsx.h>

#include <system_error>
#include <utility>

namespace {

constexpr wchar_t ClassName[] = L"Torvane";
constexpr DWORD WindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD WindowExStyle = 0;
// Above IDOK and IDCANCEL, which IsDialogMessage sends for Enter and Escape.
constexpr int FirstControlId = 100;
constexpr int PointsPerInch = 72;

COLORREF ToColorRef(layout::Rgb colour)
{
    return RGB(colour.red, colour.green, colour.blue);
}

struct ControlClass {
    const wchar_t *name;
    DWORD style;
    DWORD exStyle;
};

ControlClass ClassFor(const layout::Control &control)
{
    const DWORD common =
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | (layout::TakesFocus(control) ? WS_TABSTOP : 0);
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
        return {L"BUTTON", common | BS_OWNERDRAW, 0};
    case layout::Kind::Label:
        return {L"STATIC", common | SS_NOPREFIX | (control.centred ? SS_CENTER : SS_LEFT), 0};
    }
    return {L"STATIC", common, 0};
}

HFONT CreateWindowFont(UINT dpi)
{
    const layout::Font &font = layout::WindowFont;
    return CreateFontW(-MulDiv(font.pointSize, static_cast<int>(dpi), PointsPerInch), 0, 0, 0,
                       font.weight, FALSE, FALSE, FALSE, static_cast<DWORD>(font.characterSet),
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, Widen(font.face).c_str());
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

MainWindow::MainWindow(HINSTANCE instance, ErrorReporter reportError)
    : instance_(instance), reportError_(std::move(reportError))
{
    RegisterWindowClass(instance, WindowProcedure);
    CreateWindowExW(WindowExStyle, ClassName, Widen(layout::MainWindow.caption).c_str(),
                    WindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance,
                    this);
    if (!window_)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "CreateWindowExW");
    form_.Form_Load();
}

MainWindow::~MainWindow()
{
    if (window_)
        DestroyWindow(window_);
    for (HBRUSH brush : brushes_)
        if (brush)
            DeleteBrush(brush);
    if (background_)
        DeleteBrush(background_);
    if (font_)
        DeleteFont(font_);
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

std::string MainWindow::Text(int text2Index) const
{
    const HWND field = Field(text2Index);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

void MainWindow::SetText(int text2Index, const std::string &text)
{
    SetWindowTextW(Field(text2Index), Widen(text).c_str());
}

void MainWindow::SetLocked(int text2Index, bool locked)
{
    Edit_SetReadOnly(Field(text2Index), locked);
}

void MainWindow::Clear()
{
    ListBox_ResetContent(ControlWindow(layout::Find("List1", 0)));
}

void MainWindow::AddItem(const std::string &line)
{
    ListBox_AddString(ControlWindow(layout::Find("List1", 0)), Widen(line).c_str());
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
        self->ReportError(layout::UnexpectedErrorMessage);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
    }
    return result;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        HANDLE_MSG(window_, WM_CREATE, OnCreate);
        HANDLE_MSG(window_, WM_COMMAND, OnCommand);
        HANDLE_MSG(window_, WM_DRAWITEM, OnDrawItem);
        HANDLE_MSG(window_, WM_CTLCOLORSTATIC, OnCtlColorStatic);
        HANDLE_MSG(window_, WM_ERASEBKGND, OnEraseBkgnd);
        HANDLE_MSG(window_, WM_ACTIVATE, OnActivate);
        HANDLE_MSG(window_, WM_SETFOCUS, OnSetFocus);
        HANDLE_MSG(window_, WM_NEXTDLGCTL, OnNextDlgCtl);
        HANDLE_MSG(window_, WM_DESTROY, OnDestroy);
    case WM_DPICHANGED:
        return OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT *>(lParam));
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

BOOL MainWindow::OnCreate(HWND, LPCREATESTRUCTW)
{
    background_ = CreateSolidBrush(ToColorRef(layout::MainWindow.background));
    for (std::size_t position = 0; position < ControlCount; ++position)
        if (const auto &colour = layout::Controls[position].background)
            brushes_[position] = CreateSolidBrush(ToColorRef(*colour));
    if (!CreateControls())
        return FALSE;
    ArrangeTabOrder();
    focus_ = ControlWindow(*layout::FocusOrder().front());

    UseDpi(GetDpiForWindow(window_));
    RECT frame{0, 0, Scale(layout::MainWindow.clientWidth), Scale(layout::MainWindow.clientHeight)};
    AdjustWindowRectExForDpi(&frame, WindowStyle, FALSE, WindowExStyle, dpi_);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

bool MainWindow::CreateControls()
{
    for (std::size_t position = 0; position < ControlCount; ++position) {
        const layout::Control &control = layout::Controls[position];
        const ControlClass controlClass = ClassFor(control);
        const HWND child = CreateWindowExW(
            controlClass.exStyle, controlClass.name, Widen(control.text).c_str(),
            controlClass.style, 0, 0, 0, 0, window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstControlId + position)), instance_,
            nullptr);
        if (!child)
            return false;
        if (control.typingLimit > 0)
            Edit_LimitText(child, control.typingLimit);
        controls_[position] = child;
    }
    return true;
}

// Tab walks the z-order, so the focusable controls go first in tab index order. Each label
// sits just before the field it names, where screen readers look for a field's name.
void MainWindow::ArrangeTabOrder()
{
    const auto putLast = [](HWND control) {
        SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    };
    std::array<bool, ControlCount> placed{};
    for (const layout::Control *control : layout::FocusOrder()) {
        if (control->labelledBy >= 0) {
            const layout::Control &label = layout::Find("Label1", control->labelledBy);
            putLast(ControlWindow(label));
            placed[PositionOf(label)] = true;
        }
        putLast(ControlWindow(*control));
        placed[PositionOf(*control)] = true;
    }
    for (std::size_t position = 0; position < ControlCount; ++position)
        if (!placed[position])
            putLast(controls_[position]);
}

void MainWindow::UseDpi(UINT dpi)
{
    dpi_ = dpi;
    const HFONT previous = font_;
    font_ = CreateWindowFont(dpi);
    LayOut();
    if (previous)
        DeleteFont(previous);
}

void MainWindow::LayOut()
{
    for (std::size_t position = 0; position < ControlCount; ++position) {
        const layout::Control &control = layout::Controls[position];
        SetWindowPos(controls_[position], nullptr, Scale(control.left), Scale(control.top),
                     Scale(control.width), Scale(control.height), SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowFont(controls_[position], font_, TRUE);
    }
}

int MainWindow::Scale(int twips) const
{
    return MulDiv(twips, static_cast<int>(dpi_), layout::TwipsPerInch);
}

std::optional<std::size_t> MainWindow::PositionOfId(int id) const
{
    if (id < FirstControlId || id >= FirstControlId + static_cast<int>(ControlCount))
        return std::nullopt;
    return static_cast<std::size_t>(id - FirstControlId);
}

void MainWindow::OnCommand(HWND, int id, HWND, UINT notification)
{
    const auto position = PositionOfId(id);
    if (!position || notification != BN_CLICKED)
        return;
    const layout::Control &control = layout::Controls[*position];
    if (control.array != "Command1")
        return;
    try {
        form_.Command1_Click(static_cast<std::int16_t>(control.index));
    } catch (const OverflowError &) {
        ReportError(layout::OverflowMessage);
    }
}

void MainWindow::OnDrawItem(HWND, const DRAWITEMSTRUCT *item)
{
    const auto position = PositionOfId(static_cast<int>(item->CtlID));
    if (!position)
        return;
    const HDC dc = item->hDC;
    const bool pressed = item->itemState & ODS_SELECTED;
    RECT face = item->rcItem;
    DrawEdge(dc, &face, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    const HBRUSH brush = brushes_[*position];
    FillRect(dc, &face, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));

    RECT captionArea = face;
    if (pressed)
        OffsetRect(&captionArea, 1, 1);
    const HFONT previousFont = SelectFont(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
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
HBRUSH MainWindow::OnCtlColorStatic(HWND, HDC dc, HWND control, int)
{
    const auto position = PositionOfId(GetDlgCtrlID(control));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    if (position && brushes_[*position]) {
        SetBkColor(dc, ToColorRef(*layout::Controls[*position].background));
        return brushes_[*position];
    }
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
}

BOOL MainWindow::OnEraseBkgnd(HWND, HDC dc)
{
    RECT client;
    GetClientRect(window_, &client);
    FillRect(dc, &client, background_);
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

LRESULT MainWindow::OnDpiChanged(UINT dpi, const RECT &suggested)
{
    UseDpi(dpi);
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

void MainWindow::OnDestroy(HWND)
{
    PostQuitMessage(0);
}

void MainWindow::ReportError(std::string_view message) noexcept
{
    try {
        reportError_(window_, Widen(message));
    } catch (...) {
        // Nothing is left that could tell the user; the window stays usable.
    }
}
