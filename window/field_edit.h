#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

// What a single-line field (Text2) keeps of a text that the user types, pastes, drops or
// commits through an input method: every front end asks here, so the same edit leaves the same
// field everywhere. Lengths count UTF-16 code units, as every toolkit counts its texts.
namespace field_edit {

// How much of an insertion a field reads: its first 64 UTF-16 units, and nothing after them.
// A field keeps at most a few characters, and the longest character a paste brings in practice
// (a family emoji of seven code points, a flag of a region's tag sequence) is far shorter, so
// any real text gives the same field from its first 64 units as from the whole of it. Every
// front end hands over no more than this, read from the clipboard, the drop or the input
// method before anything is converted or copied: a paste of any size costs the same.
inline constexpr std::size_t InsertionPrefix = 64;

// The inserted text as one line holds it: its first line (what follows a line break is
// another line, as Windows' own edit fields keep it; a NUL ends it too, as it ends every text
// that Windows hands over), a tab and every other blank of Unicode (a no-break space, a thin
// space) as a plain blank, no control character and no invisible format character (a
// direction mark or embedding, a byte-order mark, a zero-width space, a word joiner). So the
// field shows what the form reads, and reads as it shows: 1, a no-break space, 2 reads as
// "1 2" typed with a blank does, and a direction mark before 12 cannot turn it into 0.
std::u16string OneLine(std::u16string_view inserted);

struct Insertion {
    std::u16string kept; // what goes in place of the selection
    // The typing limit cut off some of what the line brought: the user should be told.
    bool refused = false;
};

// What goes in place of the selection [selectionStart, selectionEnd) of `shown` when the user
// inserts `inserted` into a field of `typingLimit` characters (0: no limit): of its first
// InsertionPrefix units, the one line, without a joiner that joins nothing, cut after the last
// whole character that fits, never inside a character as the user sees it. A text longer than
// the limit, which only the program sets, leaves no room at all.
Insertion Insert(std::u16string_view shown, std::size_t selectionStart, std::size_t selectionEnd,
                 std::u16string_view inserted, std::size_t typingLimit);

// Insert(...).kept.
std::u16string Kept(std::u16string_view shown, std::size_t selectionStart, std::size_t selectionEnd,
                    std::u16string_view inserted, std::size_t typingLimit);

// Whether a refused insertion is told to the user: the first refusal is, the next ones are not
// until the field's text changes or the field gets the focus again, so that a key held down or
// pressed again and again at a full field is told once. Each front end keeps one per field.
class RefusalNotice {
public:
    // The field refused an insertion: true if this is to be told.
    bool Refused() { return !std::exchange(told_, true); }
    // The field's text changed, or the field got the focus: its next refusal is told.
    void Changed() { told_ = false; }

private:
    bool told_ = false;
};

} // namespace field_edit
