#pragma once

#include <windows.h>

// Makes a single-line edit control keep of whatever the user types, pastes or commits through
// an input method only what the window rule for a field keeps: the edit control alone keeps
// half of an emoji at the typing limit. False if Windows refused the subclass.
bool KeepWhatAFieldKeeps(HWND edit, int typingLimit);
