#include "build_settings.h"
#include "case_runner.h"
#include "copying.h"
#include "layout.h"
#include "main_window.h"
#include "program.h"
#include "rules.h"
#include "system_library.h"
#include "utf16.h"

#include <commctrl.h>
#include <imm.h>
#include <oleacc.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// Functions of Windows 10 1607 and later, which Wine has: looked up as the program looks them
// up, so that the tests, like the program, import nothing that Windows 7 lacks.
template <typename Function> Function User32Function(const char *name)
{
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}
const auto GetDpiForWindow = User32Function<UINT(WINAPI *)(HWND)>("GetDpiForWindow");
const auto GetDpiForSystem = User32Function<UINT(WINAPI *)()>("GetDpiForSystem");
const auto GetSystemMetricsForDpi =
    User32Function<int(WINAPI *)(int, UINT)>("GetSystemMetricsForDpi");
const auto AdjustWindowRectExForDpi =
    User32Function<BOOL(WINAPI *)(RECT *, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
const auto GetThreadDpiAwarenessContext =
    User32Function<HANDLE(WINAPI *)()>("GetThreadDpiAwarenessContext");
const auto GetAwarenessFromDpiAwarenessContext =
    User32Function<int(WINAPI *)(HANDLE)>("GetAwarenessFromDpiAwarenessContext");
// As a screen reader reads the window: through the system's OLEACC.dll, which the tests, like
// the program, load from the system folder rather than import.
const auto AccessibleObjectFromWindow = FindFunction<decltype(&::AccessibleObjectFromWindow)>(
    LoadSystemLibrary(L"oleacc.dll"), "AccessibleObjectFromWindow");
constexpr int PerMonitorDpiAware = 2;            // DPI_AWARENESS_PER_MONITOR_AWARE
constexpr UINT GetDpiScaledSizeMessage = 0x02E4; // WM_GETDPISCALEDSIZE

HWND Parent(HWND child)
{
    return GetAncestor(child, GA_PARENT);
}

std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

RECT RectInParent(HWND child)
{
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, Parent(child), reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

// What the control paints in its client area, row by row, drawn into a bitmap that starts
// out in a colour no control uses, so that a point left unpainted shows.
struct Painting {
    int width;
    std::vector<COLORREF> pixels;

    COLORREF At(POINT point) const
    {
        return pixels.at(static_cast<std::size_t>(point.y * width + point.x));
    }
    bool Has(COLORREF colour) const
    {
        return std::find(pixels.begin(), pixels.end(), colour) != pixels.end();
    }
    // Without the outer rings, where a button draws its edge and the default one its frame.
    Painting Inside(int inset) const
    {
        const int height = static_cast<int>(pixels.size()) / width;
        Painting inner{width - 2 * inset, {}};
        for (int y = inset; y < height - inset; ++y)
            for (int x = inset; x < width - inset; ++x)
                inner.pixels.push_back(At({x, y}));
        return inner;
    }
};

Painting Paint(HWND control)
{
    constexpr COLORREF Unpainted = RGB(255, 0, 255);
    RECT client;
    GetClientRect(control, &client);
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    const HBRUSH unpainted = CreateSolidBrush(Unpainted);
    FillRect(dc, &client, unpainted);
    DeleteBrush(unpainted);
    if (Parent(control) == GetDesktopWindow())
        SendMessageW(control, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    else
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                     PRF_CLIENT | PRF_ERASEBKGND);
    Painting painting{client.right, {}};
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            painting.pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, previous);
    DeleteBitmap(bitmap);
    DeleteDC(dc);
    return painting;
}

COLORREF PaintedColour(HWND control, POINT at)
{
    return Paint(control).At(at);
}

// The system colours, changed for one test and put back afterwards.
class SystemColours {
public:
    static constexpr int Changed[] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_3DFACE, COLOR_BTNTEXT};

    SystemColours()
    {
        for (int element : Changed)
            original_.push_back(GetSysColor(element));
    }
    ~SystemColours() { Set(original_); }
    SystemColours(const SystemColours &) = delete;
    SystemColours &operator=(const SystemColours &) = delete;

    // One colour for each of Changed, in that order.
    static void Set(const std::vector<COLORREF> &colours)
    {
        SetSysColors(static_cast<int>(std::size(Changed)), Changed, colours.data());
    }

private:
    std::vector<COLORREF> original_;
};

// High Contrast Black's colours for those elements: light texts on black.
const std::vector<COLORREF> HighContrastBlack = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0),
                                                 RGB(255, 255, 255)};

std::wstring SystemDecimalSeparator()
{
    wchar_t separator[LOCALE_NAME_MAX_LENGTH]{};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, LOCALE_NAME_MAX_LENGTH);
    return separator;
}

// The user's decimal separator, changed for one test and put back afterwards.
class DecimalSeparatorSetting {
public:
    DecimalSeparatorSetting() : original_(SystemDecimalSeparator()) {}
    ~DecimalSeparatorSetting() { Set(original_); }
    DecimalSeparatorSetting(const DecimalSeparatorSetting &) = delete;
    DecimalSeparatorSetting &operator=(const DecimalSeparatorSetting &) = delete;

    static bool Set(const std::wstring &separator)
    {
        return SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator.c_str());
    }

private:
    std::wstring original_;
};

class MainWindowTest : public ::testing::Test {
protected:
    explicit MainWindowTest(DpiFunctions dpi = DpiFunctions::OfUser32())
        : window(
              GetModuleHandleW(nullptr),
              {.reportError =
                   [this](HWND owner, const std::wstring &message) {
                       reportedOwners.push_back(owner);
                       reported.push_back(message);
                   },
               .highContrast = [this] { return highContrast; },
               .dpi = dpi,
               .announce = [this](HWND, const std::wstring &text) { announced.push_back(text); }})
    {
        window.Show(SW_SHOWNORMAL);
        Pump();
    }

    ~MainWindowTest() override
    {
        if (IsWindow(window.Handle()))
            DestroyWindow(window.Handle());
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    static HWND ControlOf(const MainWindow &mainWindow, std::string_view array, int index)
    {
        return mainWindow.ControlWindow(layout::Find(array, index));
    }
    HWND Control(std::string_view array, int index) const
    {
        return ControlOf(window, array, index);
    }
    HWND Field(int index) const { return Control("Text2", index); }

    // The window's frame around the layout's client area at that DPI.
    SIZE FrameSizeAt(UINT dpi) const
    {
        RECT frame{0, 0, MulDiv(layout::MainWindow.clientWidth, static_cast<int>(dpi), 1440),
                   MulDiv(layout::MainWindow.clientHeight, static_cast<int>(dpi), 1440)};
        AdjustWindowRectExForDpi(
            &frame, static_cast<DWORD>(GetWindowLongPtrW(window.Handle(), GWL_STYLE)), FALSE,
            static_cast<DWORD>(GetWindowLongPtrW(window.Handle(), GWL_EXSTYLE)), dpi);
        return {frame.right - frame.left, frame.bottom - frame.top};
    }

    // As the message loop hands over what arrives from the keyboard or the mouse.
    void Deliver(HWND target, UINT message, WPARAM wParam, LPARAM lParam = 0)
    {
        MSG arrived{target, message, wParam, lParam, GetTickCount(), {}};
        window.Deliver(arrived);
        Pump();
    }

    void Pump()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                quitPosted = true;
            else
                window.Deliver(message);
        }
    }

    void Type(HWND field, std::wstring_view text)
    {
        for (wchar_t character : text)
            Deliver(field, WM_CHAR, character, 1);
    }

    // Selects the whole text, as a user does with the mouse, and types over it.
    void TypeOver(HWND field, std::wstring_view text)
    {
        SetFocus(field);
        Edit_SetSel(field, 0, -1);
        Type(field, text);
    }

    bool SetClipboardText(std::wstring_view text)
    {
        if (!OpenClipboard(window.Handle()))
            return false;
        EmptyClipboard();
        const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        std::memcpy(GlobalLock(memory), text.data(), text.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        const bool set = SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
        return set;
    }

    void Click(int command1Index)
    {
        SendMessageW(Control("Command1", command1Index), BM_CLICK, 0, 0);
        Pump();
    }

    std::vector<std::wstring> Lines() const
    {
        const HWND list = Control("List1", 0);
        std::vector<std::wstring> lines;
        for (int line = 0; line < ListBox_GetCount(list); ++line) {
            std::wstring text(static_cast<std::size_t>(ListBox_GetTextLen(list, line)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(ListBox_GetText(list, line, text.data())));
            lines.push_back(text);
        }
        return lines;
    }

    void PressKey(HWND target, WPARAM key)
    {
        Deliver(target, WM_KEYDOWN, key);
        Deliver(GetFocus(), WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
    }

    std::vector<std::wstring> reported;
    std::vector<HWND> reportedOwners;
    std::vector<std::wstring> announced; // through UI Automation, where Windows has it
    bool quitPosted = false;
    bool highContrast = false; // what the window is told when it asks
    MainWindow window;
};

const std::vector<std::wstring> LinesFrom100To200 = {
    L" 120 =  11* 10 +  10",
    L" 143 =  12* 11 +  11",
    L" 168 =  13* 12 +  12",
    L" 195 =  14* 13 +  13",
};

// The window's cases paste at a caret; a selection is replaced by what fits in its place.
TEST_F(MainWindowTest, PasteOverASelectionKeepsWhatFitsInItsPlace)
{
    SetWindowTextW(Field(0), L"1234");
    Edit_SetSel(Field(0), 1, 3);
    ASSERT_TRUE(SetClipboardText(L"abcdef"));
    Deliver(Field(0), WM_PASTE, 0);
    EXPECT_EQ(WindowText(Field(0)), L"1ab4");
}

// Ctrl+V and Shift+Insert reach the edit control as keys, not as WM_PASTE.
TEST_F(MainWindowTest, PasteByKeyKeepsWhatAPasteKeeps)
{
    ASSERT_TRUE(SetClipboardText(L"123😀"));
    SetFocus(Field(0));
    Deliver(Field(0), WM_CHAR, 'V' - '@');
    EXPECT_EQ(WindowText(Field(0)), L"123");

    SetFocus(Field(1));
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    Deliver(Field(1), WM_KEYDOWN, VK_INSERT);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(WindowText(Field(1)), L"123");
}

TEST_F(MainWindowTest, TypedCharacterOfTwoHalvesGoesInWholeOrNotAtAll)
{
    TypeOver(Field(0), L"123😀");
    EXPECT_EQ(WindowText(Field(0)), L"123");
    TypeOver(Field(0), L"12😀");
    EXPECT_EQ(WindowText(Field(0)), L"12😀");
}

// An emoji picker or an input method for another script commits its text as a result string.
TEST_F(MainWindowTest, InputMethodResultKeepsWhatAPasteKeeps)
{
    SetFocus(Field(0));
    const HIMC context = ImmGetContext(Field(0));
    ASSERT_TRUE(context);
    std::wstring composed = L"123😀";
    const auto bytes = static_cast<DWORD>(composed.size() * sizeof(wchar_t));
    EXPECT_TRUE(ImmSetCompositionStringW(context, SCS_SETSTR, composed.data(), bytes, nullptr, 0));
    EXPECT_TRUE(ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0));
    ImmReleaseContext(Field(0), context);
    Pump();
    EXPECT_EQ(WindowText(Field(0)), L"123");
}

// What another program or a screen reader's command inserts is held to the same rule.
TEST_F(MainWindowTest, ReplacingTheSelectionKeepsWhatAPasteKeeps)
{
    SendMessageW(Field(0), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"1\n2"));
    EXPECT_EQ(WindowText(Field(0)), L"1");
}

