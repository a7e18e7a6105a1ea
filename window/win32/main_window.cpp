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

constexpr wchar_t ClassName[] = L"Torvane";

constexpr DWORD WindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

constexpr DWORD WindowExStyle = 0;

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

std::wstring TextOf(HWND field)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
    return text;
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

void MainWindow::ReportError(std::string_view message) noexcept
{
    try {
        seams_.reportError(window_, Widen(message));
    } catch (...) {
        // Nothing is left that could tell the user; the window stays usable.
    }
}
