/*
 * Answers DPI questions through USER32's per-window functions, or through the older system-wide
 * calls when those are missing. OfUser32 fills the pointers; the other members test them on each
 * call, so an empty object takes the fallbacks.
 */
#include "dpi.h"

namespace {

template <typename Function> Function Find(HMODULE module, const char *name)
{
    // GetProcAddress gives every function one type; the name says which one it is.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

} // namespace

DpiFunctions DpiFunctions::OfUser32()
{
    DpiFunctions found;
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32)
        return found;
    found.dpiForWindow_ = Find<DpiForWindow>(user32, "GetDpiForWindow");
    found.systemMetricsForDpi_ = Find<SystemMetricsForDpi>(user32, "GetSystemMetricsForDpi");
    found.adjustWindowRectExForDpi_ =
        Find<AdjustWindowRectExForDpi>(user32, "AdjustWindowRectExForDpi");
    // All or none: PerWindow tests only dpiForWindow_, so a partial set could claim per-window DPI
    // while sizes still followed the system's.
    if (!found.dpiForWindow_ || !found.systemMetricsForDpi_ || !found.adjustWindowRectExForDpi_)
        return {};
    return found;
}

UINT DpiFunctions::ForWindow(HWND window) const
{
    return dpiForWindow_ ? dpiForWindow_(window) : SystemDpi();
}

int DpiFunctions::SystemMetric(int index, UINT dpi) const
{
    return systemMetricsForDpi_ ? systemMetricsForDpi_(index, dpi) : GetSystemMetrics(index);
}

SIZE DpiFunctions::FrameAround(SIZE client, DWORD style, DWORD exStyle, UINT dpi) const
{
    RECT frame{0, 0, client.cx, client.cy};
    if (adjustWindowRectExForDpi_)
        adjustWindowRectExForDpi_(&frame, style, FALSE, exStyle, dpi);
    else
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // The rectangle grows outwards from 0, 0, so left and top can go negative: -8, -31, 408, 308
    // around a 400 by 300 client gives 416 by 339.
    return {frame.right - frame.left, frame.bottom - frame.top};
}

UINT SystemDpi()
{
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}