TEST_F(MainWindowTest, LockedFieldRefusesAPaste)
{
    window.SetLocked(2, true);
    ASSERT_TRUE(SetClipboardText(L"12"));
    Deliver(Field(2), WM_PASTE, 0);
    EXPECT_EQ(WindowText(Field(2)), L"");
}

TEST_F(MainWindowTest, StatementBoxRefusesTyping)
{
    const HWND statement = Control("Text1", 0);
    const std::wstring before = WindowText(statement);
    Type(statement, L"x");
    Deliver(statement, WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(WindowText(statement), before);
}

TEST_F(MainWindowTest, ProgramSetTextIsKeptWholeAndReadBack)
{
    static const struct {
        const char *description;
        std::string text;
    } cases[] = {
        {"longer than the typing limit", "32000"},
        {"Cyrillic, as UTF-8", "Общо: 4,5"},
        {"empty", ""},
    };
    for (const auto &c : cases) {
        for (int index : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.description) + ", field " + std::to_string(index));
            window.SetText(index, c.text);
            EXPECT_EQ(WindowText(Field(index)), Widen(c.text));
            EXPECT_EQ(window.Text(index), c.text);
        }
    }
    // What the window holds is read as such, whoever put it there.
    SendMessageW(Field(1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"32000"));
    EXPECT_EQ(window.Text(1), "32000");
}

TEST_F(MainWindowTest, SpaceOnAFocusedButtonPressesIt)
{
    Type(Field(0), L"100");
    Type(Field(1), L"200");
    const HWND calculate = Control("Command1", 0);
    SetFocus(calculate);
    Deliver(calculate, WM_KEYDOWN, VK_SPACE);
    Deliver(calculate, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0000001));
    EXPECT_EQ(Lines(), LinesFrom100To200);

    const HWND clear = Control("Command1", 1);
    SetFocus(clear);
    Deliver(clear, WM_KEYDOWN, VK_SPACE);
    Deliver(clear, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0000001));
    EXPECT_TRUE(Lines().empty());
}

TEST_F(MainWindowTest, DecimalSeparatorIsTheUsersAtEachPress)
{
    DecimalSeparatorSetting setting;
    for (const std::wstring separator : {L",", L"\u066B", L"."}) {
        SCOPED_TRACE(Narrow(separator));
        ASSERT_TRUE(DecimalSeparatorSetting::Set(separator));
        ASSERT_EQ(SystemDecimalSeparator(), separator);
        TypeOver(Field(0), L"2.5");
        TypeOver(Field(1), L"9");
        Click(0);
        EXPECT_EQ(WindowText(Field(0)), L"2" + separator + L"5");
        EXPECT_EQ(Lines().size(), 2u);
    }
}

TEST_F(MainWindowTest, TabMovesTheFocusInTabIndexOrder)
{
    std::vector<HWND> expected;
    for (const layout::Control *control : layout::FocusOrder())
        expected.push_back(window.ControlWindow(*control));
    expected.push_back(expected.front()); // and round again

    SetFocus(expected.front());
    std::vector<HWND> visited{GetFocus()};
    for (std::size_t step = 1; step < expected.size(); ++step) {
        Deliver(GetFocus(), WM_KEYDOWN, VK_TAB);
        Deliver(GetFocus(), WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC0000001));
        visited.push_back(GetFocus());
    }
    EXPECT_EQ(visited, expected);

    // Labels take no focus, so the dialog walk never stops on one.
    std::vector<HWND> walked{expected.front()};
    for (std::size_t step = 1; step < expected.size(); ++step)
        walked.push_back(GetNextDlgTabItem(window.Handle(), walked.back(), FALSE));
    EXPECT_EQ(walked, expected);
}

TEST_F(MainWindowTest, EscapeDoesNotCloseTheWindow)
{
    for (const char *array : {"Text1", "Text2", "List1", "Command1"}) {
        SCOPED_TRACE(array);
        const HWND control = Control(array, 0);
        SetFocus(control);
        Deliver(control, WM_KEYDOWN, VK_ESCAPE);
        Deliver(control, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001));
        EXPECT_TRUE(IsWindow(window.Handle()));
        EXPECT_FALSE(quitPosted);
    }
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheMessageLoop)
{
    SendMessageW(window.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window.Handle()));
    EXPECT_EQ(window.Handle(), nullptr);
    Pump();
    EXPECT_TRUE(quitPosted);
}

// An upgrade run by Windows Installer asks the Restart Manager to close the running program,
// which it does through these messages; a session ending sends them too. The window agrees and
// closes at once, so that the new Torvane.exe replaces the old one without a restart.
TEST_F(MainWindowTest, ClosesWhenWindowsAsksItToForAnUpgrade)
{
    static const struct {
        const char *why;
        LPARAM reason;
    } cases[] = {
        {"the Restart Manager", static_cast<LPARAM>(ENDSESSION_CLOSEAPP)},
        {"the user logging off", static_cast<LPARAM>(ENDSESSION_LOGOFF)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        MainWindow another(GetModuleHandleW(nullptr), {.reportError = [](HWND, auto &) {}});
        Type(ControlOf(another, "Text2", 0), L"12");
        EXPECT_TRUE(SendMessageW(another.Handle(), WM_QUERYENDSESSION, 0, c.reason));
        EXPECT_TRUE(IsWindow(another.Handle())) << "closed before the session ends";
        SendMessageW(another.Handle(), WM_ENDSESSION, TRUE, c.reason);
        EXPECT_EQ(another.Handle(), nullptr);
        Pump();
        EXPECT_TRUE(quitPosted);
        quitPosted = false;
    }
    // Another program refused to let the session end: the window stays.
    SendMessageW(window.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP);
    SendMessageW(window.Handle(), WM_ENDSESSION, FALSE, ENDSESSION_CLOSEAPP);
    EXPECT_TRUE(IsWindow(window.Handle()));
    Pump();
    EXPECT_FALSE(quitPosted);
}

TEST_F(MainWindowTest, EachLabelComesJustBeforeTheFieldItNames)
{
    for (const layout::Control &control : layout::Controls) {
        if (control.labelledBy < 0)
            continue;
        SCOPED_TRACE(std::string(control.array) + "(" + std::to_string(control.index) + ")");
        EXPECT_EQ(GetWindow(window.ControlWindow(control), GW_HWNDPREV),
                  Control("Label1", control.labelledBy));
    }
}

TEST_F(MainWindowTest, WindowHasAFixedBorderAndTheCaptionFromTheTable)
{
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window.Handle(), GWL_STYLE));
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_EQ(WindowText(window.Handle()), Widen(layout::MainWindow.caption));
    EXPECT_EQ(SendMessageW(window.Handle(), WM_NCHITTEST, 0,
                           [&] {
                               RECT frame;
                               GetWindowRect(window.Handle(), &frame);
                               return MAKELPARAM(frame.right - 1, frame.bottom - 1);
                           }()),
              HTBORDER);
}

