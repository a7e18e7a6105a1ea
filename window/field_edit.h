#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What a single-line field (Text2) keeps of a text that the user types, pastes, drops or
// commits through an input method: every front end asks here, so the same edit leaves the same
// field everywhere. Lengths count UTF-16 code units, as every toolkit counts its texts.
namespace field_edit {

// The inserted text as one line holds it: its first line (what follows a line break is
// another line, as Windows' own edit fields keep it; a NUL ends it too, as it ends every text
// that Windows hands over), a tab as a blank, no other control character. So the field shows
// what the form reads.
std::u16string OneLine(std::u16string_view inserted);

// What goes in place of the selection [selectionStart, selectionEnd) of `shown` when the user
// inserts `inserted` into a field of `typingLimit` characters (0: no limit): its first line,
// cut after the last whole character that fits, never inside a character as the user sees it.
// A text longer than the limit, which only the program sets, leaves no room at all.
std::u16string Kept(std::u16string_view shown, std::size_t selectionStart, std::size_t selectionEnd,
                    std::u16string_view inserted, std::size_t typingLimit);

} // namespace field_edit
