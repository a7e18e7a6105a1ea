#pragma once

#include <windows.h>

#include <string>

// Replaces what the clipboard holds with the text, as CF_UNICODETEXT. False when the clipboard
// could not be opened (another program holds it) or the memory could not be had; the clipboard
// then keeps what it held, or is left empty.
bool PutOnClipboard(HWND owner, const std::wstring &text);