TEST_F(MainWindowTest, ClientAreaIs484By345PixelsAt96Dpi)
{
    ASSERT_EQ(GetDpiForWindow(window.Handle()), 96u);
    RECT client;
    GetClientRect(window.Handle(), &client);
    EXPECT_EQ(client.right, 484);
    EXPECT_EQ(client.bottom, 345);
}

TEST_F(MainWindowTest, StatementWrapsAtTheBoxWidth)
{
    const HWND statement = Control("Text1", 0);
    EXPECT_EQ(WindowText(statement), Widen(layout::Find("Text1", 0).text));
    // Unwrapped, the box counts the twelve lines and the empty one after the last line break.
    EXPECT_GT(Edit_GetLineCount(statement), 13);
}

// Times New Roman is a Roman face of variable pitch. Where it is missing, as on Wine, the text
// must still come in a serif face of the table's character set, not in the default sans-serif
// one.
TEST_F(MainWindowTest, TextIsInARomanFaceWhereTheTablesFaceIsMissing)
{
    const HWND statement = Control("Text1", 0);
    const HDC dc = GetDC(statement);
    const HFONT previous = SelectFont(dc, GetWindowFont(statement));
    TEXTMETRICW metrics{};
    const bool measured = GetTextMetricsW(dc, &metrics);
    wchar_t face[LF_FACESIZE]{};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectFont(dc, previous);
    ReleaseDC(statement, dc);
    ASSERT_TRUE(measured);
    EXPECT_EQ(metrics.tmPitchAndFamily & 0xF0, FF_ROMAN) << Narrow(face);
    EXPECT_EQ(metrics.tmCharSet, layout::WindowFont.characterSet) << Narrow(face);
}

// Every control where the table puts it, in the table's font, at that DPI.
void ExpectControlsLaidOutAt(const MainWindow &window, UINT dpi)
{
    const auto scale = [dpi](int twips) {
        return MulDiv(twips, static_cast<int>(dpi), layout::TwipsPerInch);
    };
    for (const layout::Control &control : layout::Controls) {
        SCOPED_TRACE(std::string(control.array) + "(" + std::to_string(control.index) + ")");
        const HWND child = window.ControlWindow(control);
        const RECT rect = RectInParent(child);
        EXPECT_EQ(rect.left, scale(control.left));
        EXPECT_EQ(rect.top, scale(control.top));
        EXPECT_EQ(rect.right - rect.left, scale(control.width));
        EXPECT_EQ(rect.bottom - rect.top, scale(control.height));

        LOGFONTW font{};
        ASSERT_TRUE(GetObjectW(GetWindowFont(child), sizeof font, &font));
        EXPECT_EQ(font.lfHeight, -MulDiv(layout::WindowFont.pointSize, static_cast<int>(dpi), 72));
        EXPECT_EQ(font.lfWeight, layout::WindowFont.weight);
        EXPECT_EQ(font.lfCharSet, layout::WindowFont.characterSet);
        EXPECT_EQ(Narrow(font.lfFaceName), layout::WindowFont.face);
    }
}

TEST_F(MainWindowTest, ControlsFollowTheWindowDpi)
{
    const auto check = [this](UINT dpi) { ExpectControlsLaidOutAt(window, dpi); };
    {
        SCOPED_TRACE("at start");
        check(GetDpiForWindow(window.Handle()));
    }
    for (UINT dpi : {120u, 144u, 96u}) {
        SCOPED_TRACE(dpi);
        RECT suggested{40, 30, 40 + MulDiv(500, static_cast<int>(dpi), 96),
                       30 + MulDiv(380, static_cast<int>(dpi), 96)};
        SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        // Placed where suggested, but sized for the layout, whatever size was suggested. Wine
        // draws the frame at the system's DPI, so only the frame's size can be compared here;
        // the client area is compared at the prefix's DPI, at start.
        RECT frame;
        GetWindowRect(window.Handle(), &frame);
        EXPECT_EQ(frame.left, suggested.left);
        EXPECT_EQ(frame.top, suggested.top);
        EXPECT_EQ(frame.right - frame.left, FrameSizeAt(dpi).cx);
        EXPECT_EQ(frame.bottom - frame.top, FrameSizeAt(dpi).cy);
        check(dpi);
    }
}

TEST_F(MainWindowTest, ControlsShowTheTableColours)
{
    const COLORREF systemWindow = GetSysColor(COLOR_WINDOW);
    const auto tableColour = [](std::string_view array, int index) {
        const layout::Rgb rgb = *layout::Find(array, index).background;
        return RGB(rgb.red, rgb.green, rgb.blue);
    };
    const auto background = layout::MainWindow.background;
    window.SetLocked(0, true);

    static const struct {
        const char *array;
        int index;
    } tableColoured[] = {
        {"Command1", 0}, {"Command1", 1}, {"Label1", 0},
        {"Label1", 1},   {"Label1", 2},   {"Label1", 3},
    };
    for (const auto &c : tableColoured) {
        SCOPED_TRACE(std::string(c.array) + "(" + std::to_string(c.index) + ")");
        const HWND control = Control(c.array, c.index);
        RECT client;
        GetClientRect(control, &client);
        // Below the caption, inside a button's edge (and the default button's frame), outside
        // its focus rectangle.
        const POINT beside{4, client.bottom - 4};
        EXPECT_EQ(PaintedColour(control, beside), tableColour(c.array, c.index));
    }

    static const struct {
        const char *array;
        int index;
        const char *why;
    } systemColoured[] = {
        {"Text1", 0, "read-only multi-line"},
        {"Text2", 0, "locked just now"},
        {"Text2", 2, "unlocked at load"},
        {"List1", 0, "list"},
    };
    for (const auto &c : systemColoured) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PaintedColour(Control(c.array, c.index), {0, 1}), systemWindow);
    }

    EXPECT_EQ(PaintedColour(window.Handle(), {2, 2}),
              RGB(background.red, background.green, background.blue));
}

// As on a dialog, the button that Enter would press wears a frame in the window-frame colour.
TEST_F(MainWindowTest, ButtonThatEnterPressesIsFramed)
{
    static const struct {
        const char *focusOn;
        int focusIndex;
        int framed;
    } cases[] = {
        {"Text2", 0, 0},
        {"Command1", 1, 1},
        {"Command1", 0, 0},
        {"List1", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.focusOn) + "(" + std::to_string(c.focusIndex) + ")");
        SetFocus(Control(c.focusOn, c.focusIndex));
        Pump();
        for (int index : {0, 1}) {
            SCOPED_TRACE(index);
            const Painting painting = Paint(Control("Command1", index));
            const bool framed =
                painting.At({0, 0}) == GetSysColor(COLOR_WINDOWFRAME) &&
                painting.At({painting.width / 2, 0}) == GetSysColor(COLOR_WINDOWFRAME);
            EXPECT_EQ(framed, index == c.framed);
        }
    }
}

// The second click of a double click reaches an owner-drawn button as a double click of its
// own: it must push the button and press it on release like any other click.
TEST_F(MainWindowTest, EveryClickOfAQuickPairIsAPress)
{
    Type(Field(1), L"9e99"); // each press of «Изчисли» then reports the overflow
    const HWND calculate = Control("Command1", 0);
    RECT button;
    GetWindowRect(calculate, &button);
    ASSERT_TRUE(SetCursorPos((button.left + button.right) / 2, (button.top + button.bottom) / 2));
    Pump();
    const auto mouse = [this](DWORD flags) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flags;
        ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
        Pump();
    };
    mouse(MOUSEEVENTF_LEFTDOWN);
    mouse(MOUSEEVENTF_LEFTUP);
    ASSERT_EQ(reported.size(), 1u) << "the first click";
    mouse(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(Button_GetState(calculate) & BST_PUSHED);
    mouse(MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(MainWindowTest, ArrowKeysMoveTheFocusOnlyWhereTabGoes)
{
    std::vector<HWND> focusable;
    for (const layout::Control *control : layout::FocusOrder())
        focusable.push_back(window.ControlWindow(*control));
    for (const layout::Control *control : layout::FocusOrder()) {
        for (WPARAM arrow : {VK_RIGHT, VK_DOWN, VK_LEFT, VK_UP}) {
            SCOPED_TRACE(std::string(control->array) + "(" + std::to_string(control->index) +
                         "), key " + std::to_string(arrow));
            const HWND start = window.ControlWindow(*control);
            SetFocus(start);
            PressKey(start, arrow);
            EXPECT_NE(std::find(focusable.begin(), focusable.end(), GetFocus()), focusable.end());
        }
    }
}

// A press writes the bounds back: where a field already shows that text, its caret and
// selection stay where the user left them and it is not drawn again; a new text replaces it.
TEST_F(MainWindowTest, FieldThatAlreadyShowsTheTextIsLeftAsItIs)
{
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        const HWND field = Field(index);
        window.SetText(index, "123");
        Edit_SetSel(field, 1, 2);
        UpdateWindow(field);
        window.SetText(index, "123");
        EXPECT_FALSE(GetUpdateRect(field, nullptr, FALSE));
        DWORD start = 0, end = 0;
        SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 1u);
        EXPECT_EQ(end, 2u);
        window.SetText(index, "45");
        EXPECT_EQ(WindowText(field), L"45");
        EXPECT_TRUE(GetUpdateRect(field, nullptr, FALSE));
    }
}

