#pragma once

#include <windows.h>

#include <string>

// Asks UI Automation to have screen readers say the text, as a notification of the window's
// (Windows 10 1709 and later). Where Windows has no such notification it does nothing: the
// function is looked up at run time, so the program still starts on older systems.
void RaiseUiAutomationNotification(HWND window, const std::wstring &text) noexcept;
