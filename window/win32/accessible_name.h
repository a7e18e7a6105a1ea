#pragma once

#include <windows.h>

#include <string>

// Answers WM_GETOBJECT for a control's client object: Windows' standard accessible object for
// it, with the given name. Screen readers read names through it (UI Automation proxies it for
// standard controls). Returns 0 when no object could be made, so that the control answers.
LRESULT AccessibleObjectNamed(HWND control, WPARAM flags, const std::wstring &name);