TEST_F(MainWindowTest, ScreenReadersHearEveryControlByItsNameInReadingOrder)
{
    std::vector<HWND> controls;
    for (const cases::Heard &heard : cases::ReadAloud()) {
        SCOPED_TRACE(heard.control);
        const HWND control = window.ControlWindow(*rules::Named(heard.control));
        controls.push_back(control);
        IAccessible *object = nullptr;
        ASSERT_TRUE(AccessibleObjectFromWindow);
        ASSERT_EQ(AccessibleObjectFromWindow(control, OBJID_CLIENT, __uuidof(IAccessible),
                                             reinterpret_cast<void **>(&object)),
                  S_OK);
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        EXPECT_EQ(object->get_accName(self, &name), S_OK);
        EXPECT_EQ(std::wstring(name ? name : L"(none)"), Widen(heard.name));
        SysFreeString(name);
        object->Release();
    }
    // Screen readers walk the z-order, as Tab does.
    std::vector<HWND> zOrder;
    for (HWND child = GetWindow(controls.front(), GW_HWNDFIRST); child;
         child = GetWindow(child, GW_HWNDNEXT))
        zOrder.push_back(child);
    EXPECT_EQ(zOrder, controls);
}

// What a WinEvent hook in this process sees: screen readers outside it hear the same.
class WinEventsSeen {
public:
    struct Event {
        DWORD event;
        HWND window;
        LONG object;
        LONG child;
        bool operator==(const Event &) const = default;
    };

    WinEventsSeen()
    {
        seen_ = &events;
        hook_ = SetWinEventHook(EVENT_MIN, EVENT_MAX, GetModuleHandleW(nullptr), Record,
                                GetCurrentProcessId(), 0, WINEVENT_INCONTEXT);
    }
    ~WinEventsSeen()
    {
        UnhookWinEvent(hook_);
        seen_ = nullptr;
    }
    WinEventsSeen(const WinEventsSeen &) = delete;
    WinEventsSeen &operator=(const WinEventsSeen &) = delete;

