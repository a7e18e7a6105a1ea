#pragma once

#include "controls.h"
#include "layout.h"
#include "torvane.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

// The main window on standard Win32 controls, created from the layout table at the window's
// DPI. It owns the form Torvane and gives it the control operations.
class MainWindow : public Controls {
public:
    // Tells the user why a command did nothing; the window stays as it was.
    using ErrorReporter = std::function<void(HWND owner, const std::wstring &message)>;
    static void ShowErrorBox(HWND owner, const std::wstring &message);

    // Creates the window and its controls and runs Form_Load; the window stays hidden until
    // Show. Throws std::system_error when Windows refuses to create it.
    explicit MainWindow(HINSTANCE instance, ErrorReporter reportError = ShowErrorBox);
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
    static constexpr std::size_t ControlCount = std::tuple_size_v<decltype(layout::Controls)>;

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    BOOL OnCreate(HWND window, LPCREATESTRUCTW create);
    void OnCommand(HWND window, int id, HWND control, UINT notification);
    void OnDrawItem(HWND window, const DRAWITEMSTRUCT *item);
    HBRUSH OnCtlColorStatic(HWND window, HDC dc, HWND control, int type);
    BOOL OnEraseBkgnd(HWND window, HDC dc);
    void OnActivate(HWND window, UINT state, HWND other, BOOL minimized);
    void OnSetFocus(HWND window, HWND previous);
    HWND OnNextDlgCtl(HWND window, HWND target, BOOL targetIsControl);
    LRESULT OnDpiChanged(UINT dpi, const RECT &suggested);
    void OnDestroy(HWND window);

    bool CreateControls();
    void ArrangeTabOrder();
    void UseDpi(UINT dpi);
    void LayOut();
    int Scale(int twips) const;
    std::optional<std::size_t> PositionOfId(int id) const;
    HWND Field(int text2Index) const;
    void ReportError(std::string_view message) noexcept;

    HINSTANCE instance_;
    ErrorReporter reportError_;
    HWND window_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    HFONT font_ = nullptr;
    HBRUSH background_ = nullptr;
    std::array<HWND, ControlCount> controls_{};
    std::array<HBRUSH, ControlCount> brushes_{}; // for the controls the table colours
    HWND focus_ = nullptr;                       // given back when the window is activated
    Torvane form_{*this};
};
