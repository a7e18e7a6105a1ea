#pragma once

#include <windows.h>

#include <functional>

// Makes a single-line edit control keep of whatever the user types, pastes or commits through
// an input method only what the window rule for a field keeps: the edit control alone keeps
// half of an emoji at the typing limit. Of the clipboard and an input method's text it reads no
// more than the rule reads. When the limit refuses some of what the user typed or pasted,
// tellRefusal is called, once until the field changes or gets the focus again. False if Windows
// refused the subclass.
bool KeepWhatAFieldKeeps(HWND edit, int typingLimit, std::function<void()> tellRefusal);
