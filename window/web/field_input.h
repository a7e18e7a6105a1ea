#pragma once

#include <emscripten/val.h>

#include <functional>
#include <string>

// Makes the <input> of the id keep of whatever the user types, pastes, drops or composes only
// what the window rule for a field keeps: the browser's own maxlength cuts inside a joined emoji
// and turns line breaks into blanks. Texts that the program sets stay whole. Of a pasted, dropped
// or composed text only the units the rule reads are copied into the module. When the limit
// refuses some of what the user typed or pasted, the page beeps and tellRefusal is called, once
// until the field changes or gets the focus again.
void KeepWhatAFieldKeeps(const std::string &field, std::function<void()> tellRefusal);

// Returns a field's text, which only a script can make longer than a Qt line edit holds (32767
// UTF-16 units, the unit of a page's string length); a longer one throws std::length_error
// before it is copied into the module, whose memory a few million characters fill.
emscripten::val WithinCapacity(emscripten::val text);
