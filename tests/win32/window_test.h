#pragma once

// The main window created in the test process and driven by window messages, with what the
// tests of its window, its cases and its copying share.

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

inline HWND Parent(HWND child)
{
    return GetAncestor(child, GA_PARENT);
}

inline std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

inline RECT RectInParent(HWND child)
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

inline Painting Paint(HWND control)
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

inline COLORREF PaintedColour(HWND control, POINT at)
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

inline std::wstring SystemDecimalSeparator()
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

inline std::wstring ClipboardText()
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

inline std::vector<std::wstring> MenuTexts()
{
    std::vector<std::wstring> texts;
    for (const copying::MenuItem &item : copying::Menu)
        texts.push_back(Widen(item.text));
    return texts;
}

inline std::wstring Joined(const std::vector<std::wstring> &lines)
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

} // namespace