    bool Hooked() const { return hook_ != nullptr; }
    bool Saw(const Event &event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    std::vector<Event> events;

private:
    static void CALLBACK Record(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child,
                                DWORD, DWORD)
    {
        if (seen_)
            seen_->push_back({event, window, object, child});
    }

    static inline std::vector<Event> *seen_ = nullptr;
    HWINEVENTHOOK hook_ = nullptr;
};

std::string Describe(const WinEventsSeen::Event &event)
{
    return "event " + std::to_string(event.event) + " on " +
           std::to_string(reinterpret_cast<UINT_PTR>(event.window)) + " child " +
           std::to_string(event.child);
}

// Every press tells screen readers that the list was rebuilt and the total changed, and says
// what it did; the focus stays where the press came from.
TEST_F(MainWindowTest, ScreenReadersAreToldWhatEveryPressDid)
{
    const HWND list = Control("List1", 0);
    const HWND total = Field(2);
    static const struct {
        const char *what;
        const wchar_t *end;
        int command1Index; // -1: Enter in the end field
        std::wstring announced;
    } cases[] = {
        {"a click on «Изчисли»", L"200", 0, L"Общо: 4"},
        {"the same once more", L"200", 0, L"Общо: 4"},
        {"Enter in the end field", L"200", -1, L"Общо: 4"},
        {"nothing found", L"110", 0, L"Общо: 0"},
        {"«Изтрий»", L"200", 1, L"Прозорецът е изчистен."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TypeOver(Field(0), L"100");
        TypeOver(Field(1), c.end);
        announced.clear();
        WinEventsSeen seen;
        ASSERT_TRUE(seen.Hooked());
        if (c.command1Index < 0)
            PressKey(Field(1), VK_RETURN);
        else
            Click(c.command1Index);
        for (const auto &expected :
             {WinEventsSeen::Event{EVENT_OBJECT_REORDER, list, OBJID_CLIENT, CHILDID_SELF},
              WinEventsSeen::Event{EVENT_OBJECT_VALUECHANGE, total, OBJID_CLIENT, CHILDID_SELF}})
            EXPECT_TRUE(seen.Saw(expected)) << Describe(expected);
        EXPECT_EQ(announced, std::vector<std::wstring>{c.announced});
        EXPECT_EQ(GetFocus(),
                  c.command1Index < 0 ? Field(1) : Control("Command1", c.command1Index));
    }

    // A refused end value changes nothing: the message box tells it, nothing else does.
    TypeOver(Field(1), L"-4e4");
    announced.clear();
    WinEventsSeen seen;
    Click(0);
    EXPECT_EQ(reported, std::vector<std::wstring>{Widen(rules::OverflowMessage)});
    EXPECT_TRUE(announced.empty());
    EXPECT_FALSE(seen.Saw({EVENT_OBJECT_REORDER, list, OBJID_CLIENT, CHILDID_SELF}));
}

// After a press the first line is the list's current and selected one, so that entering the
// list reads it and Down goes on to the second; Enter in the list makes it the focused item.
TEST_F(MainWindowTest, FirstLineIsCurrentAfterAPress)
{
    const HWND list = Control("List1", 0);
    Type(Field(0), L"100");
    Type(Field(1), L"200");
    Click(0);
    EXPECT_EQ(ListBox_GetCurSel(list), 0);
    EXPECT_EQ(ListBox_GetCaretIndex(list), 0);

    SetFocus(list);
    PressKey(list, VK_DOWN);
    EXPECT_EQ(ListBox_GetCurSel(list), 1);

    WinEventsSeen seen;
    PressKey(list, VK_RETURN);
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(ListBox_GetCurSel(list), 0);
    EXPECT_TRUE(seen.Saw({EVENT_OBJECT_FOCUS, list, OBJID_CLIENT, 1}));

    // The selection stays when the focus leaves the list, and a clearing empties it.
    SetFocus(Field(0));
    EXPECT_EQ(ListBox_GetCurSel(list), 0);
    Click(1);
    EXPECT_EQ(ListBox_GetCurSel(list), LB_ERR);
}

// A press holds back the list's drawing while it fills the list; it must draw the lines again
// when done, also after refusing an end value.
TEST_F(MainWindowTest, ListDrawsItsLinesAfterAPress)
{
    const HWND list = Control("List1", 0);
    Type(Field(0), L"100");
    for (const std::wstring end : {L"200", L"9e99"}) {
        SCOPED_TRACE(Narrow(end));
        TypeOver(Field(1), end);
        Click(0);
        ASSERT_EQ(Lines(), LinesFrom100To200);
        EXPECT_TRUE(Paint(list).Has(GetSysColor(COLOR_WINDOWTEXT)));
    }
}

TEST_F(MainWindowTest, TableFillsKeepTheirTextReadableUnderADarkScheme)
{
    SystemColours colours;
    SystemColours::Set(HighContrastBlack); // dark, but high contrast itself is off
    Pump();
    for (const char *array : {"Command1", "Label1"}) {
        for (int index : {0, 1}) {
            SCOPED_TRACE(std::string(array) + "(" + std::to_string(index) + ")");
            const Painting painting = Paint(Control(array, index)).Inside(3);
            EXPECT_TRUE(painting.Has(RGB(0, 0, 0)));
            EXPECT_FALSE(painting.Has(RGB(255, 255, 255)));
        }
    }
}

TEST_F(MainWindowTest, HighContrastTakesTheSystemColoursThroughout)
{
    SystemColours colours;
    SystemColours::Set(HighContrastBlack);
    const auto tableColour = [](const layout::Rgb &rgb) {
        return RGB(rgb.red, rgb.green, rgb.blue);
    };
    // Windows announces the switch both ways; the window must heed either.
    static const struct {
        const char *message;
        UINT id;
        WPARAM wParam;
    } announcements[] = {
        {"WM_SETTINGCHANGE", WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST},
        {"WM_SYSCOLORCHANGE", WM_SYSCOLORCHANGE, 0},
    };
    for (const auto &announcement : announcements) {
        SCOPED_TRACE(announcement.message);
        highContrast = true;
        SendMessageW(window.Handle(), announcement.id, announcement.wParam, 0);
        EXPECT_EQ(PaintedColour(window.Handle(), {2, 2}), RGB(0, 0, 0));
        for (const char *array : {"Command1", "Label1"}) {
            SCOPED_TRACE(array);
            const Painting painting = Paint(Control(array, 0)).Inside(3);
            EXPECT_EQ(painting.At({1, 1}), RGB(0, 0, 0));
            EXPECT_TRUE(painting.Has(RGB(255, 255, 255)));
        }

        highContrast = false;
        SendMessageW(window.Handle(), announcement.id, announcement.wParam, 0);
        EXPECT_EQ(PaintedColour(window.Handle(), {2, 2}),
                  tableColour(layout::MainWindow.background));
        EXPECT_EQ(PaintedColour(Control("Label1", 0), {3, 3}),
                  tableColour(*layout::Find("Label1", 0).background));
    }
}

TEST_F(MainWindowTest, FocusComesBackWhenTheWindowIsActivatedAgain)
{
    const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                       0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(other);
    SetActiveWindow(window.Handle());
    SetFocus(Field(1));
    SetActiveWindow(other);
    Pump();
    ASSERT_NE(GetFocus(), Field(1));
    SetActiveWindow(window.Handle());
    Pump();
    EXPECT_EQ(GetFocus(), Field(1));
    DestroyWindow(other);
}

// The size of an icon's picture, and whether it has soft edges: an alpha channel with values
// between clear and opaque, which only the 32-bit images have.
struct IconPicture {
    int width = 0;
    int height = 0;
    bool softEdges = false;
};

IconPicture PictureOf(HICON icon)
{
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return {};
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    IconPicture picture{bitmap.bmWidth, bitmap.bmHeight, false};
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.bmWidth;
    format.bmiHeader.biHeight = -bitmap.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<RGBQUAD> pixels(static_cast<std::size_t>(bitmap.bmWidth * bitmap.bmHeight));
    const HDC screen = GetDC(nullptr);
    GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight), pixels.data(), &format,
              DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    picture.softEdges = std::any_of(pixels.begin(), pixels.end(), [](const RGBQUAD &pixel) {
        return pixel.rgbReserved > 0 && pixel.rgbReserved < 255;
    });
    DeleteBitmap(info.hbmColor);
    DeleteBitmap(info.hbmMask);
    return picture;
}

// The window's two icons, with the system metrics that give their sizes.
struct WindowIcon {
    const char *which;
    WPARAM type;
    int width;
    int height;
};
constexpr WindowIcon WindowIcons[] = {
    {"small", ICON_SMALL, SM_CXSMICON, SM_CYSMICON},
    {"big", ICON_BIG, SM_CXICON, SM_CYICON},
};

TEST_F(MainWindowTest, IconsAreDrawnForTheWindowDpi)
{
    const auto check = [this](UINT dpi) {
        for (const WindowIcon &icon : WindowIcons) {
            SCOPED_TRACE(icon.which);
            const IconPicture picture = PictureOf(
                reinterpret_cast<HICON>(SendMessageW(window.Handle(), WM_GETICON, icon.type, 0)));
            EXPECT_EQ(picture.width, GetSystemMetricsForDpi(icon.width, dpi));
            EXPECT_EQ(picture.height, GetSystemMetricsForDpi(icon.height, dpi));
            EXPECT_TRUE(picture.softEdges);
        }
    };
    {
        SCOPED_TRACE("at start");
        check(GetDpiForWindow(window.Handle()));
    }
    for (UINT dpi : {120u, 144u, 192u, 96u}) {
        SCOPED_TRACE(dpi);
        RECT suggested{0, 0, 600, 500};
        SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        check(dpi);
    }
}

TEST_F(MainWindowTest, StartsAtTheSystemDpi)
{
    const UINT dpi = GetDpiForSystem();
    if (const char *prefixDpi = std::getenv("TORVANE_TEST_DPI")) { // in a prefix of that DPI
        EXPECT_EQ(dpi, std::stoul(prefixDpi));
    }
    EXPECT_EQ(GetDpiForWindow(window.Handle()), dpi);
    RECT client;
    GetClientRect(window.Handle(), &client);
    EXPECT_EQ(client.right, MulDiv(layout::MainWindow.clientWidth, static_cast<int>(dpi), 1440));
    EXPECT_EQ(client.bottom, MulDiv(layout::MainWindow.clientHeight, static_cast<int>(dpi), 1440));
}

TEST_F(MainWindowTest, AsksForTheFrameOfTheLayoutAtANewDpi)
{
    for (UINT dpi : {96u, 120u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        SIZE size{};
        EXPECT_TRUE(SendMessageW(window.Handle(), GetDpiScaledSizeMessage, dpi,
                                 reinterpret_cast<LPARAM>(&size)));
        EXPECT_EQ(size.cx, FrameSizeAt(dpi).cx);
        EXPECT_EQ(size.cy, FrameSizeAt(dpi).cy);
    }
}

std::wstring ClipboardText()
{
    if (!OpenClipboard(nullptr))
        return L"(the clipboard could not be opened)";
    std::wstring text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *characters = static_cast<const wchar_t *>(GlobalLock(data))) {
            text = characters;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

const std::wstring Untouched = L"what the clipboard held before";

// The keys held down as far as the window can tell (GetKeyState), for one test.
class KeysHeld {
public:
    explicit KeysHeld(std::initializer_list<int> keys)
    {
        GetKeyboardState(original_);
        BYTE state[256];
        std::memcpy(state, original_, sizeof state);
        for (int key : keys)
            state[key] = 0x80;
        SetKeyboardState(state);
    }
    ~KeysHeld() { SetKeyboardState(original_); }
    KeysHeld(const KeysHeld &) = delete;
    KeysHeld &operator=(const KeysHeld &) = delete;

private:
    BYTE original_[256]{};
};

// What a popup menu showed while it was open, read from the owner's WM_ENTERIDLE, which the
// menu's loop sends once it waits for input; then the keys that choose an item and close it.
struct ShownMenu {
    std::wstring chosen; // the item chosen by the arrow keys and Enter, then Escape
    bool opened = false;
    std::vector<std::wstring> texts;
    std::vector<bool> enabled;
    RECT place{};

    static LRESULT CALLBACK Watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR self)
    {
        auto &shown = *reinterpret_cast<ShownMenu *>(self);
        if (message == WM_ENTERIDLE && wParam == MSGF_MENU && !shown.opened && lParam) {
            shown.opened = true;
            const auto popup = reinterpret_cast<HWND>(lParam);
            GetWindowRect(popup, &shown.place);
            const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
            for (int item = 0; item < GetMenuItemCount(menu); ++item) {
                wchar_t text[64]{};
                GetMenuStringW(menu, static_cast<UINT>(item), text, 64, MF_BYPOSITION);
                shown.texts.push_back(text);
                shown.enabled.push_back(
                    !(GetMenuState(menu, static_cast<UINT>(item), MF_BYPOSITION) & MF_GRAYED));
            }
            const auto at = std::find(shown.texts.begin(), shown.texts.end(), shown.chosen);
            const auto position = static_cast<std::size_t>(at - shown.texts.begin());
            if (at != shown.texts.end()) {
                for (std::size_t down = 0; down <= position; ++down)
                    PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
                PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
            }
            // Enter on an unavailable item leaves the menu open; Escape after a chosen one
            // would take the choice back.
            if (at == shown.texts.end() || !shown.enabled[position])
                PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }
};

std::vector<std::wstring> MenuTexts()
{
    std::vector<std::wstring> texts;
    for (const copying::MenuItem &item : copying::Menu)
        texts.push_back(Widen(item.text));
    return texts;
}

std::wstring Joined(const std::vector<std::wstring> &lines)
{
    std::wstring text;
    for (const std::wstring &line : lines)
        text += line + L"\r\n";
    return text;
}

// The window with its list's context menu opened as a user opens it.
class ListMenuFixture : public MainWindowTest {
protected:
    HWND List() const { return Control("List1", 0); }

    enum class Opening { RightClick, MenuKey, ShiftF10 };

    // Opens the list's menu as the user does, and chooses the item shown as `chosen`.
    ShownMenu OpenMenu(Opening opening, std::wstring chosen = {})
    {
        ShownMenu shown;
        shown.chosen = std::move(chosen);
        SetWindowSubclass(window.Handle(), ShownMenu::Watch, 1,
                          reinterpret_cast<DWORD_PTR>(&shown));
        switch (opening) {
        case Opening::RightClick: {
            RECT line{};
            ListBox_GetItemRect(List(), 0, &line);
            const LPARAM at = MAKELPARAM(line.left + 5, (line.top + line.bottom) / 2);
            Deliver(List(), WM_RBUTTONDOWN, MK_RBUTTON, at);
            Deliver(List(), WM_RBUTTONUP, 0, at);
            break;
        }
        case Opening::MenuKey:
            PressKey(List(), VK_APPS);
            break;
        case Opening::ShiftF10: {
            const KeysHeld shift{VK_SHIFT};
            Deliver(List(), WM_SYSKEYDOWN, VK_F10);
            Deliver(List(), WM_SYSKEYUP, VK_F10, static_cast<LPARAM>(0xC0000001));
            break;
        }
        }
        Pump();
        RemoveWindowSubclass(window.Handle(), ShownMenu::Watch, 1);
        return shown;
    }
};

// The window's cases (tests/cases.h), driven by the messages that keys and clicks send.
class WindowCaseTest : public ListMenuFixture,
                       public testing::WithParamInterface<std::size_t>,
                       public cases::Driver {
protected:
    void Type(const layout::Control &field, const std::string &text) override
    {
        TypeOver(ControlWindow(field), Widen(text));
    }

    void TypeAt(const layout::Control &field, int cursor, const std::string &text) override
    {
        MainWindowTest::Type(PlaceCaret(field, cursor), Widen(text));
    }

    void Erase(const layout::Control &field) override
    {
        Deliver(PlaceCaret(field, -1), WM_CHAR, VK_BACK, 1);
    }

    void Paste(const layout::Control &field, int cursor, const std::string &text) override
    {
        ASSERT_TRUE(SetClipboardText(Widen(text)));
        Deliver(PlaceCaret(field, cursor), WM_PASTE, 0);
    }

    void Press(const layout::Control &button) override { Click(button.index); }

    // The keypad's Enter is Return with the extended-key flag.
    void Enter(const layout::Control &focused, bool keypad) override
    {
        const HWND target = ControlWindow(focused);
        SetFocus(target);
        const LPARAM extended = keypad ? LPARAM{1} << 24 : 0;
        Deliver(target, WM_KEYDOWN, VK_RETURN, 1 | extended);
        Deliver(GetFocus(), WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001) | extended);
    }

    cases::Fields ShownFields() override
    {
        cases::Fields fields;
        for (std::size_t index = 0; index < fields.size(); ++index)
            fields[index] = Narrow(WindowText(Field(static_cast<int>(index))));
        return fields;
    }

    std::vector<std::string> ShownLines() override
    {
        std::vector<std::string> lines;
        for (const std::wstring &line : Lines())
            lines.push_back(Narrow(line));
        return lines;
    }

    std::vector<std::string> TakeMessages() override
    {
        std::vector<std::string> messages;
        for (const std::wstring &message : std::exchange(reported, {}))
            messages.push_back(Narrow(message));
        // A message box the window owns is modal to it.
        for (const HWND owner : std::exchange(reportedOwners, {}))
            EXPECT_EQ(owner, window.Handle()) << "the owner of a message box";
        return messages;
    }

    std::string FocusedName() override
    {
        for (const layout::Control &control : layout::Controls)
            if (ControlWindow(control) == GetFocus())
                return rules::Name(control);
        return "";
    }

    std::vector<std::string> TakeAnnouncements() override
    {
        std::vector<std::string> texts;
        for (const std::wstring &text : std::exchange(announced, {}))
            texts.push_back(Narrow(text));
        return texts;
    }

    void Focus(const layout::Control &control) override { SetFocus(ControlWindow(control)); }

    void SelectLine(const layout::Control &list, int line) override
    {
        const HWND shown = ControlWindow(list);
        SetFocus(shown);
        PressKey(shown, VK_HOME);
        for (int down = 0; down < line; ++down)
            PressKey(shown, VK_DOWN);
    }

    void CopyKey(const layout::Control &focused, const std::string &key) override
    {
        const KeysHeld control{VK_CONTROL};
        PressKey(ControlWindow(focused), key == "Insert" ? VK_INSERT : 'C');
    }

    void ChooseFromMenu(const layout::Control &list, const std::string &text) override
    {
        SetFocus(ControlWindow(list));
        OpenMenu(Opening::MenuKey, Widen(text));
    }

    std::vector<std::string> ShownMenu(const layout::Control &list) override
    {
        SetFocus(ControlWindow(list));
        std::vector<std::string> items;
        const ::ShownMenu shown = OpenMenu(Opening::MenuKey);
        for (std::size_t item = 0; item < shown.texts.size(); ++item) {
            const std::string text = Narrow(shown.texts[item]);
            items.push_back(shown.enabled[item] ? text : "(" + text + ")");
        }
        return items;
    }

    void SetClipboard(const std::string &text) override
    {
        ASSERT_TRUE(SetClipboardText(Widen(text)));
    }

    std::string ShownClipboard() override { return Narrow(ClipboardText()); }

    std::string_view ClipboardLineEnd() override { return "\r\n"; }

private:
    HWND ControlWindow(const layout::Control &control) const
    {
        return window.ControlWindow(control);
    }

    HWND PlaceCaret(const layout::Control &field, int cursor)
    {
        const HWND edit = ControlWindow(field);
        SetFocus(edit);
        const int at = cursor < 0 ? GetWindowTextLengthW(edit) : cursor;
        Edit_SetSel(edit, at, at);
        return edit;
    }
};

TEST_P(WindowCaseTest, ShowsWhatTheCaseExpects)
{
    const cases::Case &c = cases::Table()[GetParam()];
    DecimalSeparatorSetting setting;
    ASSERT_TRUE(DecimalSeparatorSetting::Set(c.separator == cases::Separator::Comma ? L"," : L"."));
    for (const std::string &difference : cases::Run(*this, c))
        ADD_FAILURE() << difference;
}

// Test names in CamelCase from the cases' names: "overflow: huge exponent", OverflowHugeExponent.
std::string TestName(const testing::TestParamInfo<std::size_t> &info)
{
    std::string name;
    bool wordStarts = true;
    for (char c : cases::Table()[info.param].name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool kept = letter || (c >= '0' && c <= '9') || c == '_';
        if (kept)
            name += wordStarts && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStarts = !kept;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, WindowCaseTest,
                         testing::Range<std::size_t>(0, cases::Table().size()), TestName);

// A window whose list fails while the form writes its lines.
class FailingListWindow : public MainWindow {
public:
    using MainWindow::MainWindow;
    void AddItem(const std::string &) override { throw std::runtime_error("list failed"); }
};

// Nothing thrown inside the window may end the program: a failing press and a failing message
// are both reported, and the window goes on.
TEST(MainWindowFailure, AnyOtherFailureIsReportedAndTheWindowGoesOn)
{
    std::vector<std::wstring> reported;
    int coloursAsked = 0;
    MainWindow::Seams seams;
    seams.reportError = [&reported](HWND, const std::wstring &message) {
        reported.push_back(message);
    };
    seams.highContrast = [&coloursAsked]() -> bool {
        if (++coloursAsked > 1)
            throw std::bad_alloc();
        return false;
    };
    FailingListWindow window(GetModuleHandleW(nullptr), seams);
    window.Show(SW_SHOWNORMAL);
    const auto click = [&window](int index) {
        SendMessageW(window.ControlWindow(layout::Find("Command1", index)), BM_CLICK, 0, 0);
    };
    window.SetText(Torvane::StartField, "100");
    window.SetText(Torvane::EndField, "200");

    click(Torvane::CalculateButton);
    EXPECT_EQ(reported, std::vector<std::wstring>{Widen(rules::UnexpectedErrorMessage)});
    click(Torvane::ClearButton);
    EXPECT_EQ(window.Text(Torvane::StartField), "");

    SendMessageW(window.Handle(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported.back(), Widen(rules::UnexpectedErrorMessage));
    EXPECT_TRUE(IsWindow(window.Handle()));

    DestroyWindow(window.Handle());
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// Windows 7 to Windows 10 1511, whose USER32 has no per-window DPI functions: the window takes
// the screen's DPI, which Windows gives a program that declares itself DPI-aware, and the frame
// and icon sizes of the system metrics.
class MainWindowWithoutPerWindowDpi : public MainWindowTest {
protected:
    MainWindowWithoutPerWindowDpi() : MainWindowTest(DpiFunctions{}) {}

    static UINT ScreenDpi()
    {
        const HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        return static_cast<UINT>(dpi);
    }
};

TEST_F(MainWindowWithoutPerWindowDpi, LaysOutAtTheScreenDpi)
{
    const UINT dpi = ScreenDpi();
    if (const char *prefixDpi = std::getenv("TORVANE_TEST_DPI")) { // in a prefix of that DPI
        EXPECT_EQ(dpi, std::stoul(prefixDpi));
    }
    RECT client;
    GetClientRect(window.Handle(), &client);
    EXPECT_EQ(client.right, MulDiv(layout::MainWindow.clientWidth, static_cast<int>(dpi), 1440));
    EXPECT_EQ(client.bottom, MulDiv(layout::MainWindow.clientHeight, static_cast<int>(dpi), 1440));
    ExpectControlsLaidOutAt(window, dpi);

    RECT frame = client;
    ASSERT_TRUE(AdjustWindowRectEx(
        &frame, static_cast<DWORD>(GetWindowLongPtrW(window.Handle(), GWL_STYLE)), FALSE,
        static_cast<DWORD>(GetWindowLongPtrW(window.Handle(), GWL_EXSTYLE))));
    RECT placed;
    GetWindowRect(window.Handle(), &placed);
    EXPECT_EQ(placed.right - placed.left, frame.right - frame.left);
    EXPECT_EQ(placed.bottom - placed.top, frame.bottom - frame.top);

    for (const WindowIcon &icon : WindowIcons) {
        SCOPED_TRACE(icon.which);
        const IconPicture picture = PictureOf(
            reinterpret_cast<HICON>(SendMessageW(window.Handle(), WM_GETICON, icon.type, 0)));
        EXPECT_EQ(picture.width, GetSystemMetrics(icon.width));
        EXPECT_EQ(picture.height, GetSystemMetrics(icon.height));
    }
}

// The text is drawn in a font of the screen's DPI, not in one of 96 DPI that would then need
// stretching: the inked rows of the caption «Информатика - …», from the top of «ф» to the
// foot of «р», span about nine tenths of the font's height in pixels.
TEST_F(MainWindowWithoutPerWindowDpi, DrawsItsTextAtTheScreenDpi)
{
    const int fontPixels = MulDiv(layout::WindowFont.pointSize, static_cast<int>(ScreenDpi()), 72);
    const Painting painting = Paint(Control("Label1", 0));
    const int height = static_cast<int>(painting.pixels.size()) / painting.width;
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < painting.width; ++x) {
            const COLORREF pixel = painting.At({x, y});
            if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 3 * 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    const int inked = bottom - top + 1;
    EXPECT_GE(inked * 10, fontPixels * 8) << inked << " rows for a font of " << fontPixels;
    EXPECT_LE(inked * 10, fontPixels * 11) << inked << " rows for a font of " << fontPixels;
}

TEST(MainWindowStart, RefusedControlFailsTheStartWithItsError)
{
    int created = 0;
    MainWindow::Seams seams;
    seams.reportError = [](HWND, const std::wstring &) {};
    seams.createControl = [&created](auto... arguments) -> HWND {
        if (++created == 4) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        return CreateWindowExW(arguments...);
    };
    try {
        MainWindow window(GetModuleHandleW(nullptr), seams);
        ADD_FAILURE() << "the window was created";
    } catch (const std::system_error &error) {
        EXPECT_EQ(error.code().value(), ERROR_NOT_ENOUGH_MEMORY);
    }
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

TEST(MainWindowStart, FailedStartIsToldInBulgarianAndEndsWithAnError)
{
    std::vector<std::wstring> reported;
    std::vector<HWND> owners;
    MainWindow::Seams seams;
    seams.reportError = [&](HWND owner, const std::wstring &message) {
        owners.push_back(owner);
        reported.push_back(message);
    };
    seams.createControl = [](auto...) -> HWND {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    };
    EXPECT_NE(RunProgram(GetModuleHandleW(nullptr), SW_HIDE, seams), 0);
    EXPECT_EQ(reported, std::vector<std::wstring>{Widen(rules::StartFailedMessage)});
    EXPECT_EQ(owners, std::vector<HWND>{nullptr});
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// GetMessageW's calling convention, which a lambda has not on 32-bit Windows.
BOOL WINAPI FailingGetMessage(MSG *, HWND, UINT, UINT)
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
}

TEST(MainWindowStart, FailingMessageQueueEndsWithAnError)
{
    MainWindow::Seams seams;
    seams.reportError = [](HWND, const std::wstring &) {};
    EXPECT_NE(RunProgram(GetModuleHandleW(nullptr), SW_HIDE, seams, FailingGetMessage), 0);
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// Writes through a null pointer that the compiler cannot see is null: an access violation.
void WriteThroughNull()
{
    volatile int *volatile nowhere = nullptr;
    *nowhere = 1;
}

void ThrowFromWindowProcedure()
{
    throw std::runtime_error("no control");
}

// An enumeration callback's calling convention, which a lambda has not on 32-bit Windows.
BOOL CALLBACK CollectMainWindow(HWND window, LPARAM list)
{
    wchar_t className[32]{};
    GetClassNameW(window, className, 32);
    if (std::wstring_view(className) == L"Torvane")
        reinterpret_cast<std::vector<HWND> *>(list)->push_back(window);
    return TRUE;
}

// Every top-level window of this thread that is a main window, finished or not.
std::vector<HWND> MainWindowsOfThisThread()
{
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), CollectMainWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// A fault in the middle of WM_CREATE. 64-bit Windows, and Wine, swallow an access violation
// in a window procedure and let CreateWindowExW return the window as it was when the fault
// came: no half-made window may be shown, the start fails and says so.
TEST(MainWindowStart, FaultDuringCreationFailsTheStartAndLeavesNoWindow)
{
    struct Fault {
        const char *name;
        void (*raise)();
    };
    for (const Fault &fault : {Fault{"access violation", WriteThroughNull},
                               Fault{"C++ exception", ThrowFromWindowProcedure}}) {
        SCOPED_TRACE(fault.name);
        std::vector<std::wstring> reported;
        int created = 0;
        MainWindow::Seams seams;
        seams.reportError = [&reported](HWND, const std::wstring &message) {
            reported.push_back(message);
        };
        seams.createControl = [&created, &fault](auto... arguments) -> HWND {
            if (++created == 4)
                fault.raise();
            return CreateWindowExW(arguments...);
        };
        // A window that went on would wait for messages: the failing queue ends the wait.
        EXPECT_NE(RunProgram(GetModuleHandleW(nullptr), SW_HIDE, seams, FailingGetMessage), 0);
        EXPECT_EQ(created, 4);
        EXPECT_EQ(reported, std::vector<std::wstring>{Widen(rules::StartFailedMessage)});
        EXPECT_EQ(MainWindowsOfThisThread(), std::vector<HWND>{});
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
}

// One file to copy: every DLL it needs comes with Windows, none with the compiler. And none
// that a file of the same name beside the program could stand in for: Windows loads the
// KnownDLLs from the system folder only, and common controls 6 side by side, as the manifest
// asks.
TEST(TorvaneExecutable, ImportsOnlyDllsOfWindowsThatCannotBePlanted)
{
    const HMODULE image = LoadLibraryExW(L".\\Torvane.exe", nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_TRUE(image) << "run beside Torvane.exe";
    const auto *base = reinterpret_cast<const unsigned char *>(image);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *headers = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    // Windows 7's KnownDLLs (HKLM\System\CurrentControlSet\Control\Session Manager\KnownDLLs)
    // that a Win32 program may import, and the side-by-side one.
    static const std::vector<std::string> safe = {
        "ADVAPI32.dll", "COMCTL32.dll", "GDI32.dll",    "IMM32.dll",   "KERNEL32.dll",
        "msvcrt.dll",   "OLE32.dll",    "OLEAUT32.dll", "SHELL32.dll", "USER32.dll"};
    const IMAGE_DATA_DIRECTORY &imports =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_GT(imports.Size, 0u);
    wchar_t system[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    std::vector<std::string> names;
    for (const auto *entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
        const std::string name = reinterpret_cast<const char *>(base + entry->Name);
        SCOPED_TRACE(name);
        names.push_back(name);
        EXPECT_NE(GetFileAttributesW((std::wstring(system) + L"\\" + Widen(name)).c_str()),
                  INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(std::any_of(safe.begin(), safe.end(), [&](const std::string &known) {
            return _stricmp(known.c_str(), name.c_str()) == 0;
        }));
    }
    // The imports are read at all: the program cannot run without these.
    EXPECT_NE(std::find(names.begin(), names.end(), "USER32.dll"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "OLEACC.dll"), names.end());
    FreeLibrary(image);
}

// On a terminal server (a lab's, or Remote Desktop) Windows gives a program without the flag
// per-user copies of the Windows folder's files and INI files, as if it were from before 2000.
TEST(TorvaneExecutable, IsMarkedAsAwareOfTerminalServers)
{
    const HMODULE image = LoadLibraryExW(L".\\Torvane.exe", nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_TRUE(image) << "run beside Torvane.exe";
    const auto *base = reinterpret_cast<const unsigned char *>(image);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *headers = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    EXPECT_NE(headers->OptionalHeader.DllCharacteristics &
                  IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE,
              0);
    FreeLibrary(image);
}

// What Windows reads of the manifest: per-monitor awareness on Windows 10 1607 and later (v2
// first, v1 for 1607 itself), system DPI awareness on the earlier versions, which know only
// dpiAware.
TEST(TorvaneExecutable, DeclaresItsDpiAwarenessForEveryWindows)
{
    static const struct {
        const wchar_t *nameSpace;
        const wchar_t *setting;
        const wchar_t *value;
    } cases[] = {
        {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness",
         L"PerMonitorV2, PerMonitor"},
        {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware", L"true"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Narrow(c.setting));
        wchar_t value[64]{};
        SIZE_T written = 0;
        ASSERT_TRUE(QueryActCtxSettingsW(0, nullptr, c.nameSpace, c.setting, value,
                                         std::size(value), &written));
        EXPECT_STREQ(value, c.value);
    }
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
              PerMonitorDpiAware);
}

// Without its entry in the manifest, a Windows runs the program with the behaviour of Vista.
TEST(TorvaneExecutable, NamesEveryWindowFrom7To11AsSupported)
{
    static const struct {
        const char *windows;
        GUID id;
    } cases[] = {
        {"7", {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}}},
        {"8", {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}}},
        {"8.1", {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}}},
        {"10 and 11",
         {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}}},
    };
    // The layout of Windows 10 and of Wine; mingw-w64's headers have that of Windows 7, without
    // the version tested.
    struct Element {
        GUID id;
        ACTCTX_COMPATIBILITY_ELEMENT_TYPE type;
        ULONGLONG maxVersionTested;
    };
    struct Information {
        DWORD elementCount;
        Element elements[8];
    } information{};
    // The activation context that Windows makes from Torvane.exe's manifest as it starts it.
    wchar_t program[MAX_PATH];
    ASSERT_GT(GetFullPathNameW(L"Torvane.exe", MAX_PATH, program, nullptr), 0u);
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = program;
    request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    const HANDLE context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << "run beside Torvane.exe";
    SIZE_T size = 0;
    const BOOL queried =
        QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, &information,
                     sizeof information, &size);
    ReleaseActCtx(context);
    ASSERT_TRUE(queried);
    ASSERT_EQ(size, offsetof(Information, elements) + information.elementCount * sizeof(Element));
    const Element *elements = information.elements;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_TRUE(std::any_of(elements, elements + information.elementCount,
                                [&c](const Element &element) {
                                    return element.type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS &&
                                           IsEqualGUID(element.id, c.id);
                                }));
    }
}

TEST(TorvaneExecutable, CarriesItsVersionMetadata)
{
    const wchar_t *program = L".\\Torvane.exe";
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program, &ignored);
    ASSERT_GT(size, 0u) << "run beside Torvane.exe";
    std::vector<unsigned char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(program, 0, size, data.data()));

    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    const DWORD version = MAKELONG(TORVANE_VERSION_MINOR, TORVANE_VERSION_MAJOR);
    EXPECT_EQ(fixed->dwFileVersionMS, version);
    EXPECT_EQ(fixed->dwProductVersionMS, version);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // Readers find the strings through the translation, so it must name their block.
    struct Translation {
        WORD language;
        WORD codePage;
    } *translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void **>(&translation), &length));
    ASSERT_GE(length, sizeof *translation);
    // Bulgarian, like the window, and Unicode (1200), as Windows keeps the strings.
    EXPECT_EQ(translation->language, MAKELANGID(LANG_BULGARIAN, SUBLANG_DEFAULT));
    EXPECT_EQ(translation->codePage, 1200);
    const HMODULE image = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(image);
    EXPECT_TRUE(FindResourceExW(image, MAKEINTRESOURCEW(16) /* RT_VERSION */, MAKEINTRESOURCEW(1),
                                MAKELANGID(LANG_BULGARIAN, SUBLANG_DEFAULT)));
    EXPECT_FALSE(FindResourceExW(image, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1),
                                 MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)));
    FreeLibrary(image);
    wchar_t block[64];
    swprintf(block, 64, L"\\StringFileInfo\\%04X%04X\\", translation->language,
             translation->codePage);

