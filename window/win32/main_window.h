#pragma once

#include "controls.h"
#include "copying.h"
#include "dpi.h"
#include "layout.h"
#include "torvane.h"
#include "ui_automation.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The main window on standard Win32 controls, created from the layout table at the window's
// DPI. It owns the form Torvane and gives it the control operations.
class MainWindow : public Controls {
public:
    // Tells the user why a command did nothing; the window stays as it was.
    using ErrorReporter = std::function<void(HWND owner, const std::wstring &message)>;
    static void ShowErrorBox(HWND owner, const std::wstring &message);
    static bool HighContrastIsOn();

    // What the window asks of Windows. The program takes the defaults; the tests answer for
    // what Wine cannot do (refuse a control, turn high contrast on, lack the per-window DPI
    // functions as Windows 7 does).
    struct Seams {
        ErrorReporter reportError = ShowErrorBox;
        // CreateWindowExW's own type would carry its calling convention, which 32-bit Windows
        // gives only to plain functions.
        std::function<HWND(DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int, HWND, HMENU,
                           HINSTANCE, LPVOID)>
            createControl = CreateWindowExW;
        std::function<bool()> highContrast = HighContrastIsOn;
        DpiFunctions dpi = DpiFunctions::OfUser32();
        // Has screen readers say what a press did.
        std::function<void(HWND window, const std::wstring &text)> announce =
            RaiseUiAutomationNotification;
    };

    // Creates the window and its controls and runs Form_Load; the window stays hidden until
    // Show. Throws std::system_error when Windows refuses to create it.
    explicit MainWindow(HINSTANCE instance);
    MainWindow(HINSTANCE instance, Seams seams);
    ~MainWindow() override;
    MainWindow(const MainWindow &) = delete;
    MainWindow &operator=(const MainWindow &) = delete;

    void Show(int showCommand);
    // Delivers one message taken from the thread's queue, keyboard navigation first.
    void Deliver(MSG &message);

    HWND Handle() const { return window_; }
    HWND ControlWindow(const layout::Control &control) const;

    std::string Text(int text2Index) const override;
    void SetText(int text2Index, const std::string &text) override;
    void SetLocked(int text2Index, bool locked) override;
    void Clear() override;
    void AddItem(const std::string &line) override;
    std::string DecimalSeparator() const override;

private:
    static constexpr std::size_t ControlCount = layout::ControlCount;

    struct GdiDeleter {
        void operator()(HGDIOBJ object) const { DeleteObject(object); }
    };
    template <typename Handle>
    using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiDeleter>;
    struct IconDeleter {
        void operator()(HICON icon) const { DestroyIcon(icon); }
    };
    using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    static LRESULT CALLBACK ControlProcedure(HWND control, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR, DWORD_PTR tableRow);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    BOOL OnCreate(HWND window, LPCREATESTRUCTW create);
    void OnCommand(HWND window, int id, HWND control, UINT notification);
    bool OnContextMenu(HWND target, LPARAM position);
    void OnDrawItem(HWND window, const DRAWITEMSTRUCT *item);
    HBRUSH OnCtlColorStatic(HWND window, HDC dc, HWND control, int type);
    BOOL OnEraseBkgnd(HWND window, HDC dc);
    void OnActivate(HWND window, UINT state, HWND other, BOOL minimized);
    void OnSetFocus(HWND window, HWND previous);
    HWND OnNextDlgCtl(HWND window, HWND target, BOOL targetIsControl);
    LRESULT OnGetDefId();
    void OnSysColorChange(HWND window);
    void OnSettingChange(UINT action);
    LRESULT OnGetDpiScaledSize(UINT dpi, SIZE &size) const;
    LRESULT OnDpiChanged(UINT dpi, const RECT &suggested);
    BOOL OnQueryEndSession(HWND window);
    void OnEndSession(HWND window, BOOL ending);
    void OnDestroy(HWND window);

    bool CreateControls();
    void ArrangeTabOrder();
    void UseDpi(UINT dpi);
    void LayOut();
    void LoadIcons();
    void FollowSystemColours();
    SIZE FrameSize(UINT dpi) const;
    std::string_view Press(std::int16_t command1Index);
    void TellScreenReaders(std::int16_t command1Index, std::string_view failure);
    const layout::Control &DefaultButton() const;
    int Scale(int twips) const;
    std::optional<std::size_t> PositionOfId(int id) const;
    HWND Field(int text2Index) const;
    HWND List() const;
    void ReportError(std::string_view message) noexcept;
    POINT MenuPosition(LPARAM position) const;
    void Copy(copying::Command command) const;
    std::vector<std::string> ShownLines() const;

    HINSTANCE instance_;
    Seams seams_;
    HWND window_ = nullptr;
    DWORD creationError_ = ERROR_SUCCESS; // why a control could not be created
    // Set as the last step of WM_CREATE. A fault in a window procedure unwinds past it: 64-bit
    // Windows, and Wine, swallow such a fault and let CreateWindowExW return a window that was
    // never finished.
    bool created_ = false;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    bool highContrast_ = false;
    GdiObject<HFONT> font_;
    GdiObject<HBRUSH> background_;
    std::array<GdiObject<HBRUSH>, ControlCount> brushes_; // for the controls the table colours
    Icon smallIcon_;
    Icon bigIcon_;
    std::array<HWND, ControlCount> controls_{};
    HWND focus_ = nullptr; // given back when the window is activated
    Torvane form_{*this};
};
