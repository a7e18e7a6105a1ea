#pragma once

#include <emscripten/val.h>

// Makes an <input> keep of whatever the user types, pastes, drops or composes only what the
// window rule for a field keeps: the browser's own maxlength cuts inside a joined emoji and
// turns line breaks into blanks. Texts that the program sets stay whole.
void KeepWhatAFieldKeeps(emscripten::val field);
