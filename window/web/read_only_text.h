#pragma once

#include <emscripten/val.h>

// Chromium moves no caret through a read-only text area, so a screen reader reads none of its
// lines with the arrows: from now on the page moves it where the browser does not. The area
// must have an id.
void MoveCaretThrough(const emscripten::val &readOnlyArea);