    static const struct {
        const wchar_t *name;
        std::wstring value;
    } cases[] = {
        {L"FileVersion", L"1.00"},
        {L"ProductVersion", L"1.00"},
        {L"Comments", L"Torvane"},
        {L"FileDescription", L"Torvane"},
        {L"ProductName", L"Torvane"},
        {L"InternalName", L"Torvane"},
        {L"OriginalFilename", L"Torvane.exe"},
        {L"CompanyName", Widen(TORVANE_PUBLISHER ", " TORVANE_PUBLISHER_URL)},
        {L"LegalCopyright", Widen(TORVANE_COPYRIGHT ", " TORVANE_PUBLISHER_URL)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Narrow(std::wstring(block) + c.name));
        wchar_t *value = nullptr;
        ASSERT_TRUE(VerQueryValueW(data.data(), (std::wstring(block) + c.name).c_str(),
                                   reinterpret_cast<void **>(&value), &length));
        EXPECT_EQ(std::wstring(value), c.value);
    }
}

class CopyTest : public ListMenuFixture {
protected:
    CopyTest() { SetClipboardText(Untouched); }

    // The range worked out, the list focused and its line `line` selected by the arrow keys.
    void SelectLine(std::wstring_view start, std::wstring_view end, int line)
    {
        TypeOver(Field(0), start);
        TypeOver(Field(1), end);
        Click(0);
        SetFocus(List());
        PressKey(List(), VK_HOME);
        for (int down = 0; down < line; ++down)
            PressKey(List(), VK_DOWN);
    }
};

