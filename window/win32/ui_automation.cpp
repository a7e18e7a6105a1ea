/*
 * Announces a text on a window's behalf through two uiautomationcore.dll functions looked up at
 * run time. The first call loads the library and keeps both pointers for later calls. If a
 * pointer, the provider or a string cannot be had, nothing is announced.
 */
#include "ui_automation.h"

#include <oleauto.h>
#include <uiautomationcore.h>

namespace {

// The values of NotificationKind_ActionCompleted and NotificationProcessing_MostRecent.
constexpr int ActionCompleted = 2;
constexpr int MostRecent = 3;

using HostProviderFromHwnd = HRESULT(WINAPI *)(HWND, IRawElementProviderSimple **);
using RaiseNotificationEvent = HRESULT(WINAPI *)(IRawElementProviderSimple *, int, int, BSTR, BSTR);

struct UiAutomation {
    HostProviderFromHwnd hostProvider = nullptr;
    RaiseNotificationEvent raiseNotification = nullptr;
};

template <typename Function> Function Find(HMODULE library, const char *name)
{
    // Through a function type that the compiler accepts any function pointer as.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

UiAutomation Load()
{
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    constexpr wchar_t Name[] = L"\\uiautomationcore.dll";
    // Name's size includes its terminating null, 22 in all, so with MAX_PATH at 260 a directory of
    // up to 238 characters fits. A buffer too small makes the call return the size needed, which
    // also fails here.
    if (length == 0 || length + std::size(Name) > MAX_PATH)
        return {};
    lstrcatW(path, Name);
    // From the system folder only, and kept for the rest of the program's life.
    const HMODULE library = LoadLibraryW(path);
    if (!library)
        return {};
    return {Find<HostProviderFromHwnd>(library, "UiaHostProviderFromHwnd"),
            Find<RaiseNotificationEvent>(library, "UiaRaiseNotificationEvent")};
}

} // namespace

void RaiseUiAutomationNotification(HWND window, const std::wstring &text) noexcept
{
    // Initialised once, even with several threads calling; a failed load is remembered too and not
    // retried.
    static const UiAutomation automation = Load();
    if (!automation.hostProvider || !automation.raiseNotification)
        return;
    IRawElementProviderSimple *provider = nullptr;
    if (FAILED(automation.hostProvider(window, &provider)) || !provider)
        return;
    const BSTR displayString = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    const BSTR activity = SysAllocString(L"Torvane.Press");
    if (displayString && activity)
        automation.raiseNotification(provider, ActionCompleted, MostRecent, displayString,
                                     activity);
    // SysFreeString ignores null, so this also cleans up when only one allocation succeeded.
    SysFreeString(activity);
    SysFreeString(displayString);
    provider->Release();
}
