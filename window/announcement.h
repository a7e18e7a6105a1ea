#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Torvane;

// What a screen reader is told once Command1(index) of the form has been pressed through
// PressCommand1, given the failure message that press gave: the count after «Изчисли» and that
// the window was emptied after «Изтрий». A failed press announces nothing: the window shows its
// message in a dialog, which screen readers read as it opens. Empty: nothing to announce.
std::string Announcement(const Torvane &form, std::int16_t command1Index, std::string_view failure);

// The text to hand a screen reader for `announcement`, given the one handed it before. Browsers
// pass no change of a live region on to screen readers when its text stays the same, and Orca
// speaks no announcement equal to its last: an announcement told again gets a no-break space
// after it, every other time, so that every press is heard.
std::string Repeatable(std::string_view announcement, std::string_view previous);