TEST_F(CopyTest, CopyKeysCopyTheSelectedLineOnly)
{
    static const struct {
        const char *keys;
        std::initializer_list<int> held;
        WPARAM key;
        bool copies;
    } cases[] = {
        {"Ctrl+C", {VK_CONTROL}, 'C', true},
        {"Ctrl+Insert", {VK_CONTROL}, VK_INSERT, true},
        {"C alone", {}, 'C', false},
        {"Ctrl+Shift+C", {VK_CONTROL, VK_SHIFT}, 'C', false},
        {"Shift+Insert", {VK_SHIFT}, VK_INSERT, false},
    };
    SelectLine(L"100", L"200", 2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        SetClipboardText(Untouched);
        const KeysHeld held(c.held);
        Deliver(List(), WM_KEYDOWN, c.key);
        EXPECT_EQ(ClipboardText(), c.copies ? LinesFrom100To200[2] : Untouched);
        EXPECT_EQ(ListBox_GetCurSel(List()), 2);
    }

    // The line with the focus rectangle is not copied once nothing is selected.
    SetClipboardText(Untouched);
    ListBox_SetCurSel(List(), -1);
    const KeysHeld control{VK_CONTROL};
    Deliver(List(), WM_KEYDOWN, 'C');
    Deliver(List(), WM_KEYDOWN, VK_INSERT);
    EXPECT_EQ(ClipboardText(), Untouched);
}

