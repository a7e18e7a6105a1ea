#pragma once

#include <string>

// Chromium moves no caret through a read-only text area, so a screen reader reads none of its
// lines with the arrows: from now on the page moves it where the browser does not, in the area
// of the id.
void MoveCaretThrough(const std::string &readOnlyArea);
