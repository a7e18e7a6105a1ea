#pragma once

#include <windows.h>

// The window's DPI and the sizes that follow from it. Windows 10 1607 and later give every
// window its own screen's DPI; the earlier versions, whose USER32 lacks those functions, give
// every window the system DPI. The functions are looked up when the program runs, so that the
// program still starts where they are missing.
class DpiFunctions {
public:
    // The per-window functions of this Windows, or none when any of them is missing.
    static DpiFunctions OfUser32();

    // None: what Windows 7 to Windows 10 1511 offer. The same as a default-constructed one.
    DpiFunctions() = default;

    bool PerWindow() const { return dpiForWindow_ != nullptr; }
    UINT ForWindow(HWND window) const;
    int SystemMetric(int index, UINT dpi) const;
    // The frame around a client area of that size, for a window of that style.
    SIZE FrameAround(SIZE client, DWORD style, DWORD exStyle, UINT dpi) const;

private:
    using DpiForWindow = UINT(WINAPI *)(HWND);
    using SystemMetricsForDpi = int(WINAPI *)(int, UINT);
    using AdjustWindowRectExForDpi = BOOL(WINAPI *)(RECT *, DWORD, BOOL, DWORD, UINT);

    DpiForWindow dpiForWindow_ = nullptr;
    SystemMetricsForDpi systemMetricsForDpi_ = nullptr;
    AdjustWindowRectExForDpi adjustWindowRectExForDpi_ = nullptr;
};

// The system DPI, as Windows 7 gives it to a DPI-aware program: that of the screen.
UINT SystemDpi();