// Typed on the keyboard, as Wine takes it from the X server, with the key state it keeps.
TEST_F(CopyTest, TypedCtrlCCopiesTheSelectedLine)
{
    SelectLine(L"100", L"200", 3);
    const auto key = [this](WORD virtualKey, DWORD flags) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.dwFlags = flags;
        ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
        Pump();
    };
    key(VK_CONTROL, 0);
    key('C', 0);
    key('C', KEYEVENTF_KEYUP);
    key(VK_CONTROL, KEYEVENTF_KEYUP);
    EXPECT_EQ(ClipboardText(), LinesFrom100To200[3]);
}

TEST_F(CopyTest, MenuCopiesTheLineOrEveryLine)
{
    static const struct {
        const char *name;
        Opening opening;
        int chosen;
        const wchar_t *end;
        std::size_t lineCount;
    } cases[] = {
        {"right click, the line", Opening::RightClick, 0, L"200", 4},
        {"right click, all", Opening::RightClick, 1, L"200", 4},
        {"Menu key, the line", Opening::MenuKey, 0, L"200", 4},
        {"Menu key, all", Opening::MenuKey, 1, L"200", 4},
        {"Shift+F10, the line", Opening::ShiftF10, 0, L"200", 4},
        {"Shift+F10, all of 1 to 5000", Opening::ShiftF10, 1, L"5000", 69},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SelectLine(c.end == std::wstring_view(L"200") ? L"100" : L"1", c.end, 0);
        SetClipboardText(Untouched);
        const std::vector<std::wstring> lines = Lines();
        ASSERT_EQ(lines.size(), c.lineCount);

        const ShownMenu shown = OpenMenu(c.opening, MenuTexts().at(c.chosen));

        ASSERT_TRUE(shown.opened);
        EXPECT_EQ(shown.texts, MenuTexts());
        EXPECT_EQ(shown.enabled, (std::vector<bool>{true, true}));
        EXPECT_EQ(ClipboardText(), c.chosen == 0 ? lines[0] : Joined(lines));
        if (c.opening != Opening::RightClick) {
            // Below the selected line, where the keyboard user looks.
            RECT line{};
            ListBox_GetItemRect(List(), 0, &line);
            POINT below{line.left, line.bottom};
            ClientToScreen(List(), &below);
            EXPECT_EQ(shown.place.left, below.x);
            EXPECT_EQ(shown.place.top, below.y);
        }
    }
    const std::wstring all = ClipboardText();
    EXPECT_TRUE(all.ends_with(L"\r\n 4899 =  70* 69 +  69\r\n"));
}

TEST_F(CopyTest, MenuOffersOnlyWhatThereIsToCopy)
{
    SetFocus(List());
    ShownMenu shown = OpenMenu(Opening::MenuKey);
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.enabled, (std::vector<bool>{false, false}));

    SelectLine(L"100", L"200", 1);
    ListBox_SetCurSel(List(), -1);
    shown = OpenMenu(Opening::MenuKey, MenuTexts()[0]); // unavailable, chosen all the same
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.enabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(ClipboardText(), Untouched);
}

} // namespace
