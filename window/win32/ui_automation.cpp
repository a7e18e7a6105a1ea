/*
 * Passes a text to screen readers through UI Automation functions found at run time. They are
 * looked up on the first call and kept for later ones. If either is missing, or the window yields
 * no provider, nothing is raised.
 */
#include "ui_automation.h"

#include "system_library.h"

#include <oleauto.h>
#include <uiautomationcore.h>

namespace {

// The values of NotificationKind_ActionCompleted and NotificationProcessing_MostRecent.
constexpr int ActionCompleted = 2;
constexpr int MostRecent = 3;

using HostProviderFromHwnd = HRESULT(WINAPI *)(HWND, IRawElementProviderSimple **);
using RaiseNotificationEvent = HRESULT(WINAPI *)(IRawElementProviderSimple *, int, int, BSTR, BSTR);

// A missing library leaves both pointers null, since FindFunction gives null for a null library.
struct UiAutomation {
    HostProviderFromHwnd hostProvider = nullptr;
    RaiseNotificationEvent raiseNotification = nullptr;
};

UiAutomation Load()
{
    const HMODULE library = LoadSystemLibrary(L"uiautomationcore.dll");
    return {FindFunction<HostProviderFromHwnd>(library, "UiaHostProviderFromHwnd"),
            FindFunction<RaiseNotificationEvent>(library, "UiaRaiseNotificationEvent")};
}

} // namespace

void RaiseUiAutomationNotification(HWND window, const std::wstring &text) noexcept
{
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
    // SysFreeString accepts null, so both calls are right even when one allocation failed.
    SysFreeString(activity);
    SysFreeString(displayString);
    // Gives back the reference that came with the provider; each path that obtained one ends here.
    provider->Release();
}
